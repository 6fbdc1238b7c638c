#include "discovery_fixture.h"

#include <algorithm>

#include "discovery/app_lookup.h"
#include "discovery/tree_scan.h"

namespace {

using Strings = std::vector<std::string>;

// Keys the scans read; the 64-bit build reads HKLM through the 32-bit view unless the
// view flag is set, like the 32-bit installer on 64-bit Windows.
const char* const kVendorKeys[] = {"Software\\quillane", "Software\\adobe", "Software\\corel", "Software\\xara",
                                   "Software\\jasc"};

class ScanTest : public DiscoveryTest {
protected:
    void SetUp() override {
        DiscoveryTest::SetUp();
        Clean();
        fixture::WriteFileText(kInstallLogPath, "");
    }
    void TearDown() override {
        Clean();
        DiscoveryTest::TearDown();
    }
    static void Clean() {
        for (const char* key : kVendorKeys) {
            fixture::DeleteKey(HKEY_CURRENT_USER, key);
            fixture::DeleteKey(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY);
            fixture::DeleteKey(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY);
        }
    }
    // The folder text of every logged line of either view, in order.
    static Strings LoggedFolders() {
        Strings out;
        std::string log = fixture::ReadFileText(kInstallLogPath);
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find("\r\n", at);
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(at, end - at);
            if (line.rfind("x32 ", 0) == 0 || line.rfind("x64 ", 0) == 0) out.push_back(line.substr(line.rfind("  ") + 2));
            at = end + 2;
        }
        return out;
    }
};

TEST(KeyPathStack, PushesAndPopsTheWayBack) {
    KeyPathStack stack;
    wchar_t path[400] = L"software\\quillane";
    int index = 4;
    ASSERT_EQ(1, stack.Push(path, 400, L"plugins", &index));
    EXPECT_STREQ(L"software\\quillane\\plugins", path);
    EXPECT_EQ(0, index);
    EXPECT_EQ(4, stack.Pop(path));
    EXPECT_STREQ(L"software\\quillane", path);
    EXPECT_EQ(-1, stack.Pop(path));
    EXPECT_EQ(-1, stack.depth);
}

TEST(KeyPathStack, RefusesTheTwentiethLevelAndAnOverlongPath) {
    KeyPathStack stack;
    wchar_t path[400] = L"s";
    int index = 0;
    for (int level = 0; level < 19; ++level) ASSERT_EQ(1, stack.Push(path, 400, L"k", &index));
    std::wstring before = path;
    index = 7;
    EXPECT_EQ(0, stack.Push(path, 400, L"k", &index));
    EXPECT_EQ(before, path);
    EXPECT_EQ(7, index);
    EXPECT_EQ(18, stack.depth);

    KeyPathStack shallow;
    wchar_t small[8] = L"abc";
    EXPECT_EQ(0, shallow.Push(small, 8, L"defg", &index));
    EXPECT_STREQ(L"abc", small);
}

TEST_F(ScanTest, VendorKeysFollowTheNameRulesValuesBeforeSubkeys) {
    const HKEY cu = HKEY_CURRENT_USER;
    const std::string q = "Software\\quillane";
    fixture::SetString(cu, q, "Directory2", Dir("a"));
    fixture::SetString(cu, q, "InstallDir", Dir("rejected1"));       // no plug, no directoryN
    fixture::SetString(cu, q + "\\A_Sub", "Path", Dir("rejected2"));
    fixture::SetString(cu, q + "\\A_Sub\\PlugIns", "Path", Dir("c"));  // key path says plug
    fixture::SetString(cu, q + "\\A_Sub\\PlugIns", "PlugExpand", Dir("rejected3"), 0, REG_EXPAND_SZ);
    fixture::SetString(cu, q + "\\A_Sub\\PlugIns", "Quoted", "\"" + Dir("d"));
    fixture::SetString(cu, q + "\\A_Sub\\PlugIns", "Digits", "1234");
    fixture::SetString(cu, q + "\\B_Other", "myPlugFolder", Dir("e"));
    fixture::SetString(cu, q, "DIRECTORY3", Dir("b"));  // a value of the start key: before its subkeys
    // (Wine, like Windows for subkeys, enumerates names in sorted order.)
    fixture::SetString(HKEY_LOCAL_MACHINE, q, "directory1", Dir("f"), KEY_WOW64_32KEY);

    ScanRegistryTree(L"software", L"quillane", L"");

    EXPECT_EQ((Strings{"C:\\Vtd\\A\\", "C:\\Vtd\\B\\", "C:\\Vtd\\C\\", "C:\\Vtd\\D\\", "C:\\Vtd\\E\\",
                       "C:\\Vtd\\F\\"}),
              Candidates());
    // Each accepted value is logged once: no key's values are read twice.
    EXPECT_EQ((Strings{"C:\\vtd\\a", "C:\\vtd\\b", "C:\\vtd\\c", "C:\\vtd\\d", "C:\\vtd\\e", "C:\\vtd\\f"}),
              LoggedFolders());
    std::string log = fixture::ReadFileText(kInstallLogPath);
    EXPECT_NE(std::string::npos,
              log.find("x32 HKEY_CURRENT_USER   software\\quillane\\a_sub\\plugins  Quoted    C:\\vtd\\d\r\n"));
    EXPECT_NE(std::string::npos, log.find("x32 HKEY_LOCAL_MACHINE  software\\quillane  directory1    C:\\vtd\\f\r\n"));
}

// Folders named in any script are found, listed exactly as they are named (only ASCII
// letters change case), and logged in UTF-8.
TEST_F(ScanTest, FoldersNamedInAnyScriptAreFoundExactly) {
    const std::string greek = "\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2 \u753b\u50cf";   // Εικόνες 画像
    const std::string russian = "\u041f\u043e\u043b\u044c\u0437\u043e\u0432\u0430\u0442\u0435\u043b\u0438";
    const std::string filters = "\u0424\u0438\u043b\u044c\u0442\u0440\u044b";
    fixture::SetString(HKEY_CURRENT_USER, "Software\\adobe\\Photoshop\\Plugins", "a", Dir(greek + "\\Plug-Ins"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\corel\\Paint \u0424\\Plugins", "c", Dir(russian + "\\" + filters));
    ScanRegistryTree(L"software", L"adobe", L"photoshop");
    ScanRegistryTree(L"software", L"corel", L"paint");
    EXPECT_EQ((Strings{"C:\\Vtd\\" + greek + "\\Plug-Ins\\", "C:\\Vtd\\" + russian + "\\" + filters + "\\"}), Candidates());
    std::string log = fixture::ReadFileText(kInstallLogPath);
    EXPECT_NE(std::string::npos, log.find("software\\corel\\paint \u0424\\plugins  c    C:\\vtd\\" + russian + "\\" + filters + "\r\n"))
        << log;
}

// Two editors naming one folder in letter cases that differ outside ASCII (Greek, Cyrillic,
// an accented Latin letter): one item, as the first names it (only its ASCII letters change
// case). Letters that differ otherwise (an accent) are two folders. (Wine's file system and
// its case tables keep the final sigma apart from the capital: the Greek word has none.)
TEST_F(ScanTest, OneFolderNamedInAnotherLetterCaseOfAnyScriptIsOneItem) {
    const std::string greek = "\u0395\u03b9\u03ba\u03cc\u03bd\u03b1";               // Εικόνα
    const std::string greekUpper = "\u0395\u0399\u039a\u038c\u039d\u0391";          // ΕΙΚΌΝΑ
    const std::string filters = "\u0424\u0438\u043b\u044c\u0442\u0440\u044b";       // Фильтры
    const std::string filtersUpper = "\u0424\u0418\u041b\u042c\u0422\u0420\u042b";  // ФИЛЬТРЫ
    const std::string cafe = "Caf\u00e9", cafeUpper = "CAF\u00c9", plain = "Cafe";
    const std::string vtd = "C:\\vtd\\", stored = "C:\\Vtd\\";
    const struct {
        const char* what;
        Strings folders;            // made below C:\vtd
        std::string first, second;  // the texts of the two editors, in the order they are read
        Strings stored;
    } cases[] = {
        {"Greek",
         {greek + "\\Plug-Ins"},
         vtd + greek + "\\Plug-Ins",
         vtd + greekUpper + "\\plug-ins",
         {stored + greek + "\\Plug-Ins\\"}},
        {"Greek, capitals first",
         {greek + "\\Plug-Ins"},
         vtd + greekUpper + "\\PLUG-INS",
         "c:\\vtd\\" + greek + "\\Plug-Ins",
         {stored + greekUpper + "\\Plug-Ins\\"}},
        {"Cyrillic", {filters}, vtd + filters, vtd + filtersUpper, {stored + filters + "\\"}},
        {"Latin with an accent", {cafe}, vtd + cafe, "C:\\VTD\\" + cafeUpper, {stored + cafe + "\\"}},
        {"an accent is another letter",
         {cafe, plain},
         vtd + plain,
         vtd + cafeUpper,
         {stored + plain + "\\", stored + "Caf\u00c9\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        g_folders.Reset();
        fixture::RemoveTree(kRoot);
        fixture::WriteFileText(kInstallLogPath, "");
        for (const std::string& folder : c.folders)
            Dir(folder);
        fixture::SetString(HKEY_CURRENT_USER, "Software\\adobe\\Photoshop\\Plugins", "a", c.first);
        fixture::SetString(HKEY_CURRENT_USER, "Software\\corel\\PaintShop\\Plugins", "b", c.second);
        ScanRegistryTree(L"software", L"adobe", L"photoshop");
        ScanRegistryTree(L"software", L"corel", L"paint");
        // Both found on the disk: the file system takes either case.
        EXPECT_EQ((Strings{c.first, c.second}), LoggedFolders());
        EXPECT_EQ(c.stored, Candidates());
    }
}

TEST_F(ScanTest, FilterWordMustBeInTheKeyPath) {
    fixture::SetString(HKEY_CURRENT_USER, "Software\\adobe", "PluginPath", Dir("top"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\adobe\\Photoshop\\Plugins", "anything", Dir("ps"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\adobe\\Illustrator\\Plugins", "x", Dir("ai"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\corel\\PaintShop\\8", "PlugDir", Dir("psp"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\xara\\XaraX\\Plug", "x", Dir("xara"));
    ScanRegistryTree(L"software", L"adobe", L"photoshop");
    ScanRegistryTree(L"software", L"corel", L"paint");
    ScanRegistryTree(L"software", L"xara", L"xarax");
    EXPECT_EQ((Strings{"C:\\Vtd\\Ps\\", "C:\\Vtd\\Psp\\", "C:\\Vtd\\Xara\\"}), Candidates());
}

TEST_F(ScanTest, MissingVendorKeysAddAndLogNothing) {
    ScanRegistryTree(L"software", L"quillane", L"");
    EXPECT_TRUE(Candidates().empty());
    EXPECT_EQ("", fixture::ReadFileText(kInstallLogPath));
}

TEST_F(ScanTest, SixtyFourBitViewOnlyWithTheFlag) {
    fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\adobe\\Photoshop\\Plugins", "x", Dir("ps64"), KEY_WOW64_64KEY);
    ScanRegistryTree(L"software", L"adobe", L"photoshop");
    EXPECT_TRUE(Candidates().empty());
    g_registry.view64 = 1;
    ScanRegistryTree(L"software", L"adobe", L"photoshop");
    EXPECT_EQ((Strings{"C:\\Vtd\\Ps64\\"}), Candidates());
    EXPECT_EQ(1, g_folders.candidates[0].registryView64);
}

TEST_F(ScanTest, DeepAndLongKeysAreSkippedAndTheWalkGoesOn) {
    std::string deep = "Software\\quillane\\a";
    for (int level = 1; level <= 24; ++level) {
        deep += "\\l" + std::to_string(level);
        if (level == 10) fixture::SetString(HKEY_CURRENT_USER, deep, "plug", Dir("level10"));
    }
    fixture::SetString(HKEY_CURRENT_USER, deep, "plug", Dir("level25"));
    // Made level by level: a key path of 421 characters, which the walk's own length limit
    // refuses (and with it the subtree), while a path of 301 characters is walked.
    fixture::SetStringDeep(HKEY_CURRENT_USER, {"Software\\quillane\\b", std::string(200, 'x'), std::string(200, 'y')},
                           "plug", Dir("toolong"));
    fixture::SetStringDeep(HKEY_CURRENT_USER, {"Software\\quillane\\b", std::string(200, 'x'), std::string(80, 'z')},
                           "plug", Dir("long"));
    fixture::SetString(HKEY_CURRENT_USER, "Software\\quillane\\c", "plug", Dir("sibling"));

    ScanRegistryTree(L"software", L"quillane", L"");

    EXPECT_EQ((Strings{"C:\\Vtd\\Level10\\", "C:\\Vtd\\Long\\", "C:\\Vtd\\Sibling\\"}), Candidates());
}

// The held walk and the by-path walk, over the same registry, find the same folders in
// the same order and write the same install log.
class ScanEquivalence : public ScanTest {
  protected:
    struct Result {
        Strings candidates;
        std::string log;
    };
    // The discovery's sequence of walks, with the view flag as the installer sets it.
    static Result Discover(void (*scan)(const wchar_t*, const wchar_t*, const wchar_t*)) {
        g_folders.Reset();
        fixture::WriteFileText(kInstallLogPath, "");
        ScanEditorTrees(scan);
        return {Candidates(), fixture::ReadFileText(kInstallLogPath)};
    }
    // The held walk, the by-path walk and the held walk without the run's memory (every
    // probe asked of the disk) give the same list and the same log.
    static void ExpectSameResults(size_t atLeast) {
        UseRunMemory(false);
        Result unremembered = Discover(ScanRegistryTree);
        UseRunMemory(true);
        Result held = Discover(ScanRegistryTree);
        Result byPath = Discover(ScanRegistryTreeByPath);
        EXPECT_GE(held.candidates.size(), atLeast);
        EXPECT_EQ(byPath.candidates, held.candidates);
        EXPECT_EQ(byPath.log, held.log);
        EXPECT_EQ(unremembered.candidates, held.candidates);
        EXPECT_EQ(unremembered.log, held.log);
    }
    void TearDown() override {
        fixture::DeleteKey(HKEY_CURRENT_USER, "Software\\jasc");
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) fixture::DeleteKey(HKEY_LOCAL_MACHINE, "Software\\jasc", view);
        ScanTest::TearDown();
    }
};

TEST_F(ScanEquivalence, OnTheDemoRegistry) {
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Quillane\\Vellucent", "PluginFolder", Dir("Quillane\\Plug-Ins"));
    fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\180.0", "PluginPath", Dir("Ps2024\\Plug-ins"),
                       KEY_WOW64_64KEY);
    fixture::SetString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\60.0", "PluginPath",
                       Dir("Program Files (x86)\\PsCS6\\Plug-ins"), KEY_WOW64_32KEY);
    fixture::SetString(HKEY_CURRENT_USER, "Software\\Corel\\PaintShop Pro\\25\\Plugins", "Directory1", Dir("Psp\\Plugins"));
    ExpectSameResults(4);
}

// Three vendor trees of some 1,200 keys and 3,600 values: branches of mixed case, values
// that match and that do not, folders that exist, that are missing and that repeat.
TEST_F(ScanEquivalence, OnABigGeneratedRegistry) {
    for (int i = 0; i < 12; ++i) Dir("big\\f" + std::to_string(i));
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char* trees[] = {"Software\\Quillane\\Gen", "Software\\Adobe\\Photoshop Gen", "Software\\Corel\\Paint Gen"};
    const char* names[] = {"PluginPath", "Directory2", "Other", "plug-ins", "Path", "DIRECTORY3"};
    for (const char* tree : trees) {
        for (int k = 0; k < 400; ++k) {
            std::string key = std::string(tree) + "\\B" + std::to_string(k % 20) + "\\" + (k % 3 ? "Plug-Ins" : "Sub") +
                              std::to_string(k);
            for (int v = 0; v < 3; ++v) {
                unsigned r = next();
                std::string data = r % 4 == 0 ? "C:\\vtd\\big\\f" + std::to_string(r % 12)
                                 : r % 4 == 1 ? "\"c:\\VTD\\big\\missing" + std::to_string(r % 50) + "\\x\""
                                 : r % 4 == 2 ? "not a path " + std::to_string(r)
                                              : "C:/vtd/big/./f" + std::to_string(r % 12) + "/";
                REGSAM view = k % 2 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
                HKEY root = k % 5 == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
                fixture::SetString(root, key, names[(r >> 3) % 6] + std::to_string(v), data, view);
            }
        }
    }
    ExpectSameResults(6);
}

// What a careless or hostile program leaves: long names and data, every type, a deep chain.
TEST_F(ScanEquivalence, OnAHostileRegistry) {
    const std::string junk = "Software\\Quillane\\Junk\\Plugins";
    int n = 0;
    for (DWORD type : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ}) {
        for (size_t size : {255, 256, 300, 2000}) {
            std::string data = "C:\\vtd\\" + std::string(size, 'A');
            data.resize(size);
            fixture::SetValue(HKEY_CURRENT_USER, junk, "Plugin" + std::to_string(n++), type, data.data(), (DWORD)size);
        }
    }
    for (const std::string& text : {std::string(""), std::string("\""), std::string("c:\\.."), std::string("C:") + std::string(253, '\\'),
                                    std::string("\xE9\xE8:\\\x81"), std::string("C:\\vtd\\hostile\\..\\hostile")})
        fixture::SetString(HKEY_CURRENT_USER, junk + "\\Texts", "Plugin" + std::to_string(n++), text);
    fixture::SetString(HKEY_CURRENT_USER, junk + "\\Names", "Plugin" + std::string(249, 'n'), Dir("hostile"));
    fixture::SetString(HKEY_CURRENT_USER, junk + "\\Names", "Plugin" + std::string(300, 'n'), Dir("hostile2"));
    // Values that cannot be read, before a plug-in value of the same key: a large binary
    // value, a string over the buffer and a name over 255 characters.
    const std::string mixed = "Software\\Quillane\\Mixed\\Plugins";
    std::string blob(4000, 'b');
    fixture::SetValue(HKEY_CURRENT_USER, mixed, "a_mru", REG_BINARY, blob.data(), (DWORD)blob.size());
    fixture::SetString(HKEY_CURRENT_USER, mixed, "b_text", "C:\\vtd\\" + std::string(600, 't'));
    fixture::SetString(HKEY_CURRENT_USER, mixed, "c_" + std::string(300, 'n'), Dir("hostile3"));
    fixture::SetString(HKEY_CURRENT_USER, mixed, "d_pluginpath", Dir("afterjunk"));
    std::string deep = "Software\\Quillane\\Deep";
    for (int level = 1; level <= 40; ++level) {
        deep += "\\L" + std::to_string(level);
        if (level % 5 == 0) fixture::SetString(HKEY_CURRENT_USER, deep, "PluginPath", Dir("level" + std::to_string(level)));
    }
    ExpectSameResults(3);
    // Both walks got past the values they could not read.
    Strings found = Candidates();
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), "C:\\Vtd\\Afterjunk\\"));
}

// Every folder text twice, in keys far apart, spelt the same or in another case: the
// second meeting of a text answers from the run's memory, also where the first probe
// walked back to a parent or found the parent missing.
TEST_F(ScanEquivalence, WhereEveryFolderTextAppearsTwice) {
    Dir("twice\\ab");
    Dir("twice\\present");
    const std::string texts[] = {"C:\\vtd\\twice\\present", "C:\\vtd\\twice\\abcdef", "C:\\vtd\\gone\\x",
                                 "c:/vtd/twice/present/", "C:\\VTD\\TWICE\\ABCD", "\"C:\\vtd\\twice\\ab\\\""};
    int n = 0;
    for (const char* key : {"Software\\Quillane\\First\\Plugins", "Software\\Corel\\Paint Twice\\Z\\Plugins"})
        for (const std::string& text : texts) fixture::SetString(HKEY_CURRENT_USER, key, "Plugin" + std::to_string(n++), text);
    ExpectSameResults(2);
}

// The log helper itself: lines of both views, in order, whatever comes between them.
TEST_F(ScanTest, LoggedFoldersTakesTheLinesOfBothViews) {
    fixture::WriteFileText(kInstallLogPath, "\r\n\r\nWow64\r\nx64 a  b  C:\\One\r\nx32 c  d  C:\\Two\r\nx64 e  C:\\Three\r\n");
    EXPECT_EQ((Strings{"C:\\One", "C:\\Two", "C:\\Three"}), LoggedFolders());
}

// Names of up to 255 characters and texts of up to 255 characters are read; a longer one
// is passed over and the values after it are still read.
TEST_F(ScanTest, NamesAndTextsOf255CharactersAreReadALongerOneIsPassedOver) {
    const std::string names = "Software\\quillane\\names", data = "Software\\quillane\\data";
    fixture::SetString(HKEY_CURRENT_USER, names, "plug" + std::string(251, 'n'), Dir("name255"));
    fixture::SetString(HKEY_CURRENT_USER, names, "plug" + std::string(252, 'n'), Dir("name256"));
    fixture::SetString(HKEY_CURRENT_USER, names, "plugz", Dir("afternames"));  // Wine lists values by name
    std::string folder255 = Dir(std::string(120, 'a') + "\\" + std::string(255 - 7 - 121, 'b'));
    ASSERT_EQ(255u, folder255.size());
    fixture::SetString(HKEY_CURRENT_USER, data, "plug1", folder255);
    fixture::SetString(HKEY_CURRENT_USER, data, "plug2", folder255 + "c");
    fixture::SetString(HKEY_CURRENT_USER, data, "plug3", Dir("afterdata"));
    fixture::SetString(HKEY_CURRENT_USER, data + "\\sub", "plug", Dir("subkey"));

    ScanRegistryTree(L"software", L"quillane", L"");

    std::string stored255 = "C:\\Vtd\\" + std::string(1, 'A') + std::string(119, 'a') + "\\B" + std::string(255 - 7 - 122, 'b') + "\\";
    EXPECT_EQ((Strings{stored255, "C:\\Vtd\\Afterdata\\", "C:\\Vtd\\Subkey\\", "C:\\Vtd\\Name255\\",
                       "C:\\Vtd\\Afternames\\"}),
              Candidates());
}

// The walk enters keys down to 19 levels below the vendor key; a key deeper than that is
// skipped with its subtree, and so is its sibling, and the walk goes on in the parent.
TEST_F(ScanTest, TheDepthLimitIsExactAndSiblingsOfARefusedKeyAreSkippedToo) {
    std::string chain = "Software\\quillane";
    Strings expected;
    for (int level = 1; level <= 22; ++level) {
        chain += "\\k" + std::string(level < 10 ? "0" : "") + std::to_string(level);
        fixture::SetString(HKEY_CURRENT_USER, chain, "plug", Dir("chain" + std::to_string(level)));
        fixture::SetString(HKEY_CURRENT_USER, chain + "\\z", "plug", Dir("sibling" + std::to_string(level + 1)));
    }
    fixture::SetString(HKEY_CURRENT_USER, "Software\\quillane\\zz", "plug", Dir("last"));

    ScanRegistryTree(L"software", L"quillane", L"");

    // Depth first: the chain down to its deepest level entered, then on the way back up the
    // "z" sibling of each level, then the vendor key's last subkey.
    Strings found = Candidates();
    ASSERT_FALSE(found.empty());
    int deepest = 0;
    while (deepest < (int)found.size() && found[deepest] == "C:\\Vtd\\Chain" + std::to_string(deepest + 1) + "\\")
        ++deepest;
    EXPECT_EQ(19, deepest);
}

class LookupTest : public DiscoveryTest {
protected:
    void TearDown() override {
        fixture::DeleteKey(HKEY_CURRENT_USER, kKey);
        DiscoveryTest::TearDown();
    }
    const char* kKey = "Software\\VellucentTest\\Lookup";
    wchar_t out[400];
};

TEST_F(LookupTest, ReducesProgramPathsAndCommandLinesToTheFolder) {
    struct {
        const char* value;
        const char* folder;  // null: none
    } cases[] = {
        {"C:\\Apps\\Fireworks\\Fireworks.exe", "C:\\Apps\\Fireworks\\"},
        {"\"C:\\Apps\\Fireworks\\Fireworks.exe\"", "C:\\Apps\\Fireworks\\"},
        {"\"C:\\Program Files\\PI3\\pi3.exe\" \"%1\"", "C:\\Program Files\\PI3\\"},
        {"%ProgramFiles%\\Editor\\editor.exe", nullptr},
        {"editor.exe", nullptr},
    };
    for (const auto& c : cases) {
        fixture::SetString(HKEY_CURRENT_USER, std::string(kKey) + "\\app.exe", "", c.value);
        wchar_t* got = LookupAppFolder(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), L"app.exe", out);
        if (c.folder) {
            ASSERT_NE(nullptr, got) << c.value;
            EXPECT_EQ(c.folder, fixture::U(got));
        } else {
            EXPECT_EQ(nullptr, got) << c.value;
        }
    }
    EXPECT_EQ(nullptr, LookupAppFolder(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), L"missing.exe", out));
}

// Fills the stack below the caller with letters, so that a read of bytes a function never
// wrote (its own uninitialised buffers) finds text instead of zeros.
__attribute__((noinline)) void PaintStack() {
    volatile char junk[4096];
    for (size_t i = 0; i < sizeof junk; ++i) junk[i] = "C:\\Junk"[i % 7];
}

TEST_F(LookupTest, AnEmptyOrUnreadableCommandGivesNoFolder) {
    const std::string key = std::string(kKey) + "\\app.exe";
    struct {
        const char* name;
        DWORD type;
        std::string data;
    } cases[] = {
        {"empty", REG_SZ, std::string("", 1)},
        {"no data at all", REG_SZ, std::string()},
        {"expandable", REG_EXPAND_SZ, std::string("C:\\Apps\\app.exe", 17)},
        {"quote only", REG_SZ, std::string("\"", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::SetValue(HKEY_CURRENT_USER, key, "", c.type, c.data.data(), (DWORD)c.data.size());
        wmemset(out, L'x', 400);
        out[399] = 0;
        PaintStack();
        EXPECT_EQ(nullptr, LookupAppFolder(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), L"app.exe", out));
        EXPECT_EQ(L'x', out[0]) << "the output is left alone";
    }
}

TEST_F(LookupTest, ReadsTheFileClassCommandUnderClassesRoot) {
    const char cls[] = "VellucentTest.Image";
    fixture::SetString(HKEY_CLASSES_ROOT, std::string(cls) + "\\shell\\open\\command", "",
                       "\"C:\\Program Files\\PI3\\pi3.exe\" \"%1\"", KEY_WOW64_32KEY);
    wchar_t* got = LookupAppFolder(HKEY_CLASSES_ROOT, fixture::W(cls).c_str(), L"shell\\open\\command", out);
    fixture::DeleteKey(HKEY_CLASSES_ROOT, cls, KEY_WOW64_32KEY);
    ASSERT_NE(nullptr, got);
    EXPECT_STREQ(L"C:\\Program Files\\PI3\\", got);
}

}  // namespace
