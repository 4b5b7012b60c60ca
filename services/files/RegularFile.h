#pragma once
// Reading and writing a file whose name came from outside. Only regular files are read, whole and
// up to a bound, so a folder, a device (/dev/zero), a FIFO or a huge file can neither abort, hang
// nor exhaust the program. Only regular files are replaced (or new ones made), whole, through a
// temporary beside them, so a FIFO or device at that name is never swapped for a file of ours.
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace rl::files {

// True with the whole file in `text`; false with the reason in `error` ("<path>: it is a folder,
// not a file", "<path>: No such file or directory", ...) otherwise. `missing` tells whether the
// reason is that nothing is at the path.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error,
                     bool* missing = nullptr);

// Replaces the file at `path` with `text`, or creates it with `mode` (an existing file keeps its
// mode). A symbolic link is followed to the file it names. False with the reason in `error` when
// the path names anything but a regular file, or when any step of the write fails (a full disk).
// Whether WriteRegularFile may write at `path` (nothing there, or a regular file); the reason in
// `error` when not. For checking at start what is written later.
bool Replaceable(const std::string& path, std::string& error);

bool WriteRegularFile(const std::string& path, const std::string& text, std::string& error, mode_t mode = 0644);

}  // namespace rl::files
