#pragma once

// Whole files for the test host: reading one into memory, and writing by
// replacement. A file is written beside its target as "<path>.tmp" and then
// renamed over it, so a reader never sees half a file and a failed write
// leaves the old file as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vsthost {

// Writes "<path>.tmp" through `write` (given that name; false with a
// message when it fails), then renames it over `path`. On failure the
// temporary file is removed and `error` says why.
bool replaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporary, std::string& error)>& write,
                 std::string& error);

// The bytes as the file's whole content, by replacement.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The file's whole content; false for a file that cannot be read or is
// larger than 1 GiB.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace vsthost
