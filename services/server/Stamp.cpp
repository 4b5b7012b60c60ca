/*
 * Replaces the identity a client claims in a JSON text with its bound id, and rewrites the text
 * only when they differ.
 */
#include "server/Stamp.h"

#include <nlohmann/json.hpp>

namespace rl::server {

std::string StampAuthValues(const std::string& text, const std::string& userId) {
    // Cheap test first: most messages are honest and need no parse-and-rewrite.
    if (text.find("AuthValues") == std::string::npos) return text;
    // The false turns exceptions off; bad input gives a discarded value.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return text;
    auto it = j.find("AuthValues");
    if (it == j.end()) return text;
    if (it->is_string() && it->get_ref<const std::string&>() == userId) return text;
    *it = userId;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace rl::server
