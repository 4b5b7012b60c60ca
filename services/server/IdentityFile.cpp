#include "server/IdentityFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rl::server {
namespace {

// Far more than the bindings any older server could hold (200,000 lines of 100 bytes).
constexpr off_t kMaxBytes = 64LL << 20;

bool ReadAll(const std::string& path, std::string& text, std::string& error) {
    // O_NONBLOCK: a FIFO must not hang the start; it is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the identity file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxBytes;
    if (!ok) error = "the identity file " + path + " is not a regular file of at most 64 MB";
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || static_cast<off_t>(text.size()) + n > kMaxBytes) {
            error = "cannot read the identity file " + path;
            ok = false;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool ReadIdentityFile(const std::string& path, BindingList& into, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return true;
    std::string text;
    if (!ReadAll(path, text, error)) return false;
    std::size_t start = 0, lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        Digest digest{};
        if (tab == 0 || tab == std::string_view::npos || !DigestFromHex(line.substr(tab + 1), digest)) {
            error = "the identity file " + path + " has a line that is not a binding (line " + std::to_string(lineNumber) +
                    "); refusing to start rather than lose the bindings";
            return false;
        }
        into.emplace_back(std::string(line.substr(0, tab)), digest);
    }
    return true;
}

}  // namespace rl::server
