// The plug-in's own folder for machines without an image editor yet: under the machine's
// native Program Files (never Program Files (x86), also from the 32-bit setup), so that both
// builds go in on 64-bit Windows and any editor installed later can be pointed at it.
#pragma once

// The folder (ending with a backslash): native Program Files and the OWN_PLUGIN_FOLDER
// build setting below it. From the machine's registry, never from the environment, which the
// user who starts the setup may have changed. Returns false when it cannot be found or
// does not fit.
bool OwnPluginFolder(wchar_t* folder, int capacity);
