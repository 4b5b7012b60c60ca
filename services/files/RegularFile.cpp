#include "files/RegularFile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace rl::files {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error,
                     bool* missing) {
    text.clear();
    if (missing) *missing = false;
    // Opened without blocking, so that a FIFO with no writer cannot stall us before the check.
    Closer file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        if (missing) *missing = errno == ENOENT;
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": " + KindOf(info.st_mode);
        return false;
    }
    const std::string tooLarge = path + ": it is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        error = tooLarge;
        return false;
    }
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            text.clear();
            return false;
        }
        if (n == 0) return true;
        // The file may grow while we read it.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = tooLarge;
            text.clear();
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool Replaceable(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) return true;
        error = path + ": " + KindOf(info.st_mode) + "; not replaced";
        return false;
    }
    if (errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

bool WriteRegularFile(const std::string& path, const std::string& text, std::string& error, mode_t mode) {
    std::string target = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        target = resolved;
    }
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = path + ": " + KindOf(info.st_mode) + "; not replaced";
            return false;
        }
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        error = path + ": " + std::strerror(errno);
        return false;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    // A name of our own beside the target: nothing already there is opened or followed.
    std::string temp = target + ".XXXXXX";
    Closer out{::mkostemp(temp.data(), O_CLOEXEC)};
    if (out.fd < 0) {
        error = path + ": cannot create a file beside it: " + std::strerror(errno);
        return false;
    }
    const bool written = ::fchmod(out.fd, mode) == 0 && WriteAll(out.fd, text) && ::fsync(out.fd) == 0;
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (!written || closed != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace rl::files
