#pragma once
// Diagnostic log at two levels. Every line goes, once a data folder is known, to "revline.log"
// in it; the terminal (stderr) gets the errors, and the information lines only when asked for
// (SetVerbose: `--verbose`). Nothing in the game reads the log; tests may capture it.
//
// Every line is made printable and bounded before it leaves the process (Printable), since
// lines often quote what a damaged file or a script holds. In the file each line carries its
// UTC time, each run starts with one header line, and the file is kept to a bounded size: when
// it would grow past the limit it becomes "<name>.old" (replacing the previous one) and a new
// file starts.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class LogLevel { Info, Error };

class Log {
public:
    static void Info(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Opens (appending) the log file and writes the run's header line; an empty path closes it.
    static void SetFile(const std::string& path);
    // The size a log file may reach before it is rotated (default kDefaultFileLimit).
    static void SetFileLimit(std::size_t bytes);
    static constexpr std::size_t kDefaultFileLimit = 1 << 20;
    // The longest line written, in bytes, before it is cut.
    static constexpr std::size_t kMaxLineBytes = 2000;
    // Silences stderr (the file and captures still receive lines).
    static void SetQuiet(bool quiet);
    // Information lines on stderr too, not only in the file (off by default).
    static void SetVerbose(bool verbose);
};

// Collects every line written while it lives; used by tests to check what was reported.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    int errorCount() const;
    // True when some captured line contains the fragment.
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<Line> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace rl
