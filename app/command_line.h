// The setup's command line: the switches administrators and deployment tools pass, in the
// convention of the Windows installers they know (/S, /D=, /LOG=, /?), and the words other
// installers use for the same (/VERYSILENT, /DIR=, ...).
#pragma once

#include <windows.h>

#include "deploy/payload.h"

constexpr int kLogPathText = MAX_PATH;

struct CommandLine {
    int given;                   // the line holds anything but blanks
    int silent;                  // /S: no window, nothing waits for a person
    int help;                    // /? or /HELP
    int uninstall;               // /U: remove what the installs recorded
    int bad;                     // an unknown switch, a value missing, a folder unusable as given
    int logInTemp;               // /LOG alone: a log in the TEMP folder, named for the setup
    int boxes;                   // set at start, not parsed: a person can see message boxes
    wchar_t folder[kTargetText];    // /D=: the folder, ending with a backslash; empty when not given
    wchar_t logPath[kLogPathText];  // /LOG=: the file the run is appended to; empty when not given
};

// Parses the arguments (the command line after the program's name). Switches are
// case-insensitive; /D= is the last one and takes the rest of the line, spaces included,
// quotes optional, and must name a full path (a drive or a UNC share). Fills out.
void ParseCommandLine(const wchar_t* arguments, CommandLine* out);

// The usage text shown for /? and for a bad command line.
extern const wchar_t kUsageText[];
