#include <gtest/gtest.h>

#include "discovery/registry.h"
#include "support/fixtures.h"

namespace {

const char kKey[] = "Software\\VellucentTest\\Registry";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::DeleteKey(HKEY_CURRENT_USER, kKey);
        g_registry = {0, 0};
    }
    void TearDown() override { fixture::DeleteKey(HKEY_CURRENT_USER, kKey); }
    char name[kRegText];
    char data[kRegText];
};

TEST_F(RegistryTest, ReadsStringsAndEmptiesOtherTypes) {
    DWORD dword = 7;
    fixture::SetString(HKEY_CURRENT_USER, kKey, "", "default text");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "text", "C:\\Apps");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "expand", "%ProgramFiles%", 0, REG_EXPAND_SZ);
    fixture::SetValue(HKEY_CURRENT_USER, kKey, "multi", REG_MULTI_SZ, "a\0b\0", 5);
    fixture::SetValue(HKEY_CURRENT_USER, kKey, "dword", REG_DWORD, &dword, 4);

    EXPECT_EQ(0, ReadRegString(HKEY_CURRENT_USER, kKey, "", data));
    EXPECT_STREQ("default text", data);
    EXPECT_EQ(0, ReadRegString(HKEY_CURRENT_USER, kKey, "text", data));
    EXPECT_STREQ("C:\\Apps", data);
    for (const char* other : {"expand", "multi", "dword"}) {
        strcpy(data, "stale");
        EXPECT_EQ(0, ReadRegString(HKEY_CURRENT_USER, kKey, other, data)) << other;
        EXPECT_STREQ("", data) << other;
    }
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegString(HKEY_CURRENT_USER, kKey, "missing", data));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegString(HKEY_CURRENT_USER, "Software\\VellucentTest\\None", "", data));
}

TEST_F(RegistryTest, EnumeratesValuesInOrderAndResetsTheCursorAtTheEnd) {
    fixture::SetString(HKEY_CURRENT_USER, kKey, "a_one", "1");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "b_two", "2");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "c_three", "3");
    const char* expected[] = {"a_one", "b_two", "c_three"};
    for (const char* want : expected) {
        ASSERT_EQ(0, EnumRegValue(HKEY_CURRENT_USER, kKey, name, data));
        EXPECT_STREQ(want, name);
    }
    EXPECT_EQ(3, g_registry.valueCursor);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, EnumRegValue(HKEY_CURRENT_USER, kKey, name, data));
    EXPECT_EQ(0, g_registry.valueCursor);
}

// A value too large to read is passed over: the cursor goes on to the next one.
TEST_F(RegistryTest, AnOversizedValueIsPassedOverAndTheNextIsRead) {
    BYTE blob[300] = {1, 2, 3};
    fixture::SetString(HKEY_CURRENT_USER, kKey, "a_first", "C:\\A");
    fixture::SetValue(HKEY_CURRENT_USER, kKey, "b_blob", REG_BINARY, blob, sizeof blob);
    fixture::SetString(HKEY_CURRENT_USER, kKey, "c_third", "C:\\C");
    EXPECT_EQ(0, EnumRegValue(HKEY_CURRENT_USER, kKey, name, data));
    EXPECT_STREQ("C:\\A", data);
    EXPECT_EQ(ERROR_MORE_DATA, EnumRegValue(HKEY_CURRENT_USER, kKey, name, data));
    EXPECT_EQ(2, g_registry.valueCursor);
    EXPECT_EQ(0, EnumRegValue(HKEY_CURRENT_USER, kKey, name, data));
    EXPECT_STREQ("C:\\C", data);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, EnumRegValue(HKEY_CURRENT_USER, kKey, name, data));
    EXPECT_EQ(0, g_registry.valueCursor);
}

TEST_F(RegistryTest, MissingKeyResetsTheCursor) {
    g_registry.valueCursor = 5;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, EnumRegValue(HKEY_CURRENT_USER, "Software\\VellucentTest\\None", name, data));
    EXPECT_EQ(0, g_registry.valueCursor);
}

TEST_F(RegistryTest, EnumeratesSubkeysByIndex) {
    fixture::CreateKey(HKEY_CURRENT_USER, std::string(kKey) + "\\alpha");
    fixture::CreateKey(HKEY_CURRENT_USER, std::string(kKey) + "\\beta");
    EXPECT_EQ(0, EnumRegSubkey(HKEY_CURRENT_USER, kKey, name, 0));
    EXPECT_STREQ("alpha", name);
    EXPECT_EQ(0, EnumRegSubkey(HKEY_CURRENT_USER, kKey, name, 1));
    EXPECT_STREQ("beta", name);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, EnumRegSubkey(HKEY_CURRENT_USER, kKey, name, 2));
}

// HKLM\Software is split into two views on 64-bit Windows (HKCU\Software is not).
TEST_F(RegistryTest, ViewFlagSelectsTheRegistryView) {
    const char key64[] = "Software\\VellucentTest64Only";
    const char key32[] = "Software\\VellucentTest32Only";
    fixture::SetString(HKEY_LOCAL_MACHINE, key64, "v", "sixty-four", KEY_WOW64_64KEY);
    fixture::SetString(HKEY_LOCAL_MACHINE, key32, "v", "thirty-two", KEY_WOW64_32KEY);

    g_registry.view64 = 1;
    EXPECT_EQ(0, ReadRegString(HKEY_LOCAL_MACHINE, key64, "v", data));
    EXPECT_STREQ("sixty-four", data);
    EXPECT_NE(0, ReadRegString(HKEY_LOCAL_MACHINE, key32, "v", data));
    g_registry.view64 = 0;
    EXPECT_NE(0, ReadRegString(HKEY_LOCAL_MACHINE, key64, "v", data));
    EXPECT_EQ(0, ReadRegString(HKEY_LOCAL_MACHINE, key32, "v", data));
    EXPECT_STREQ("thirty-two", data);

    fixture::DeleteKey(HKEY_LOCAL_MACHINE, key64, KEY_WOW64_64KEY);
    fixture::DeleteKey(HKEY_LOCAL_MACHINE, key32, KEY_WOW64_32KEY);
}

}  // namespace
