#pragma once

// Runs our VST 2 test host (tools/vst-host) as a program over the built
// plug-in module, on an X server of its own when xvfb-run is there.

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ampora_test {

inline const std::string kModulePath = std::string(AMPORA_BINARY_DIR) + "/plugin/ampora.so";
inline const std::string kHostPath = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";

// The test host with its arguments, on an X server of its own when xvfb-run
// is there: windows of tests running beside it on the shared display could
// cover the editor's window while it is grabbed.
inline std::vector<std::string> testHost(std::vector<std::string> args) {
  args.insert(args.begin(), {kHostPath, kModulePath});
  if (::access("/usr/bin/xvfb-run", X_OK) == 0)
    args.insert(args.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp"});
  return args;
}

// Runs a program with arguments (no shell); its standard output and error
// come back in `output`. The exit status, or -1 when it did not exit.
inline int runProgram(const std::vector<std::string>& args, std::string& output) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ampora_test
