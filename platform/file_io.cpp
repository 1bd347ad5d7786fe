#include "platform/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace VL::GP {

namespace fs = std::filesystem;

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, mode_t permissions, std::string* error) {
  const auto fail = [error](const char* step, int code) {
    if (error) *error = std::string(step) + ": " + std::strerror(code);
    return false;
  };
  // A name no other writer uses: this process's id and a counter (another
  // process, or a forked child, has another id); O_EXCL settles the rest.
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail("cannot create the temporary file", errno);

  const char* failedStep = nullptr;
  int code = 0;
  if (!writeAll(fd, bytes.data(), bytes.size()))
    failedStep = "cannot write the temporary file";
  else if (::fsync(fd) != 0)
    failedStep = "cannot flush the temporary file";
  if (failedStep) code = errno;
  if (::close(fd) != 0 && !failedStep) {
    failedStep = "cannot close the temporary file";
    code = errno;
  }
  if (!failedStep && ::rename(temporary.c_str(), path.c_str()) != 0) {
    failedStep = "cannot rename the temporary file over the file";
    code = errno;
  }
  if (failedStep) {
    ::unlink(temporary.c_str());
    return fail(failedStep, code);
  }
  // Make the rename itself durable.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::optional<std::string> readFileText(const fs::path& path, std::size_t limit) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  bool ok = true;
  while (text.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<fs::path> setDamagedFileAside(const fs::path& path, std::string* error) {
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string target = path.string() + ".damaged-" + stamp;
    if (attempt > 0) target += "-" + std::to_string(attempt);
    // RENAME_NOREPLACE: a file kept aside earlier is never lost, not even to
    // another process choosing the same name at the same moment.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return fs::path(target);
    if (errno == EEXIST) continue;
    if (errno == EINVAL) {
      // A file system without the flag: check, then rename.
      std::error_code ec;
      if (fs::exists(target, ec)) continue;
      if (::rename(path.c_str(), target.c_str()) == 0) return fs::path(target);
    }
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  if (error) *error = "every name for the kept copy is taken";
  return std::nullopt;
}

}  // namespace VL::GP
