#pragma once

// Whole-file reading and writing on the file system.
//
// Every file the library saves (settings, XML documents) is written by
// replacement: the bytes go to a temporary file beside the target, which is
// flushed to the disk and renamed over the target, and the folder is synced
// so that the rename survives a crash. A reader never sees half a file, and a
// failed save leaves the old file as it was.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace VL::GP {

// Writes all `size` bytes to the descriptor, resuming after interruptions;
// false when the system refuses. Async-signal-safe.
bool writeAll(int fd, const void* data, std::size_t size);

// Replaces the content of `path` with `bytes` as described above. A new
// file gets `permissions` less the process's umask. On failure the temporary
// file is removed, the old file stays, and `error` (when given) says which
// step failed and why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t permissions = 0666,
                         std::string* error = nullptr);

// The file's bytes, at most `limit` of them (kernel files report no size, so
// the file is read to its end or the limit); nothing when it cannot be
// opened or read.
std::optional<std::string> readFileText(const std::filesystem::path& path, std::size_t limit);

// Moves a file that could not be read aside, so that the next save does not
// overwrite what it held: it is renamed to "<name>.damaged-<local time
// YYYYmmdd-HHMMSS>" in its folder ("-1", "-2", ... appended while that name
// is taken; an existing file is never replaced). The new path, or nothing
// when the file cannot be renamed (`error`, when given, says why).
std::optional<std::filesystem::path> setDamagedFileAside(const std::filesystem::path& path,
                                                         std::string* error = nullptr);

}  // namespace VL::GP
