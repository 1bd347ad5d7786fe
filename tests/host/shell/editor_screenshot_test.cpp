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

#include "ampora_instrument_fixture.h"
#include "plugin_test_environment.h"
#include "platform/stream.h"
#include "tools/diguitar/plucked_string.h"
#include "tools/vst-host/editor_window.h"
#include "tools/vst-host/file_io.h"
#include "tools/vst-host/wav_file.h"
#include "test_host_process.h"

namespace {

using ampora_test::kHostPath;
using ampora_test::kModulePath;
using ampora_test::PluginTestEnvironment;
using ampora_test::runProgram;
using ampora_test::ScopedEnvironment;
using ampora_test::testHost;

// The screenshot shows the main window: the title bar and the rack frame
// in the theme's panel colour, the title bar's orange switches ("Gate",
// "Limit", the chosen input channel), and many colours over the whole
// window (text, meshes and meters).
uint32_t pixelOf(const vsthost::RgbImage& image, int x, int y) {
  const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3u];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

constexpr uint32_t kPanelColour = 0x2A2A2Au;
constexpr uint32_t kBrowserGround = 0x1F1F1Fu;
constexpr uint32_t kOrange = 0xE9A602u;
constexpr uint32_t kMeterColour = 0xDADADAu;

// Pixels of one colour in the rectangle [x0, x1) x [y0, y1).
int countColour(const vsthost::RgbImage& image, uint32_t colour, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += pixelOf(image, x, y) == colour ? 1 : 0;
  return count;
}

void expectPaintedEditor(const std::string& png, vsthost::RgbImage& image) {
  std::string error;
  ASSERT_TRUE(vsthost::readPng(png, image, error)) << error;
  ASSERT_EQ(image.width, 1110);
  ASSERT_EQ(image.height, 780);
  auto pixel = [&image](int x, int y) { return pixelOf(image, x, y); };
  EXPECT_EQ(pixel(300, 5), kPanelColour) << "the title bar";
  EXPECT_EQ(pixel(400, 75), kPanelColour) << "the rack header";
  EXPECT_NE(pixel(700, 400), kPanelColour) << "the rack view (its darker ground or a panel) over the rack frame";
  EXPECT_EQ(pixel(100, 400), kBrowserGround) << "the browser frame in the browser column";
  EXPECT_GT(countColour(image, kOrange, 0, 0, 1110, 40), 200) << "the title bar's switches";
  std::set<uint32_t> colours;
  for (int y = 0; y < image.height; y += 3)
    for (int x = 0; x < image.width; x += 3) colours.insert(pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
}

void expectPaintedEditor(const std::string& png) {
  vsthost::RgbImage image;
  expectPaintedEditor(png, image);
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
  EXPECT_NE(output.find("editor: reported 1110x780, window 1110x780, 1 child window(s), 1 size request(s)"),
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

// A parameter change the test host cannot make is refused before anything
// loads.
TEST(EditorScreenshot, TheTestHostRefusesBadEditorParameters) {
  for (const char* bad : {"", "5", "5=0.5", "=0.5@1", "-1=0.5@1", "1.5=0.5@1", "5=1.5@1", "5=-0.1@1", "5=0.5@-1",
                          "5=0.5@x", "x=0.5@1", "5=nan@1", "5=0.5@1e9"}) {
    std::string output;
    const int status = runProgram({kHostPath, kModulePath, "--editor", "--editor-parameter", std::string(bad)}, output);
    EXPECT_NE(status, 0) << bad;
    EXPECT_NE(output.find("--editor-parameter: bad value"), std::string::npos) << bad << "\n" << output;
  }
}

// The M1 rack with the DI take playing while the editor is open; after one
// second the host sets the master volume to a quarter. The plug-in's
// editor lines name what it published and the title bar's panel, and the
// screenshot shows lit input and output meters and the master volume's
// pointer at a quarter of its travel.
TEST(EditorScreenshot, TheTitleBarStripShowsLiveMetersAndHostAutomation) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) GTEST_SKIP() << "needs an X server (DISPLAY)";

  // The master volume's host number, as the instrument gives it.
  int32_t masterVolume = -1;
  const std::string chunkPath = std::string(AMPORA_BINARY_DIR) + "/content/m1-rack.chunk";
  {
    ampora_test::InstrumentRig rig;
    rig.start(88200);
    std::vector<uint8_t> chunk;
    std::string error;
    ASSERT_TRUE(vsthost::readWholeFile(chunkPath, chunk, error)) << error;
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    ASSERT_TRUE(rig.instrument->setChunk(stream, false, chunk.size()));
    masterVolume = rig.rack().headerComponent()->audio()->findParameter("MV")->automationIndex();
  }
  ASSERT_GE(masterVolume, 0);

  PluginTestEnvironment environment;
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const std::string png = (environment.root() / "editor.png").string();
  const std::string take = (environment.root() / "take.wav").string();
  {
    VL::TOOLS::DiGuitarSettings settings;
    settings.sampleRate = 88200.0;
    settings.seconds = 8.0;
    // A hot pickup, so that the quarter master volume still shows.
    settings.peak = 0.9;
    vsthost::WavAudio audio;
    audio.sampleRate = 88200;
    audio.channels.assign(2, VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings));
    std::string error;
    ASSERT_TRUE(vsthost::writeWavFile(take, audio, error)) << error;
  }

  std::string output;
  if (const char* keep = std::getenv("AMPORA_KEEP_SCREENSHOT")) std::filesystem::remove(keep);
  const int status =
      runProgram(testHost({"--in", take, "--set-chunk", chunkPath, "--editor", "--editor-seconds", "4",
                           "--editor-parameter", std::to_string(masterVolume) + "=0.25@1", "--screenshot", png}),
                 output);
  ASSERT_EQ(status, 0) << output;
  for (const char* text :
       {"ORA.Editor: view: properties", "qRack ", "qRackHeader ", "qBrowserModel ", "qTitleBar ", "editor ",
        "viewScaleFactor", "ComponentColorSchemes", "LogoColorSchemes", "BrowserStyle", "ComponentLogos", "Dimensions",
        "DragHelper", "Fonts", "ORA.Editor: panel: Rack, TitleBar, 8 parameters",
        "ORA.Editor: panel: VE Dor, AC30, 15 parameters",
        "ORA.Editor: panel: Rurudoz Azaruzu Rur, RurudozAzaruzuRur, 7 parameters"})
    EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;

  if (const char* keep = std::getenv("AMPORA_KEEP_SCREENSHOT")) {
    std::filesystem::copy_file(png, keep);
    std::filesystem::remove(std::string(keep) + ".wav");
    std::filesystem::copy_file(take, std::string(keep) + ".wav");
  }
  vsthost::RgbImage image;
  expectPaintedEditor(png, image);
  if (HasFatalFailure()) return;
  // The input and output meters (80 wide, 5 right of their labels, the
  // output widget at 1110 - 370 + 22 + 5) are lit from their left (the
  // screenshot falls into the take's riff, four seconds in).
  const int inputX = 342 + 18 + 1 + 22 + 1 + 18 + 5 + 40 + 5;
  const int outputX = 1110 - 370 + 22 + 5;
  EXPECT_GT(countColour(image, kMeterColour, inputX, 10, inputX + 80, 26), 40);
  EXPECT_GT(countColour(image, kMeterColour, outputX, 10, outputX + 80, 26), 0);
  // The master volume's pointer under the output meters stands at a quarter
  // of its travel.
  double sum = 0;
  int count = 0;
  for (int y = 26; y < 36; ++y)
    for (int x = outputX - 5; x < outputX + 85; ++x)
      if (pixelOf(image, x, y) != kPanelColour) {
        sum += x;
        ++count;
      }
  ASSERT_GT(count, 0);
  EXPECT_NEAR(sum / count, outputX + 0.25 * 75, 3.0);
}

}  // namespace
