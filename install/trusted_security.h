// Who may change what an elevated setup relies on (its record's key, its own folder under
// Program Files): SYSTEM, administrators and TrustedInstaller, and whoever else may change
// the place it lies in already. Anything others may change was possibly put there by them.
#pragma once

#include <windows.h>

// Security identifiers trusted besides SYSTEM, administrators and TrustedInstaller.
struct TrustedSids {
    static constexpr int kMost = 8;
    BYTE sids[kMost][SECURITY_MAX_SID_SIZE];
    int count = 0;
    // Adds a copy of the SID; false when it is not valid or there is no room.
    bool Add(PSID sid);
    bool Has(PSID sid) const;
};

// Whether the SID is SYSTEM, administrators, TrustedInstaller or one of more (may be null).
bool IsTrustedSid(PSID sid, const TrustedSids* more);

// Whether the descriptor's owner is trusted and every entry of its DACL that allows any of
// the changes rights is for a trusted SID. A missing DACL (everyone may do anything), an
// entry of a kind not read here, or a descriptor that cannot be read is not trusted.
bool OnlyTrustedMayChange(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK changes, const TrustedSids* more);

// Adds the descriptor's owner and every SID its DACL allows any of the changes rights to
// (those who may change that object already). Returns false when it cannot be read.
bool AddWhoMayChange(PSECURITY_DESCRIPTOR descriptor, ACCESS_MASK changes, TrustedSids* sids);

// The rights that change a folder, its entries or who may change it.
constexpr ACCESS_MASK kFolderChanges = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_EA |
                                       FILE_DELETE_CHILD | FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC |
                                       WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;
