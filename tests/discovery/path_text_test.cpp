#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "discovery/path_text.h"

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(CapitalizeWords, UpperCasesWhatFollowsANonLetter) {
    const TextCase cases[] = {
        {"c:\\program files (x86)\\adobe\\photoshop\\plug-ins\\", "C:\\Program Files (X86)\\Adobe\\Photoshop\\Plug-Ins\\"},
        {"c:\\apps\\v2beta\\", "C:\\Apps\\V2Beta\\"},
        {"C:\\APPS\\EDITOR 2B\\", "C:\\Apps\\Editor 2B\\"},
        {"d:\\a.b_c\\", "D:\\A.B_C\\"},
        {"", ""},
        // Bytes from 0x80 stay, and so does a letter after one the code page calls a letter.
        {"c:\\caf\xe9\\\xe9t\xe9 \xc9t\xe9\\", "C:\\Caf\xe9\\\xe9t\xe9 \xc9t\xe9\\"},
        {"c:\\\x80x\\\xffy", "C:\\\x80X\\\xffy"},  // 0x80 is no letter, 0xFF is
    };
    for (const TextCase& c : cases) {
        char text[400];
        strcpy(text, c.input);
        CapitalizeWords(text);
        EXPECT_STREQ(c.expected, text) << c.input;
    }
}

TEST(LowerAscii, LowersOnlyAToZ) {
    char text[] = "ABC xyz \xC9\xC0\x80\xFF[@]";
    LowerAscii(text);
    EXPECT_STREQ("abc xyz \xC9\xC0\x80\xFF[@]", text);
}

TEST(StripLeadingNonLetters, RemovesWhatPrecedesTheFirstLetter) {
    const TextCase cases[] = {
        {"\"C:\\Apps", "C:\\Apps"},
        {"C:\\Apps", "C:\\Apps"},
        {"12-34 !", ""},
        {"\"", ""},
        {"  \"x", "x"},
    };
    for (const TextCase& c : cases) {
        char text[400];
        strcpy(text, c.input);
        EXPECT_STREQ(c.expected, StripLeadingNonLetters(text)) << c.input;
    }
}

__attribute__((noinline)) void PaintStack() {
    volatile char junk[4096];
    for (size_t i = 0; i < sizeof junk; ++i) junk[i] = "C:\\Junk"[i % 7];
}

// An empty text has no second character: nothing past its terminator is read or written.
TEST(StripLeadingNonLetters, LeavesAnEmptyTextAndWhatFollowsItAlone) {
    char text[400];
    memset(text, 0, sizeof text);
    strcpy(text + 1, "C:\\Apps");
    PaintStack();
    EXPECT_STREQ("", StripLeadingNonLetters(text));
    EXPECT_STREQ("C:\\Apps", text + 1);
}

TEST(StripLeadingNonLetters, CutsALongTextTo390Characters) {
    char text[400];
    std::string long_text = "\"" + std::string(398, 'a');
    strcpy(text, long_text.c_str());
    StripLeadingNonLetters(text);
    EXPECT_EQ(389u, strlen(text));  // cut to 390, then the quote removed
}

TEST(CutAfterLast, KeepsTheFolderPartWithItsBackslash) {
    const TextCase cases[] = {
        {"C:\\Apps\\Editor\\editor.exe", "C:\\Apps\\Editor\\"},
        {"C:\\Apps\\Editor\\", "C:\\Apps\\"},
        {"\"C:\\P\\pi3.exe\" \"%1\"", "\"C:\\P\\"},
        {"\\ab", "\\ab"},  // index 0 is not considered
        {"a\\", "a\\"},
        {"noslash", "noslash"},
    };
    for (const TextCase& c : cases) {
        char text[400];
        strcpy(text, c.input);
        EXPECT_STREQ(c.expected, CutAfterLast(text, '\\')) << c.input;
    }
}

TEST(EnsureTrailingBackslash, AppendsOnlyWhenMissingAndOnlyWithRoom) {
    char text[8] = "C:\\a";
    EXPECT_STREQ("C:\\a\\", EnsureTrailingBackslash(text, sizeof text));
    EXPECT_STREQ("C:\\a\\", EnsureTrailingBackslash(text, sizeof text));
    char full[5] = "C:\\a";
    EXPECT_EQ(nullptr, EnsureTrailingBackslash(full, sizeof full));
    EXPECT_STREQ("C:\\a", full);
}

TEST(JoinPath, JoinsWithOneBackslashAndRefusesOverflow) {
    char dest[20] = "C:\\Apps\\";
    EXPECT_STREQ("C:\\Apps\\plug-ins", JoinPath(dest, sizeof dest, "plug-ins"));
    EXPECT_STREQ("PI3.Image\\shell", JoinPath(dest, sizeof dest, "shell", "PI3.Image"));
    EXPECT_EQ(nullptr, JoinPath(dest, sizeof dest, "a-much-too-long-name", "C:\\"));
    EXPECT_STREQ("", dest);
}

TEST(CopyText, CutsToCapacityAndReportsIt) {
    char dest[4];
    EXPECT_EQ(1, CopyText(dest, sizeof dest, "abc"));
    EXPECT_EQ(0, CopyText(dest, sizeof dest, "abcd"));
    EXPECT_STREQ("abc", dest);
    EXPECT_EQ(0, AppendText(dest, sizeof dest, "x"));
    EXPECT_STREQ("abc", dest);
}

}  // namespace
