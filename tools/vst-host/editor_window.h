#pragma once

// The test host's editor mode: opens a plug-in's editor in an X11 window of
// the host's own, drives it with editor-idle calls as a host's user-interface
// thread would (or, playing a host that sends none, with other calls), follows the plug-in's sizeWindow requests,
// optionally saves a screenshot of the window as a PNG file, and closes the editor again.
//
// Needs an X server (DISPLAY); under CI that is Xvfb.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vsthost {

class Instance;

// The open editor window as a script sees it.
struct EditorWindowAccess {
  // The window's screen origin and size.
  std::function<void(int& x, int& y, int& width, int& height)> geometry;
  // Saves the window as a PNG file; false with a reason.
  std::function<bool(const std::string& path, std::string& error)> screenshot;
};

struct EditorRunOptions {
  // How long the editor stays open, in seconds.
  double seconds = 1.0;
  // Pause between two editor-idle calls, in milliseconds.
  int idleIntervalMs = 20;
  // False plays a host that sends no idle calls: each pause ends with a
  // program-name query (a host refreshing its display) instead.
  bool sendIdle = true;
  // Where to save the screenshot (PNG); empty for none.
  std::string screenshot;
  // Called before every idle call with the seconds the editor has been
  // open, so the host keeps processing while the editor is open (none:
  // nothing is processed).
  std::function<void(double)> whileOpen;
  // Called after every idle call while it answers true (the editor
  // script): the editor then stays open until it answers false, at most
  // kMaxScriptSeconds, and `seconds` does not apply. A false answer with
  // `error` set fails the run.
  std::function<bool(double, const EditorWindowAccess&, std::string& error)> script;
};

constexpr double kMaxScriptSeconds = 600.0;

struct EditorRunResult {
  // The rectangle the plug-in reported before opening (0 x 0 for none).
  int32_t reportedWidth = 0;
  int32_t reportedHeight = 0;
  // The host window's size when the screenshot was taken.
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  // The X11 id of the host's window.
  uint32_t window = 0;
  // Child windows the plug-in put into the host's window.
  int childWindows = 0;
  // sizeWindow requests the host followed.
  int sizeRequests = 0;
  // Editor-idle calls sent.
  int idleCalls = 0;
  // Other calls sent in their place (no idle calls).
  int otherCalls = 0;
};

// Runs the editor of an opened instance. False with a reason when there is
// no X server, the plug-in has no editor or refuses to open it, or the
// screenshot cannot be written. The editor is closed again before the
// answer, whatever happened after it opened.
bool runEditor(Instance& instance, const EditorRunOptions& options, EditorRunResult& result, std::string& error);

// An image of 8-bit RGB pixels, rows top to bottom.
struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3 bytes
};

// Writes the image as a PNG file (through a temporary file renamed into
// place); false with a reason on failure.
bool writePng(const std::string& path, const RgbImage& image, std::string& error);
// Reads an 8-bit RGB or RGBA PNG file (alpha dropped); false with a reason
// for anything else, including images larger than 16384 x 16384.
bool readPng(const std::string& path, RgbImage& image, std::string& error);

}  // namespace vsthost
