// Staging one MPS file wherever it is: a private root of its own in the
// temporary folder, whose tmp/in.mps is a link to the file, and the result
// moved from its tmp/default.mat to where the caller wants it.
#pragma once

#include <string>

namespace standalone {

// Makes a fresh root (at most 100 characters) with root/tmp/in.mps linked to
// the absolute path of mps. Empty, with the reason in why, when that fails.
std::string make_private_root(const std::string& mps, std::string& why);

// Puts root/tmp/default.mat at target: a rename on the same file system, else
// a copy into a temporary file beside target, renamed over it once complete,
// so target is either the old file or the whole new one. A target that is
// replaced keeps its permission bits. False, with the reason in why, when
// that fails.
bool move_result(const std::string& root, const std::string& target, std::string& why);

// Removes the root and everything in it; the linked file itself stays.
void remove_private_root(const std::string& root);

}  // namespace standalone
