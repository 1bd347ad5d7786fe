#include "tools/vst-host/file_io.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vsthost {

bool replaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporary, std::string& error)>& write,
                 std::string& error) {
  const std::string temporary = path + ".tmp";
  if (!write(temporary, error)) {
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot replace " + path + ": " + ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  return replaceFile(
      path,
      [&bytes](const std::string& temporary, std::string& message) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) ||
            !out.flush()) {
          message = "cannot write " + temporary;
          return false;
        }
        return true;
      },
      error);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > (std::streamoff(1) << 30)) {
    error = path + ": unreadable or larger than 1 GiB";
    return false;
  }
  in.seekg(0);
  bytes.resize(size_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace vsthost
