// The product's own folder, Program Files\<vendor>\<product>\: where the uninstaller lies and
// the install guard's lock is held. An elevated setup puts a program there that deployment
// tools later run as SYSTEM, so it uses the folder only as a plain folder that nobody may
// change but those who may change Program Files itself.
#pragma once

#include "deploy/folder_writer.h"
#include "install/trusted_security.h"

// Program Files\<vendor>\<product>\ (ending with a backslash); the vendor folder when
// vendorOnly is set. From the shell, which reads the machine's setting: never from the
// environment, which the user who starts the setup may have changed. False when it cannot
// be found or does not fit.
bool ProductFolderPath(wchar_t* path, int capacity, bool vendorOnly);

// Adds who may change Program Files itself (its owner and every SID its DACL lets change
// it): they could change anything in it already. False, the last error saying why, when
// that cannot be read.
bool ProgramFilesChangers(TrustedSids* trusted);

// Opens the product folder as a held folder, making each missing level when create is set.
// Each level (the vendor's, the product's) must be a plain folder, no link or other reparse
// point, owned and changeable only by SYSTEM, administrators, TrustedInstaller and whoever
// may change Program Files itself; each stays held (no deletion shared) while the next is
// opened. Returns false, nothing held and the last error saying why: ERROR_INVALID_OWNER
// for a level others may change, ERROR_CANT_ACCESS_FILE for a link, ERROR_FILE_NOT_FOUND
// when it is missing without create.
bool OpenProductFolder(HeldFolder* folder, bool create);
