// Work cut into parts, run on short-lived helper threads beside the caller's:
// for a large fill or copy whose time is mostly the kernel's zeroing of
// fresh pages, which then goes on on several cores at once.
#pragma once

namespace lpstage {

// Runs part(context, k) for k = 0..count-1 and returns when all are done.
// Parts 1.. go to helpers on small stacks (the C library keeps the stacks of
// ended threads for later ones, and 8 MiB each would stay taken from the
// address space the rest of the reading may need); part 0, and any part no
// helper could be started for, run on the caller's thread.
void run_in_parts(unsigned count, void (*part)(void* context, unsigned k), void* context);

}  // namespace lpstage
