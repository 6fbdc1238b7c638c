// One install or removal at a time on the machine: a mutex in a private namespace whose
// boundary is the Administrators group, which no program without administrator rights can
// create, take or hold, and which every session sees alike.
#pragma once

// Takes the guard for the rest of the run. Returns false when another copy of the setup
// holds it. Where the guard cannot be made at all (no administrator rights), the run goes on
// without it: nobody else could hold it either.
bool TakeInstallGuard();

// Lets the guard go (at exit).
void ReleaseInstallGuard();
