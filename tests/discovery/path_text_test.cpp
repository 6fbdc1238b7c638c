/*
 * Tests the wide-text helpers on fixed buffers. Covered are capitalisation and lower-casing
 * limited to ASCII letters and the stripping of leading non-letters. Also covered are cutting
 * after the last backslash, and appending or joining only when the capacity allows. The rest check
 * UTF-8 conversion that never splits a character and bounded copy and append that report a cut.
 * Table inputs are copied into writable buffers because the helpers change text in place.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "discovery/path_text.h"

namespace {

struct TextCase {
    const wchar_t* input;
    const wchar_t* expected;
};

// Example: in "v2beta", 'b' follows '2', a non-letter, so it becomes "V2Beta". In "EDITOR 2B",
// letters after letters are lowered, giving "Editor 2B".
TEST(CapitalizeWords, UpperCasesWhatFollowsANonLetter) {
    const TextCase cases[] = {
        {L"c:\\program files (x86)\\adobe\\photoshop\\plug-ins\\", L"C:\\Program Files (X86)\\Adobe\\Photoshop\\Plug-Ins\\"},
        {L"c:\\apps\\v2beta\\", L"C:\\Apps\\V2Beta\\"},
        {L"C:\\APPS\\EDITOR 2B\\", L"C:\\Apps\\Editor 2B\\"},
        {L"d:\\a.b_c\\", L"D:\\A.B_C\\"},
        {L"", L""},
        // Letters outside ASCII stay as they are, in every script, and so does a letter
        // after one of them; a non-letter outside ASCII is a word's end like any other.
        {L"c:\\caf\u00e9\\\u00e9t\u00e9 \u00c9t\u00e9\\", L"C:\\Caf\u00e9\\\u00e9t\u00e9 \u00c9t\u00e9\\"},
        {L"c:\\\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2 \u753b\u50cf\\plug-ins", L"C:\\\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2 \u753b\u50cf\\Plug-Ins"},
        {L"c:\\\u00a7x\\\u00ffy", L"C:\\\u00a7X\\\u00ffy"},  // U+00A7 is no letter, U+00FF is
    };
    for (const TextCase& c : cases) {
        wchar_t text[400];
        wcscpy(text, c.input);
        CapitalizeWords(text);
        EXPECT_STREQ(c.expected, text) << c.input;
    }
}

TEST(LowerAscii, LowersOnlyAToZ) {
    // '@' and '[' sit just before 'A' and just after 'Z' in ASCII, so a range off by one would
    // change them.
    wchar_t text[] = L"ABC xyz \u00C9\u00C0\u0395\u0416\u0141[@]";
    LowerAscii(text);
    EXPECT_STREQ(L"abc xyz \u00C9\u00C0\u0395\u0416\u0141[@]", text);
}

// The returned pointer is compared; a text with no letter at all ends empty.
TEST(StripLeadingNonLetters, RemovesWhatPrecedesTheFirstLetter) {
    const TextCase cases[] = {
        {L"\"C:\\Apps", L"C:\\Apps"},
        {L"C:\\Apps", L"C:\\Apps"},
        {L"12-34 !", L""},
        {L"\"", L""},
        {L"  \"x", L"x"},
    };
    for (const TextCase& c : cases) {
        wchar_t text[400];
        wcscpy(text, c.input);
        EXPECT_STREQ(c.expected, StripLeadingNonLetters(text)) << c.input;
    }
}

// Writes a repeating non-empty pattern over stack memory the next call's frame will reuse, so the
// check below cannot pass only because that memory is zero. noinline and volatile keep the writes.
__attribute__((noinline)) void PaintStack() {
    volatile wchar_t junk[4096];
    for (size_t i = 0; i < 4096; ++i) junk[i] = L"C:\\Junk"[i % 7];
}

// An empty text has no second character: nothing past its terminator is read or written.
TEST(StripLeadingNonLetters, LeavesAnEmptyTextAndWhatFollowsItAlone) {
    wchar_t text[400];
    // A real text follows the empty one at index 1, so reading past the terminator would find
    // letters.
    wmemset(text, 0, 400);
    wcscpy(text + 1, L"C:\\Apps");
    PaintStack();
    EXPECT_STREQ(L"", StripLeadingNonLetters(text));
    EXPECT_STREQ(L"C:\\Apps", text + 1);
}

// One quote and 398 letters make 399 characters. Cut to 390, that leaves the quote and 389
// letters, and removing the quote leaves 389.
TEST(StripLeadingNonLetters, CutsALongTextTo390Characters) {
    wchar_t text[400];
    std::wstring long_text = L"\"" + std::wstring(398, L'\u03b1');
    wcscpy(text, long_text.c_str());
    StripLeadingNonLetters(text);
    EXPECT_EQ(389u, wcslen(text));  // cut to 390, then the quote removed
}

// A backslash in last place is passed over, so "Editor\" is cut back to "C:\Apps\". With no
// backslash between index 1 and the next-to-last character, the text stays as it is, as in "a\"
// and "\ab".
TEST(CutAfterLast, KeepsTheFolderPartWithItsBackslash) {
    const TextCase cases[] = {
        {L"C:\\Apps\\Editor\\editor.exe", L"C:\\Apps\\Editor\\"},
        {L"C:\\Apps\\Editor\\", L"C:\\Apps\\"},
        {L"\"C:\\P\\pi3.exe\" \"%1\"", L"\"C:\\P\\"},
        {L"\\ab", L"\\ab"},  // index 0 is not considered
        {L"a\\", L"a\\"},
        {L"noslash", L"noslash"},
    };
    for (const TextCase& c : cases) {
        wchar_t text[400];
        wcscpy(text, c.input);
        EXPECT_STREQ(c.expected, CutAfterLast(text, '\\')) << c.input;
    }
}

TEST(EnsureTrailingBackslash, AppendsOnlyWhenMissingAndOnlyWithRoom) {
    // Four characters, a backslash and the terminator need 6 of 8; the second call finds the
    // backslash and changes nothing.
    wchar_t text[8] = L"C:\\a";
    EXPECT_STREQ(L"C:\\a\\", EnsureTrailingBackslash(text, CountOf(text)));
    EXPECT_STREQ(L"C:\\a\\", EnsureTrailingBackslash(text, CountOf(text)));
    // Five slots hold "C:\a" and its terminator only, so there is no room: nullptr, and the text
    // is unchanged.
    wchar_t full[5] = L"C:\\a";
    EXPECT_EQ(nullptr, EnsureTrailingBackslash(full, CountOf(full)));
    EXPECT_STREQ(L"C:\\a", full);
}

TEST(JoinPath, JoinsWithOneBackslashAndRefusesOverflow) {
    wchar_t dest[20] = L"C:\\Apps\\";
    // dest already ends in a backslash, so none is doubled; with a fourth argument that text
    // replaces dest as the base.
    EXPECT_STREQ(L"C:\\Apps\\plug-ins", JoinPath(dest, CountOf(dest), L"plug-ins"));
    EXPECT_STREQ(L"PI3.Image\\shell", JoinPath(dest, CountOf(dest), L"shell", L"PI3.Image"));
    // "C:\" plus a backslash-free join of the 20-character name needs 23 characters of 19, so
    // nullptr is returned and dest is left empty.
    EXPECT_EQ(nullptr, JoinPath(dest, CountOf(dest), L"a-much-too-long-name", L"C:\\"));
    EXPECT_STREQ(L"", dest);
}

TEST(Utf8Text, WritesEveryScriptAndCutsOnlyBetweenCharacters) {
    char bytes[64];
    // Returns 1 when everything fits and 0 when the text was cut; the expected bytes are the UTF-8
    // form of the input.
    EXPECT_EQ(1, Utf8Text(bytes, sizeof bytes, L"C:\\\u03a8 \u76ee\u5f55\\\u0394 \U0001F600"));
    EXPECT_STREQ("C:\\\xce\xa8 \xe7\x9b\xae\xe5\xbd\x95\\\xce\x94 \xf0\x9f\x98\x80", bytes);
    // Room for "ab" and three bytes: the emoji's four bytes do not go in half.
    EXPECT_EQ(0, Utf8Text(bytes, 6, L"ab\U0001F600"));
    EXPECT_STREQ("ab", bytes);
    // "a" plus a three-byte character and the terminator need 5 bytes of 4, so only "a" is
    // written.
    EXPECT_EQ(0, Utf8Text(bytes, 4, L"a\u76ee"));
    EXPECT_STREQ("a", bytes);
}

TEST(CopyText, CutsToCapacityAndReportsIt) {
    wchar_t dest[4];
    // Four slots hold three characters and the terminator: "abc" fits and gives 1, "abcd" is cut
    // and gives 0, and appending to a full buffer changes nothing.
    EXPECT_EQ(1, CopyText(dest, CountOf(dest), L"abc"));
    EXPECT_EQ(0, CopyText(dest, CountOf(dest), L"abcd"));
    EXPECT_STREQ(L"abc", dest);
    EXPECT_EQ(0, AppendText(dest, CountOf(dest), L"x"));
    EXPECT_STREQ(L"abc", dest);
}

}  // namespace
