/*
 * Reads a regular file in chunks into a string, checking its kind on the open descriptor and its
 * size as bytes arrive. Every return after a successful open closes the descriptor first.
 */
#include "platform/core/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace rl {

bool ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    // Opened without blocking, so a FIFO with no writer cannot stall us before the check.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Asking the descriptor rather than the path ensures that the file checked is the file read,
    // even if the path is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ::close(fd);
        return false;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Tested before appending, so text never exceeds the bound. With maxBytes 10000, chunks of
        // 8192 and 1808 pass, and one more byte fails.
        if (text.size() + std::size_t(n) > maxBytes) {
            error = "it is larger than " + std::to_string(maxBytes) + " bytes";
            text.clear();
            ::close(fd);
            return false;
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return true;
}

}  // namespace rl
