// Who may change what the elevated setup relies on, read from security descriptors as
// Windows writes them: the owner and every entry that allows a change, entries only passed
// on to what is made inside included, must be SYSTEM, administrators, TrustedInstaller or a
// SID trusted besides.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "install/trusted_security.h"

namespace {

bool Trusted(const std::string& sddl, const TrustedSids* more = nullptr) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr))
        << sddl;
    bool trusted = OnlyTrustedMayChange(descriptor, kFolderChanges, more);
    LocalFree(descriptor);
    return trusted;
}

TEST(TrustedSecurity, EveryEntryThatChangesAFolderCountsAlsoWhenOnlyPassedOn) {
    const std::string admins = "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    struct {
        const char* label;
        std::string sddl;
        bool trusted;
    } cases[] = {
        {"administrators and SYSTEM only", admins, true},
        {"users may read and run", admins + "(A;OICI;0x1200a9;;;BU)", true},
        {"TrustedInstaller",
         admins + "(A;CI;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)", true},
        {"creator owner, passed on only", admins + "(A;OICIIO;GA;;;CO)", true},
        {"a denying entry", admins + "(D;OICI;FA;;;BU)", true},
        {"owned by users", "O:BUD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {"users may add files", admins + "(A;;0x2;;;BU)", false},
        {"users may add folders", admins + "(A;;0x4;;;BU)", false},
        {"users may delete what is inside", admins + "(A;;0x40;;;BU)", false},
        {"users may change attributes", admins + "(A;;0x100;;;BU)", false},
        {"everyone may change the rights", admins + "(A;;WD;;;WD)", false},
        {"everyone may take ownership", admins + "(A;;WO;;;WD)", false},
        {"everyone may delete it", admins + "(A;;SD;;;WD)", false},
        {"users hold a generic write", admins + "(A;;GW;;;BU)", false},
        {"users may modify what is made inside", admins + "(A;OIIO;0x1301bf;;;BU)", false},
        {"everyone may write what is made inside", admins + "(A;OICIIO;GW;;;WD)", false},
        {"no DACL", "O:BA", false},
        {"creator owner on the folder itself", admins + "(A;;FA;;;CO)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.trusted, Trusted(c.sddl));
    }
    // Whoever else is trusted (who may change Program Files itself) may change it too.
    BYTE users[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof users;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinUsersSid, nullptr, users, &size));
    TrustedSids more;
    ASSERT_TRUE(more.Add(users));
    EXPECT_TRUE(Trusted(admins + "(A;OICI;FA;;;BU)", &more));
    EXPECT_FALSE(Trusted(admins + "(A;OICI;FA;;;WD)", &more));
}

}  // namespace
