/*
 * Drives AddCandidate and ProbeFolder against real folders under C:\vtd and compares the stored
 * list and the install log with exact text. The table test shows the probing rules. A missing last
 * level is shortened to an existing name it begins with, or dropped for its parent; a missing
 * parent lists nothing. The text is cut at the first vendor folder. Drive roots and relative texts
 * are refused. Slashes, dots and short names are resolved. Each folder is stored once,
 * capitalised, with a trailing backslash. Other tests cover the run memory, the twenty-entry
 * limit, the registry view flag and the log's header and lines.
 */
#include "discovery_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// name labels the row in failure output through SCOPED_TRACE; stored is the whole list in order,
// so a wrong order fails too.
struct AddCase {
    const char* name;
    Strings folders;  // created below C:\vtd first
    Strings inputs;   // handed to AddCandidate in this order
    Strings stored;   // the candidate list afterwards
};

// A fixture name only, grouping these tests; set-up and clean-up come from DiscoveryTest.
class AddCandidateTest : public DiscoveryTest {};

TEST_F(AddCandidateTest, ProbesNormalisesAndDeduplicates) {
    // Example row: with only "ab" made, "c:\vtd\abcdef" is stored as "C:\Vtd\Ab\", the last level
    // shortened to the existing name it starts with. In "a missing tree of many names",
    // "c:\vtd\gone" lists "C:\Vtd\" because vtd exists. The deeper "gone" texts list nothing,
    // because their parent is missing.
    const AddCase cases[] = {
        {"capitalised words", {"APPS\\Editor 2b\\plug-ins"}, {"C:\\vtd\\APPS\\Editor 2b\\plug-ins\\"},
         {"C:\\Vtd\\Apps\\Editor 2B\\Plug-Ins\\"}},
        {"missing last level falls back to the parent", {"apps"}, {"c:\\vtd\\apps\\plug-ins"}, {"C:\\Vtd\\Apps\\"}},
        {"a prefix of the last level that exists", {"ab"}, {"c:\\vtd\\abcdef"}, {"C:\\Vtd\\Ab\\"}},
        {"missing parent too", {}, {"c:\\vtd\\none\\plug-ins"}, {}},
        {"drive roots never", {}, {"C:\\", "C:", "c:\\x"}, {}},
        {"vendor folder cut", {"program files\\quillane\\vellucent"}, {"c:\\vtd\\program files\\quillane\\vellucent"},
         {"C:\\Vtd\\Program Files\\"}},
        {"cut at the vendor folder, not at a word that holds quil", {"tranquil\\quillane\\x"},
         {"c:\\vtd\\tranquil\\quillane\\x"}, {"C:\\Vtd\\Tranquil\\"}},
        {"a folder whose name starts like the vendor's is no vendor folder",
         {"users\\quillen\\plug-ins", "quilts\\psp\\plugins", "quillane x\\plug-ins"},
         {"c:\\vtd\\users\\quillen\\plug-ins", "C:\\vtd\\Quilts\\PSP\\Plugins", "c:\\vtd\\quillane x\\plug-ins"},
         {"C:\\Vtd\\Users\\Quillen\\Plug-Ins\\", "C:\\Vtd\\Quilts\\Psp\\Plugins\\", "C:\\Vtd\\Quillane X\\Plug-Ins\\"}},
        {"the first vendor folder counts, in any letter case", {"a\\QUILLANE\\b\\quillane\\c"},
         {"c:\\vtd\\a\\QUILLANE\\b\\quillane\\c"}, {"C:\\Vtd\\A\\"}},
        {"forward slashes: a missing parent ends the probe", {"pf"},
         {"C:/vtd/pf/Missing/Plug-ins", "C:/vtd/pf/Missing/Plug-ins/"}, {}},
        {"forward slashes: walks back only to the parent", {"pf\\present"},
         {"C:/vtd/pf/present/plug"}, {"C:\\Vtd\\Pf\\Present\\"}},
        {"duplicates by case and backslash", {"Same"},
         {"c:\\vtd\\same", "C:\\VTD\\SAME\\", "c:\\vtd\\Same\\", "c:\\vtd\\same\\gone"},
         {"C:\\Vtd\\Same\\"}},
        {"first discovery keeps its place", {"b", "a"}, {"c:\\vtd\\b", "c:\\vtd\\a", "c:\\vtd\\b\\"},
         {"C:\\Vtd\\B\\", "C:\\Vtd\\A\\"}},
        {"no spelling of a drive root", {},
         {"c:\\..", "C:\\.\\.\\.", "C:\\..\\..\\..\\..", "C:" + std::string(253, '\\'), "C:/", "c:\\vtd\\..",
          "C:\\vtd\\.\\..\\\\"},
         {}},
        {"one folder however it is spelt", {"one\\two"},
         {"c:/vtd/one/two", "C:\\vtd\\\\one\\\\two", "C:\\vtd\\.\\one\\two\\.", "c:\\vtd\\x\\..\\one\\two\\",
          "C:\\VTD/One\\/two/"},
         {"C:\\Vtd\\One\\Two\\"}},
        {"a text relative to the current folder is not taken", {"rel"}, {"c:\\vtd", "C:rel", "..\\vtd\\rel"},
         {"C:\\Vtd\\"}},
        {"a missing tree of many names", {"kept"},
         {"c:\\vtd\\gone\\" + std::string(200, 'a'), "c:\\vtd\\gone\\" + std::string(200, 'b'),
          "c:\\vtd\\GONE\\b", "c:\\vtd\\kept\\x", "c:\\vtd\\gone"},
         {"C:\\Vtd\\Kept\\", "C:\\Vtd\\"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty list and an empty tree, since rows reuse names such as
        // "same" and "b"; a folder left from an earlier row would make a missing probe succeed.
        g_folders.Reset();
        fixture::RemoveTree(kRoot);
        // Folders are made before any input, because the probe checks the disk when the text is
        // added.
        for (const std::string& f : c.folders) Dir(f);
        for (const std::string& in : c.inputs) Add(in);
        EXPECT_EQ(c.stored, Candidates());
    }
}

// The run's memory answers every text as the probe itself would, the first time and the
// second: more distinct texts than its slots, so that texts share slots, of every kind (a
// folder that exists, one that walks back to a shorter name, a missing parent, slashes,
// letter case).
TEST_F(AddCandidateTest, TheRunMemoryAnswersEveryTextAsTheProbeWould) {
    // Forty folders m\f0 to m\f39, each holding "ab", so the texts below share folders and can
    // walk back to "ab".
    for (int k = 0; k < 40; ++k) Dir("m\\f" + std::to_string(k) + "\\ab");
    std::vector<std::string> texts;
    // Five kinds by i % 5, with k = i % 40 repeating folders across 3000 texts. Kind 2 uses gone0
    // to gone59, which are never made, so it covers the missing-parent answer.
    for (int i = 0; i < 3000; ++i) {
        std::string k = std::to_string(i % 40), n = std::to_string(i);
        switch (i % 5) {
            case 0: texts.push_back("C:\\vtd\\m\\f" + k + (i % 2 ? "\\ab" : "\\ab\\")); break;
            case 1: texts.push_back("C:\\vtd\\m\\f" + k + "\\abc" + n); break;
            case 2: texts.push_back("C:\\vtd\\gone" + std::to_string(i % 60) + "\\x" + n); break;
            case 3: texts.push_back("c:/VTD/m/F" + k + "/ab" + n); break;
            default: texts.push_back("C:\\vtd\\m\\f" + k + "\\zz" + n); break;
        }
    }
    struct Answer {
        int found;
        std::string text;
    };
    // The text goes in a 400-character buffer because ProbeFolder rewrites it in place; both the
    // found flag and the rewritten text are compared.
    auto probe = [](const std::string& in) {
        wchar_t buf[400];
        lstrcpynW(buf, fixture::W(in).c_str(), 400);
        int found = ProbeFolder(buf);
        return Answer{found, fixture::U(buf)};
    };
    std::vector<Answer> reference;
    // The reference answers come from the probe with the run memory off, so they do not depend on
    // it.
    UseRunMemory(false);
    for (const std::string& t : texts) reference.push_back(probe(t));
    UseRunMemory(true);
    int found = 0;
    // Round one fills the memory and round two can be answered from it; both must match the
    // reference. ASSERT stops at the first mismatch rather than report thousands.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
            Answer a = probe(texts[i]);
            ASSERT_EQ(reference[i].found, a.found) << texts[i] << " round " << round;
            ASSERT_EQ(reference[i].text, a.text) << texts[i] << " round " << round;
            found += a.found;
        }
    }
    // Two rounds of 3000 texts make 6000 probes; the bound checks only that a large share found a
    // folder.
    EXPECT_GT(found, 2000);  // walked back to "ab" or found as it is
}

// A short name and its long form are one folder, listed in the long form, so that the
// "(x86)" rule sees it.
TEST_F(AddCandidateTest, AShortNameIsListedOnceInItsLongForm) {
    std::string folder = Dir("Program Files (x86)\\Editor\\Plug-ins");
    char shortForm[MAX_PATH] = "";
    // GetShortPathNameA returns 0 on failure. The '~' check below makes sure a short form was
    // really produced, so the test exercises one.
    ASSERT_GT(GetShortPathNameA(folder.c_str(), shortForm, MAX_PATH), 0u);
    ASSERT_NE(std::string::npos, std::string(shortForm).find('~')) << shortForm;
    Add(shortForm);
    Add(folder);
    // The stored form is the long name, capitalised, as "(X86)" shows, and listed once though both
    // spellings were added.
    EXPECT_EQ(Strings{"C:\\Vtd\\Program Files (X86)\\Editor\\Plug-Ins\\"}, Candidates());
}

TEST_F(AddCandidateTest, TwentyFirstFolderIsDroppedButLogged) {
    // An existing log file turns logging on; NeverCreated shows nothing is written when it is
    // absent.
    fixture::WriteFileText(kInstallLogPath, "");
    for (int i = 0; i < 21; ++i) Add(Dir("f" + std::to_string(i)));
    Strings stored = Candidates();
    ASSERT_EQ(20u, stored.size());
    // The twentieth entry, f19, is the last stored; f20 appears only in the log, as the text
    // passed in, in lower case, ending in CR LF.
    EXPECT_EQ("C:\\Vtd\\F19\\", stored[19]);
    EXPECT_NE(std::string::npos, fixture::ReadFileText(kInstallLogPath).find("C:\\vtd\\f20\r\n"));
}

TEST_F(AddCandidateTest, RecordsTheRegistryView) {
    Add(Dir("v32"));
    g_registry.view64 = 1;
    Add(Dir("v64"));
    // registryView64 records g_registry.view64 at the time of the add; the test also expects
    // useVendorSubfolder set on the second entry.
    EXPECT_EQ(0, g_folders.candidates[0].registryView64);
    EXPECT_EQ(1, g_folders.candidates[1].registryView64);
    EXPECT_EQ(1, g_folders.candidates[1].useVendorSubfolder);
}

// The vendor folder is cut off the text; cut back to a drive root, nothing is left to list.
TEST_F(AddCandidateTest, AVendorFolderAtADriveRootIsNotListed) {
    // Made directly under C:\; the second input reaches the same vendor folder through "..", and
    // both are cut back to the drive root.
    ASSERT_TRUE(fixture::MakeDirs("C:\\Quillane\\VtdProbe"));
    Add("C:\\Quillane\\VtdProbe");
    Add("C:\\vtd\\..\\quillane");
    // Removed before the check, so a failing expectation does not leave folders at C:\.
    fixture::RemoveTree("C:\\Quillane\\VtdProbe");
    RemoveDirectoryA("C:\\Quillane");
    EXPECT_EQ(Strings{}, Candidates());
}

TEST_F(AddCandidateTest, NoRoomForTheBackslashDropsTheText) {
    std::string dir = Dir("tight");
    wchar_t buf[16];
    ASSERT_LT(dir.size(), 16u);
    lstrcpynW(buf, fixture::W(dir).c_str(), 16);
    // Capacity is the text plus its terminator; appending the backslash would not fit, so nothing
    // is stored rather than a form without it.
    AddCandidate(buf, (int)dir.size() + 1, L"test");  // no room left for "\"
    EXPECT_TRUE(Candidates().empty());
}

class InstallLogTest : public DiscoveryTest {};

TEST_F(InstallLogTest, HeaderOnceThenOneLinePerProbe) {
    // The old content is kept: lines are appended after it.
    fixture::WriteFileText(kInstallLogPath, "old\r\n");
    Dir("APPS\\Editor 2b\\plug-ins");
    // A failed probe writes neither a line nor the header, so the header comes just before the
    // first logged line.
    Add("c:\\vtd\\none\\none", "missing");  // probe fails: no line, no header
    Add("C:\\vtd\\APPS\\Editor 2b\\plug-ins\\", "first");
    g_registry.view64 = 1;
    Add("c:\\vtd\\apps\\editor 2b\\plug-ins", "dup");
    // Header once, then "x32" or "x64" from the view flag, the label, two spaces and the input
    // text without its trailing backslash. The duplicate is logged though not stored again.
    EXPECT_EQ(
        "old\r\n"
        "\r\n\r\nWow64\r\n"
        "x32 first  C:\\vtd\\APPS\\Editor 2b\\plug-ins\r\n"
        "x64 dup  c:\\vtd\\apps\\editor 2b\\plug-ins\r\n",
        fixture::ReadFileText(kInstallLogPath));
}

TEST_F(InstallLogTest, NothingWrittenWithoutASuccessfulProbe) {
    fixture::WriteFileText(kInstallLogPath, "");
    Add("c:\\vtd\\none\\none");
    EXPECT_EQ("", fixture::ReadFileText(kInstallLogPath));
}

TEST_F(InstallLogTest, NeverCreated) {
    Add(Dir("x"));
    EXPECT_EQ(1u, Candidates().size());
    // Without a log file the folder is still listed, and no file is made.
    EXPECT_FALSE(fixture::Exists(kInstallLogPath));
}

TEST_F(DiscoveryTest, ProbeFolderLeavesTheTextAtTheFolderFound) {
    Dir("ed");
    wchar_t text[400] = L"c:\\vtd\\ed\\plug-ins\\";
    // Returns 1 and leaves the text at the existing parent, in the input's letter case with a
    // trailing backslash; a drive root gives 0.
    EXPECT_EQ(1, ProbeFolder(text));
    EXPECT_STREQ(L"c:\\vtd\\ed\\", text);
    wchar_t root[400] = L"C:\\";
    EXPECT_EQ(0, ProbeFolder(root));
}

// The install log shows the resolved form that was listed, in its letter case.
TEST_F(InstallLogTest, ShowsTheResolvedForm) {
    fixture::WriteFileText(kInstallLogPath, "");
    Dir("One\\Two");
    // Slashes, "x\.." and the doubled separator are resolved before logging, unlike the
    // capitalised stored form.
    Add("C:/vtd/x/../One//Two", "slashes");
    EXPECT_EQ("\r\n\r\nWow64\r\nx32 slashes  C:\\vtd\\One\\Two\r\n", fixture::ReadFileText(kInstallLogPath));
}

}  // namespace
