// A shared object built like the plug-in: the platform library linked in,
// only one entry point exported. Tests load it (by a relative path, as some
// hosts do) and ask it where its module file is.

#include <cstring>
#include <string>

#include "platform/system_info.h"

extern "C" __attribute__((visibility("default"))) int amporaProbeModuleFilePath(char* buffer, int capacity) {
  const std::string path = VL::GP::moduleFilePath().string();
  if (!buffer || capacity <= 0 || path.size() >= static_cast<std::size_t>(capacity)) return -1;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}
