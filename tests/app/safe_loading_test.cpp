// The start-up decision on DLL search: a system that cannot keep the executable's folder out
// of the search order is told apart from one that can.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/safe_loading.h"

namespace {

TEST(SafeLoading, OnlyASystemWithTheRestrictedSearchIsTrusted) {
    struct {
        const char* module;
        bool restricted;
    } cases[] = {
        {"kernel32.dll", true},  // SetDefaultDllDirectories is there
        {"user32.dll", false},   // as on Windows 7 without KB2533623: no such export
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        HMODULE module = GetModuleHandleA(c.module);
        ASSERT_NE(nullptr, module);
        EXPECT_EQ(c.restricted, RestrictDllSearch(module));
    }
}

}  // namespace
