#include "platform/core/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rl {
namespace {

std::string TooLarge(std::size_t maxBytes) { return "it is larger than " + std::to_string(maxBytes) + " bytes"; }

// Appends the file to `out` (a string or a byte vector), never more than `maxBytes`.
template <class Buffer>
bool ReadBounded(const std::filesystem::path& file, std::size_t maxBytes, Buffer& out, std::string& error) {
    out.clear();
    // Opened without blocking, so a FIFO with no writer cannot stall us before the check.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ::close(fd);
        return false;
    }
    if (info.st_size > 0 && std::uintmax_t(info.st_size) > maxBytes) {
        error = TooLarge(maxBytes);
        ::close(fd);
        return false;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            out.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the bound all the same.
        if (out.size() + std::size_t(n) > maxBytes) {
            error = TooLarge(maxBytes);
            out.clear();
            ::close(fd);
            return false;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error) {
    return ReadBounded(file, maxBytes, text, error);
}

bool ReadBinaryFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                    std::string& error) {
    return ReadBounded(file, maxBytes, bytes, error);
}

}  // namespace rl
