#pragma once
// The identity file older servers kept (one "user id<TAB>digest in hex" per line). The database
// holds the bindings now; the file is read once to carry them over and is no longer written.
#include <string>
#include <utility>
#include <vector>

#include "server/Crypto.h"

namespace rl::server {

using BindingList = std::vector<std::pair<std::string, Digest>>;

// False and a reason for a file that is there but cannot be read, is not a regular file, is
// larger than any real one, or has a line that is not a binding: such a file is refused, never
// taken as "no bindings". A file that does not exist reads as empty.
bool ReadIdentityFile(const std::string& path, BindingList& into, std::string& error);

}  // namespace rl::server
