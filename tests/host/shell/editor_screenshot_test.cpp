// The built plug-in module's editor in our VST 2 test host: the host loads
// ampora.so through VSTPluginMain, opens the editor in an X11 window of its
// own, drives it with editor-idle calls and saves a screenshot, which must
// show the editor's user interface rather than an empty window. Needs an X
// server (Xvfb in CI); skips without one.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "plugin_test_environment.h"
#include "tools/vst-host/editor_window.h"

namespace {

using ampora_test::PluginTestEnvironment;
using ampora_test::ScopedEnvironment;

const std::string kModulePath = std::string(AMPORA_BINARY_DIR) + "/plugin/ampora.so";
const std::string kHostPath = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";

// The test host with its arguments, on an X server of its own when xvfb-run
// is there: windows of tests running beside it on the shared display could
// cover the editor's window while it is grabbed.
std::vector<std::string> testHost(std::vector<std::string> args) {
  args.insert(args.begin(), {kHostPath, kModulePath});
  if (::access("/usr/bin/xvfb-run", X_OK) == 0)
    args.insert(args.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp"});
  return args;
}

// Runs a program with arguments (no shell); its standard output and error
// come back in `output`. The exit status, or -1 when it did not exit.
int runProgram(const std::vector<std::string>& args, std::string& output) {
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

// The screenshot shows the editor's user interface: the header bar's colour
// at the top, and many colours over the whole window (the background's
// gradient and the product name).
void expectPaintedEditor(const std::string& png) {
  vsthost::RgbImage image;
  std::string error;
  ASSERT_TRUE(vsthost::readPng(png, image, error)) << error;
  ASSERT_EQ(image.width, 1000);
  ASSERT_EQ(image.height, 700);
  auto pixel = [&image](int x, int y) {
    const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3u];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
  };
  EXPECT_EQ(pixel(10, 10), 0xC8A24Au);
  std::set<uint32_t> colours;
  for (int y = 0; y < image.height; y += 3)
    for (int x = 0; x < image.width; x += 3) colours.insert(pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
}

TEST(EditorScreenshot, TheTestHostShowsTheEditorInAWindowOfItsOwn) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) GTEST_SKIP() << "needs an X server (DISPLAY)";

  PluginTestEnvironment environment;
  // The plug-in's Qt draws on the X server, as in a host.
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const std::string png = (environment.root() / "editor.png").string();

  std::string output;
  const int status = runProgram(testHost({"--editor", "--editor-seconds", "3", "--screenshot", png}), output);
  ASSERT_EQ(status, 0) << output;
  // The editor's window was the one child of the host's window, and the
  // host was asked to size its window to the editor.
  EXPECT_NE(output.find("editor: reported 1000x700, window 1000x700, 1 child window(s), 1 size request(s)"),
            std::string::npos)
      << output;
  expectPaintedEditor(png);
}

// A host that sends neither effIdle nor effEditIdle and runs no GLib loop:
// Qt is pumped from the host's other calls, so the editor still paints (at
// most one pass per 40 ms: the editor stays open longer, for slow builds).
TEST(EditorScreenshot, AHostThatSendsNoIdleCallsStillGetsAPaintedEditor) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) GTEST_SKIP() << "needs an X server (DISPLAY)";

  PluginTestEnvironment environment;
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const std::string png = (environment.root() / "editor.png").string();

  std::string output;
  const int status = runProgram(
      testHost({"--no-idle", "--seconds", "0.5", "--editor", "--editor-seconds", "5", "--screenshot", png}), output);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find(", 0 idle calls\n"), std::string::npos) << output;
  EXPECT_NE(output.find("size request(s), 0 idle calls, "), std::string::npos) << output;
  // The plug-in asked for idle calls once; this host refused.
  EXPECT_NE(output.find("audioMasterNeedIdle"), std::string::npos) << output;
  expectPaintedEditor(png);
}

}  // namespace
