/*
 * Reads the install's token from its file, or generates a new one and writes it when the file
 * yields no well-formed token. LoadOrCreate drives both paths: ReadToken turns a failed read and
 * malformed text alike into an empty optional, which leads to Generate and then WriteAtomically. A
 * new token is returned only after its write succeeded, so a caller doesn't get one that the next
 * start could not find.
 */
#include "platform/net/IdentityToken.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/core/DataFolder.h"
#include "platform/core/TextFile.h"

namespace rl {
namespace {

std::string Reason() { return std::strerror(errno); }

// Written like the saves: a temporary file, flushed, renamed over the old one, the folder
// flushed; readers never see half a token. The file is private to the user.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    const std::filesystem::path temporary = file.string() + ".saving";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temporary.string() + ": " + Reason();
        return false;
    }
    std::size_t written = 0;
    bool ok = true;
    // A write may take only part of the text, so each pass continues at `written`; a call
    // interrupted by a signal is simply repeated.
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += std::size_t(n);
    }
    // Flushed before the rename, so the final name does not come to point at contents that have
    // not reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Built before the close below, which could overwrite errno.
    if (!ok) error = "cannot write " + temporary.string() + ": " + Reason();
    ::close(fd);
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + temporary.string() + ": " + Reason();
        ok = false;
    }
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // Best effort: the new file is already in place, so a failure here does not change the result.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> ReadToken(const std::filesystem::path& file) {
    std::string text, error;
    // 64 digits plus room for a "\r\n" ending: 66 bytes.
    if (!ReadTextFile(file, IdentityToken::kHexLength + 2, text, error)) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!IdentityToken::IsWellFormed(text)) return std::nullopt;
    return text;
}

}  // namespace

bool IdentityToken::IsWellFormed(std::string_view token) {
    return token.size() == kHexLength &&
           std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string IdentityToken::Generate() {
    std::random_device device;  // the kernel's generator on Linux
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(kHexLength);
    while (token.size() < kHexLength) {
        const unsigned bits = device();
        // Takes eight digits from a draw, lowest four bits first: 0x1f becomes "f1000000", and
        // eight draws fill the token.
        for (int i = 0; i < 8 && token.size() < kHexLength; ++i) token += kHex[(bits >> (4 * i)) & 15u];
    }
    return token;
}

std::optional<std::string> IdentityToken::LoadOrCreate(const std::filesystem::path& folder, std::string& error) {
    const std::filesystem::path file = folder / kFileName;
    if (auto token = ReadToken(file)) return token;
    // A missing or damaged token is replaced; the server then sees a new install.
    std::error_code ec;
    // The error code goes unread: if the folder is still absent, creating the temporary file fails
    // and supplies the reason.
    std::filesystem::create_directories(folder, ec);
    std::string token = Generate();
    if (!WriteAtomically(file, token + "\n", error)) return std::nullopt;
    return token;
}

std::optional<std::string> IdentityToken::LoadOrCreate(std::string& error) { return LoadOrCreate(DataFolder(), error); }

}  // namespace rl
