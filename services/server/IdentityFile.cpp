/*
 * Parses a text file of user ids and digests into a list, one binding per line, and stops with an
 * error at the first malformed one.
 */
#include "server/IdentityFile.h"

#include "files/RegularFile.h"

namespace rl::server {
namespace {

// Far more than the bindings any older server could hold (200,000 lines of about 100 bytes).
constexpr std::size_t kMaxBytes = 64u << 20;

}  // namespace

bool ReadIdentityFile(const std::string& path, BindingList& into, std::string& error) {
    std::string text, reason;
    bool missing = false;
    if (!rl::files::ReadRegularFile(path, kMaxBytes, text, reason, &missing)) {
        if (missing) return true;  // a first start
        error = "cannot read the identity file " + reason;
        return false;
    }
    std::size_t start = 0, lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        Digest digest{};
        // The first tab splits the line: for the user id "ann" it sits at 3 and the hex starts at
        // 4. At 0 the user id would be empty.
        if (tab == 0 || tab == std::string_view::npos || !DigestFromHex(line.substr(tab + 1), digest)) {
            error = "the identity file " + path + " has a line that is not a binding (line " + std::to_string(lineNumber) +
                    "); refusing to start rather than lose the bindings";
            return false;
        }
        // Bindings go in as they are parsed, so after a false return the list may already hold
        // those of earlier lines.
        into.emplace_back(std::string(line.substr(0, tab)), digest);
    }
    return true;
}

}  // namespace rl::server
