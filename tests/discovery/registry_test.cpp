/*
 * Exercises the registry readers against a scratch key under HKEY_CURRENT_USER, deleted before and
 * after each test, with g_registry cleared. ReadRegString fills only string values. EnumRegValue
 * walks a key's values, keeping its place in g_registry.valueCursor between calls and resetting it
 * at the end or on a missing key. EnumRegSubkey takes an explicit index. g_registry.view64 picks
 * the HKLM view.
 */
#include <gtest/gtest.h>

#include "discovery/registry.h"
#include "support/fixtures.h"

namespace {

const char kKey[] = "Software\\VellucentTest\\Registry";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::DeleteKey(HKEY_CURRENT_USER, kKey);
        // A cursor or view flag left by an earlier test would shift the enumeration and view
        // results.
        g_registry = {0, 0};
    }
    void TearDown() override { fixture::DeleteKey(HKEY_CURRENT_USER, kKey); }
    // Sized kRegText, the buffer size the readers are given.
    wchar_t name[kRegText];
    wchar_t data[kRegText];
};

TEST_F(RegistryTest, ReadsStringsAndEmptiesOtherTypes) {
    DWORD dword = 7;
    fixture::SetString(HKEY_CURRENT_USER, kKey, "", "default text");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "text", "C:\\Apps");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "expand", "%ProgramFiles%", 0, REG_EXPAND_SZ);
    fixture::SetValue(HKEY_CURRENT_USER, kKey, "multi", REG_MULTI_SZ, "a\0b\0", 5);
    fixture::SetValue(HKEY_CURRENT_USER, kKey, "dword", REG_DWORD, &dword, 4);

    // An empty value name reads the key's default value.
    EXPECT_EQ(0, ReadRegString(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), L"", data));
    EXPECT_STREQ(L"default text", data);
    EXPECT_EQ(0, ReadRegString(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), L"text", data));
    EXPECT_STREQ(L"C:\\Apps", data);
    for (const wchar_t* other : {L"expand", L"multi", L"dword"}) {
        // "stale" is preset so the test shows the data is emptied for non-string types, while the
        // call still returns 0; REG_EXPAND_SZ counts as another type.
        wcscpy(data, L"stale");
        EXPECT_EQ(0, ReadRegString(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), other, data)) << other;
        EXPECT_STREQ(L"", data) << other;
    }
    // A missing value and a missing key both give ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegString(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), L"missing", data));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegString(HKEY_CURRENT_USER, L"Software\\VellucentTest\\None", L"", data));
}

TEST_F(RegistryTest, EnumeratesValuesInOrderAndResetsTheCursorAtTheEnd) {
    fixture::SetString(HKEY_CURRENT_USER, kKey, "a_one", "1");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "b_two", "2");
    fixture::SetString(HKEY_CURRENT_USER, kKey, "c_three", "3");
    const wchar_t* expected[] = {L"a_one", L"b_two", L"c_three"};
    for (const wchar_t* want : expected) {
        ASSERT_EQ(0, EnumRegValue(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, data));
        EXPECT_STREQ(want, name);
    }
    // The cursor advances by one per successful call; the call that finds no more values resets it
    // to 0, so the next walk starts again.
    EXPECT_EQ(3, g_registry.valueCursor);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, EnumRegValue(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, data));
    EXPECT_EQ(0, g_registry.valueCursor);
}

// A value too large to read is passed over: the cursor goes on to the next one.
TEST_F(RegistryTest, AnOversizedValueIsPassedOverAndTheNextIsRead) {
    // 600 bytes exceed the 256 characters of data read, so this value cannot be returned.
    BYTE blob[600] = {1, 2, 3};  // over the 256 characters of data read
    fixture::SetString(HKEY_CURRENT_USER, kKey, "a_first", "C:\\A");
    fixture::SetValue(HKEY_CURRENT_USER, kKey, "b_blob", REG_BINARY, blob, sizeof blob);
    fixture::SetString(HKEY_CURRENT_USER, kKey, "c_third", "C:\\C");
    EXPECT_EQ(0, EnumRegValue(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, data));
    EXPECT_STREQ(L"C:\\A", data);
    // After a_first the cursor is 1; the oversized value returns ERROR_MORE_DATA but still moves
    // the cursor to 2, so the next call reads c_third.
    EXPECT_EQ(ERROR_MORE_DATA, EnumRegValue(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, data));
    EXPECT_EQ(2, g_registry.valueCursor);
    EXPECT_EQ(0, EnumRegValue(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, data));
    EXPECT_STREQ(L"C:\\C", data);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, EnumRegValue(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, data));
    EXPECT_EQ(0, g_registry.valueCursor);
}

TEST_F(RegistryTest, MissingKeyResetsTheCursor) {
    // Preset to 5 so the reset to 0 on a missing key is visible.
    g_registry.valueCursor = 5;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, EnumRegValue(HKEY_CURRENT_USER, L"Software\\VellucentTest\\None", name, data));
    EXPECT_EQ(0, g_registry.valueCursor);
}

TEST_F(RegistryTest, EnumeratesSubkeysByIndex) {
    fixture::CreateKey(HKEY_CURRENT_USER, std::string(kKey) + "\\alpha");
    fixture::CreateKey(HKEY_CURRENT_USER, std::string(kKey) + "\\beta");
    // The index is passed on each call; the value cursor is not used.
    EXPECT_EQ(0, EnumRegSubkey(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, 0));
    EXPECT_STREQ(L"alpha", name);
    EXPECT_EQ(0, EnumRegSubkey(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, 1));
    EXPECT_STREQ(L"beta", name);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, EnumRegSubkey(HKEY_CURRENT_USER, fixture::W(kKey).c_str(), name, 2));
}

// HKLM\Software is split into two views on 64-bit Windows (HKCU\Software is not).
TEST_F(RegistryTest, ViewFlagSelectsTheRegistryView) {
    const char key64[] = "Software\\VellucentTest64Only";
    const char key32[] = "Software\\VellucentTest32Only";
    // Each key is written into one view only: with view64 set, only the 64-bit key reads; with it
    // clear, only the 32-bit key.
    fixture::SetString(HKEY_LOCAL_MACHINE, key64, "v", "sixty-four", KEY_WOW64_64KEY);
    fixture::SetString(HKEY_LOCAL_MACHINE, key32, "v", "thirty-two", KEY_WOW64_32KEY);

    g_registry.view64 = 1;
    EXPECT_EQ(0, ReadRegString(HKEY_LOCAL_MACHINE, fixture::W(key64).c_str(), L"v", data));
    EXPECT_STREQ(L"sixty-four", data);
    EXPECT_NE(0, ReadRegString(HKEY_LOCAL_MACHINE, fixture::W(key32).c_str(), L"v", data));
    g_registry.view64 = 0;
    EXPECT_NE(0, ReadRegString(HKEY_LOCAL_MACHINE, fixture::W(key64).c_str(), L"v", data));
    EXPECT_EQ(0, ReadRegString(HKEY_LOCAL_MACHINE, fixture::W(key32).c_str(), L"v", data));
    EXPECT_STREQ(L"thirty-two", data);

    // Deleted with the same view flags they were written with, since each exists in one view only.
    fixture::DeleteKey(HKEY_LOCAL_MACHINE, key64, KEY_WOW64_64KEY);
    fixture::DeleteKey(HKEY_LOCAL_MACHINE, key32, KEY_WOW64_32KEY);
}

}  // namespace
