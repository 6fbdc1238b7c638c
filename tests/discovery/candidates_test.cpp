#include "discovery_fixture.h"

namespace {

using Strings = std::vector<std::string>;

struct AddCase {
    const char* name;
    Strings folders;  // created below C:\vtd first
    Strings inputs;   // handed to AddCandidate in this order
    Strings stored;   // the candidate list afterwards
};

class AddCandidateTest : public DiscoveryTest {};

TEST_F(AddCandidateTest, ProbesNormalisesAndDeduplicates) {
    const AddCase cases[] = {
        {"capitalised words", {"APPS\\Editor 2b\\plug-ins"}, {"C:\\vtd\\APPS\\Editor 2b\\plug-ins\\"},
         {"C:\\Vtd\\Apps\\Editor 2B\\Plug-Ins\\"}},
        {"missing last level falls back to the parent", {"apps"}, {"c:\\vtd\\apps\\plug-ins"}, {"C:\\Vtd\\Apps\\"}},
        {"a prefix of the last level that exists", {"ab"}, {"c:\\vtd\\abcdef"}, {"C:\\Vtd\\Ab\\"}},
        {"missing parent too", {}, {"c:\\vtd\\none\\plug-ins"}, {}},
        {"drive roots never", {}, {"C:\\", "C:", "c:\\x"}, {}},
        {"vendor folder cut", {"program files\\quillane\\vellucent"}, {"c:\\vtd\\program files\\quillane\\vellucent"},
         {"C:\\Vtd\\Program Files\\"}},
        {"only the first quil counts", {"tranquil\\quillane\\x"}, {"c:\\vtd\\tranquil\\quillane\\x"},
         {"C:\\Vtd\\Tranquil\\Quillane\\X\\"}},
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
        g_folders.Reset();
        fixture::RemoveTree(kRoot);
        for (const std::string& f : c.folders) Dir(f);
        for (const std::string& in : c.inputs) Add(in);
        EXPECT_EQ(c.stored, Candidates());
    }
}

TEST_F(AddCandidateTest, TwentyFirstFolderIsDroppedButLogged) {
    fixture::WriteFileText(kInstallLogPath, "");
    for (int i = 0; i < 21; ++i) Add(Dir("f" + std::to_string(i)));
    Strings stored = Candidates();
    ASSERT_EQ(20u, stored.size());
    EXPECT_EQ("C:\\Vtd\\F19\\", stored[19]);
    EXPECT_NE(std::string::npos, fixture::ReadFileText(kInstallLogPath).find("C:\\vtd\\f20\r\n"));
}

TEST_F(AddCandidateTest, RecordsTheRegistryView) {
    Add(Dir("v32"));
    g_registry.view64 = 1;
    Add(Dir("v64"));
    EXPECT_EQ(0, g_folders.candidates[0].registryView64);
    EXPECT_EQ(1, g_folders.candidates[1].registryView64);
    EXPECT_EQ(1, g_folders.candidates[1].useVendorSubfolder);
}

// The vendor folder is cut off the text; cut back to a drive root, nothing is left to list.
TEST_F(AddCandidateTest, AVendorFolderAtADriveRootIsNotListed) {
    ASSERT_TRUE(fixture::MakeDirs("C:\\Quillane\\VtdProbe"));
    Add("C:\\Quillane\\VtdProbe");
    Add("C:\\vtd\\..\\quillane");
    fixture::RemoveTree("C:\\Quillane\\VtdProbe");
    RemoveDirectoryA("C:\\Quillane");
    EXPECT_EQ(Strings{}, Candidates());
}

TEST_F(AddCandidateTest, NoRoomForTheBackslashDropsTheText) {
    std::string dir = Dir("tight");
    char buf[16];
    ASSERT_LT(dir.size(), sizeof buf);
    strcpy(buf, dir.c_str());
    AddCandidate(buf, (int)dir.size() + 1, "test");  // no room left for "\"
    EXPECT_TRUE(Candidates().empty());
}

class InstallLogTest : public DiscoveryTest {};

TEST_F(InstallLogTest, HeaderOnceThenOneLinePerProbe) {
    fixture::WriteFileText(kInstallLogPath, "old\r\n");
    Dir("APPS\\Editor 2b\\plug-ins");
    Add("c:\\vtd\\none\\none", "missing");  // probe fails: no line, no header
    Add("C:\\vtd\\APPS\\Editor 2b\\plug-ins\\", "first");
    g_registry.view64 = 1;
    Add("c:\\vtd\\apps\\editor 2b\\plug-ins", "dup");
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
    EXPECT_FALSE(fixture::Exists(kInstallLogPath));
}

TEST_F(DiscoveryTest, ProbeFolderLeavesTheTextAtTheFolderFound) {
    Dir("ed");
    char text[400] = "c:\\vtd\\ed\\plug-ins\\";
    EXPECT_EQ(1, ProbeFolder(text));
    EXPECT_STREQ("c:\\vtd\\ed\\", text);
    char root[400] = "C:\\";
    EXPECT_EQ(0, ProbeFolder(root));
}

// The install log shows the resolved form that was listed, in its letter case.
TEST_F(InstallLogTest, ShowsTheResolvedForm) {
    fixture::WriteFileText(kInstallLogPath, "");
    Dir("One\\Two");
    Add("C:/vtd/x/../One//Two", "slashes");
    EXPECT_EQ("\r\n\r\nWow64\r\nx32 slashes  C:\\vtd\\One\\Two\r\n", fixture::ReadFileText(kInstallLogPath));
}

}  // namespace
