#pragma once

// The standalone application: the product as a program of its own. It owns
// the product's application object (through the application module), the
// standalone audio host with its drivers (JACK first, ALSA second) and the
// instrument behind the host, and shows the product's editor in a top-level
// window of its own (not embedded in anybody's window).
//
// When it makes its editor it sets up logging: the message format, and
// with "AQ6_ENABLE_FILE_LOGGING" and "AQ6_LOG_FILE_LOCATION" set the log
// files in that folder (the plug-in never logs to files).
//
// Start-up picks the device named on the command line, else the stored
// one, else (nothing stored) the first JACK device, else the first ALSA
// card, and says on standard error which one plays, or clearly that there
// is none: the program then runs without audio (and the editor's audio
// status says so) and looks for that device (or, with nothing named or
// stored, for any) once a second, and plays on it when it comes. A device
// that goes away while it plays leaves the program running without one,
// looking for it again.
//
// Everything here runs on the program's main thread, which is the Qt and
// user-interface thread; the audio runs on the device's thread.

#include <memory>
#include <string>
#include <vector>

#include "host/standalone/standalone_options.h"
#include "ui/objects/shell/logging.h"

class QWindow;

namespace VL::AB {
class AudioDriver;
class Editor;
class StandaloneAudioHost;
}  // namespace VL::AB

namespace VL::ORA::APP {
class AmporaAppModule;
}

namespace VL::ORA::STANDALONE {

class StandaloneApplication {
 public:
  // The registry sub-key below "Software\Velorine\" of the program's audio
  // routing, and the JACK client's and ALSA sequencer client's name.
  static constexpr const char* kRegistrySubKey = "Ampora 6\\Standalone";
  static constexpr const char* kClientName = "Ampora 6";

  explicit StandaloneApplication(StandaloneOptions options);
  // shutdown().
  ~StandaloneApplication();
  StandaloneApplication(const StandaloneApplication&) = delete;
  StandaloneApplication& operator=(const StandaloneApplication&) = delete;

  // The drivers of this system in their order of preference.
  static std::vector<std::unique_ptr<VL::AB::AudioDriver>> makeDrivers();

  // With a Qt application object in place: the services and the product's
  // application, the host with its instrument, the device, the editor
  // window (unless headless). False, with the reason on standard error,
  // when the product's application does not start.
  bool start();
  // Runs the event loop until the window closes or the program is told to
  // end (SIGINT, SIGTERM); returns the exit code.
  int exec();
  // Stores the audio settings, closes the editor, the host (and with it the
  // instrument) and the product's application. Idempotent.
  void shutdown();

  VL::AB::StandaloneAudioHost* host() const { return host_.get(); }
  VL::AB::Editor* editor() const { return editor_.get(); }
  // The editor's window; null when headless or without an editor.
  QWindow* window() const;

 private:
  class SoundCardWatch;

  void chooseDevice();
  void reportDevice() const;
  void openEditor();

  StandaloneOptions options_;
  std::unique_ptr<VL::ORA::APP::AmporaAppModule> module_;
  bool applicationStarted_ = false;
  std::unique_ptr<VL::AB::StandaloneAudioHost> host_;
  std::unique_ptr<SoundCardWatch> soundCardWatch_;
  std::unique_ptr<VL::AB::Editor> editor_;
  // File logging is the standalone application's, set up as its editor is
  // made (the environment switches it on).
  vl::ampora::qt::logging::LoggingSetupState logging_;
};

// The program: parses the command line, makes the Qt application (the
// off-screen platform when headless and no platform is set) and runs the
// standalone application. The exit code: 0, 1 when it cannot start, 2 for a
// wrong command line.
int runStandalone(int argc, char** argv);

// "--list-devices": prints the devices there are ("<driver>\t<device>", of
// the driver named with "--driver" only, and with the JACK server named
// with "--device" looked at too) and returns 0; with none, says so on
// standard error and returns 1.
int listDevices(const StandaloneOptions& options);

}  // namespace VL::ORA::STANDALONE
