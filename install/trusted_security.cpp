#include "install/trusted_security.h"

#include <sddl.h>

namespace {

// Calls each allowing DACL entry with its SID and mask, and whether it is only inherited
// onward (by what is made inside); false when the DACL is missing or holds an entry of a
// kind not read here.
template <typename Visit>
bool ForEachAllowed(PSECURITY_DESCRIPTOR descriptor, Visit visit) {
    BOOL present = FALSE, defaulted;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
        return false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, (void**)&ace)) return false;
        if (ace->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
        ACCESS_ALLOWED_ACE* allowed = (ACCESS_ALLOWED_ACE*)ace;
        if (!visit((PSID)&allowed->SidStart, allowed->Mask, (ace->AceFlags & INHERIT_ONLY_ACE) != 0))
            return false;
    }
    return true;
}

}  // namespace

bool TrustedSids::Add(PSID sid) {
    if (!sid || !IsValidSid(sid)) return false;
    if (Has(sid)) return true;
    if (count == kMost || !CopySid(SECURITY_MAX_SID_SIZE, sids[count], sid)) return false;
    ++count;
    return true;
}

bool TrustedSids::Has(PSID sid) const {
    for (int i = 0; i < count; ++i)
        if (EqualSid((PSID)sids[i], sid)) return true;
    return false;
}

bool IsTrustedSid(PSID sid, const TrustedSids* more) {
    if (!sid || !IsValidSid(sid)) return false;
    if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
        return true;
    if (more && more->Has(sid)) return true;
    PSID trustedInstaller = nullptr;
    bool same = ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                                       &trustedInstaller) &&
                EqualSid(sid, trustedInstaller);
    if (trustedInstaller) LocalFree(trustedInstaller);
    return same;
}

bool OnlyTrustedMayChange(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK changes, const TrustedSids* more) {
    PSID owner = nullptr;
    BOOL defaulted;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !IsTrustedSid(owner, more))
        return false;
    // An entry only inherited onward counts as well: whatever is made inside (a program put
    // there) would carry it. Its creator owner is whoever makes the new file: the setup.
    return ForEachAllowed(descriptor, [&](PSID sid, ACCESS_MASK mask, bool onward) {
        return !(mask & changes) || IsTrustedSid(sid, more) ||
               (onward && IsWellKnownSid(sid, WinCreatorOwnerSid));
    });
}

bool AddWhoMayChange(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK changes, TrustedSids* sids) {
    PSID owner = nullptr;
    BOOL defaulted;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !sids->Add(owner))
        return false;
    return ForEachAllowed(descriptor, [&](PSID sid, ACCESS_MASK mask, bool onward) {
        return onward || !(mask & changes) || sids->Add(sid);
    });
}
