/*
 * Sends each log line to the active capture, to stderr and to the log file, as the settings allow.
 * Info and Error both go through Log::Write, which gives the capture the raw text and the other
 * two the printable, shortened form. All of this shares one LogState, where LogCapture objects put
 * themselves in and out. Lines reach a file only after SetFile has opened one.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <unistd.h>

#include "platform/core/PrintableText.h"

namespace rl {
namespace {

struct LogState {
    std::ofstream file;
    std::string path;
    std::size_t fileBytes = 0;
    std::size_t fileLimit = Log::kDefaultFileLimit;
    bool quiet = false;
    bool verbose = false;
    // The innermost living capture, not owned; null when none is active.
    LogCapture* capture = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

// "2026-12-25T00:10:23.456Z"
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // n excludes the terminating null, so the milliseconds are written over it and continue the
    // same string.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(millis));
    return text;
}

void OpenFile(LogState& s) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(s.path, ec);
    // A file left by earlier runs counts toward the limit, and one that does not exist yet counts
    // as 0.
    s.fileBytes = ec ? 0 : std::size_t(size);
    s.file.open(s.path, std::ios::app);
}

// The current file becomes "<name>.old" and a new one starts.
void Rotate(LogState& s) {
    s.file.close();
    std::error_code ec;
    std::filesystem::rename(s.path, s.path + ".old", ec);
    if (ec) std::filesystem::remove(s.path, ec);  // never let the file grow without bound
    OpenFile(s);
}

void WriteFileLine(LogState& s, const std::string& line) {
    if (!s.file.is_open()) return;
    // An empty file is never rotated, so a line longer than the whole limit is still written. With
    // a limit of 100 and 80 bytes in the file, a 20-byte line fits and a 21-byte one rotates
    // first.
    if (s.fileBytes > 0 && s.fileBytes + line.size() > s.fileLimit) Rotate(s);
    // Rotate may fail to reopen the file; this line and later ones are then dropped until SetFile
    // opens one again.
    if (!s.file.is_open()) return;
    s.file << line;
    s.file.flush();
    s.fileBytes += line.size();
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = state();
    if (s.capture) s.capture->lines_.push_back({level, std::string(line)});
    const std::string text = Printable(line, kMaxLineBytes);
    // While a test captures the log, the captured lines stay off the terminal.
    const bool toTerminal = !s.quiet && !s.capture && (level == LogLevel::Error || s.verbose);
    if (toTerminal) std::cerr << (level == LogLevel::Error ? "error: " : "") << text << '\n';
    WriteFileLine(s, UtcNow() + (level == LogLevel::Error ? " [error] " : " [info] ") + text + '\n');
}

void Log::SetFile(const std::string& path) {
    LogState& s = state();
    if (s.file.is_open()) s.file.close();
    s.path = path;
    s.fileBytes = 0;
    if (path.empty()) return;
    OpenFile(s);
    // The header line takes the normal path, so it can itself trigger a rotation when the existing
    // file is nearly full.
    WriteFileLine(s, UtcNow() + " ==== revline run started, process " + std::to_string(::getpid()) + " ====\n");
}

void Log::SetFileLimit(std::size_t bytes) { state().fileLimit = bytes; }

void Log::SetQuiet(bool quiet) { state().quiet = quiet; }

void Log::SetVerbose(bool verbose) { state().verbose = verbose; }

// Captures nest: the newest gets the lines and its end restores the one before, so they must be
// destroyed in reverse order of creation.
LogCapture::LogCapture() : previous_(state().capture) { state().capture = this; }
LogCapture::~LogCapture() { state().capture = previous_; }

int LogCapture::errorCount() const {
    int n = 0;
    for (const Line& l : lines_) n += l.level == LogLevel::Error ? 1 : 0;
    return n;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const Line& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace rl
