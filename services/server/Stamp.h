#pragma once
// Writes the sender's bound user id into the "AuthValues" of a JSON record (a player snapshot, a
// chat message), so a client cannot show itself as someone else. Text that is not a JSON object
// with that key is left as it is: readers then see no identity at all.
#include <string>

namespace rl::server {

// The text with AuthValues set to userId; unchanged when it already holds it or has no such key.
std::string StampAuthValues(const std::string& text, const std::string& userId);

}  // namespace rl::server
