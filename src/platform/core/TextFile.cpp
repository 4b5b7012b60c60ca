#include "platform/core/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
    // Straight into a buffer of the file's size: one read for a content file, not one per 8 KB
    // with the text copied as it grows. One byte more, so a file that grew meanwhile is seen (and
    // read on, held to the bound all the same).
    const std::size_t expected = info.st_size > 0 ? std::size_t(info.st_size) : 0;
    const std::size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    out.resize(std::min(expected + 1, limit));
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) out.resize(std::min(out.size() * 2, limit));
        const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            out.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        filled += std::size_t(n);
        if (filled > maxBytes) {
            error = TooLarge(maxBytes);
            out.clear();
            ::close(fd);
            return false;
        }
    }
    out.resize(filled);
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
