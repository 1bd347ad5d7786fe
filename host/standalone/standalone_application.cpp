#include "host/standalone/standalone_application.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>

#include <QApplication>
#include <QSocketNotifier>
#include <QWindow>

#include "app/app_module.h"
#include "app/application.h"
#include "app/embedded_quick_window.h"
#include "host/module/product_user_interface.h"
#include "host/shell/ampora_instrument.h"
#include "host/shell/app/ampora_app.h"
#include "host/shell/app/ampora_app_module.h"
#include "host/shell/app/plugin_requests.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/editor_qml.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "host/standalone/alsa_audio_driver.h"
#include "host/standalone/jack_audio_driver.h"
#include "platform/device_notifications.h"

namespace VL::ORA::STANDALONE {

namespace {

// The plug-in format code of the standalone application.
constexpr uint32_t kPluginFormatStandalone = 1;

// The product's application as the standalone program runs it: the
// process is the standalone application, not a plug-in.
class AmporaStandaloneApp : public VL::ORA::APP::AmporaApp {
 public:
  explicit AmporaStandaloneApp(VL::ORA::APP::ProductUserInterface ui) : AmporaApp(std::move(ui)) {
    VL::UIA::setPluginFormat(kPluginFormatStandalone);
  }
  std::string applicationType() const override { return "Standalone"; }
};

class StandaloneAppModule : public VL::ORA::APP::AmporaAppModule {
 public:
  StandaloneAppModule() : AmporaAppModule(VL::ORA::APP::productUserInterface()) {}

 protected:
  std::unique_ptr<VL::UIA::IApplication> makeApplication() override {
    return std::make_unique<AmporaStandaloneApp>(VL::ORA::APP::productUserInterface());
  }
};

void say(const std::string& line) { std::cerr << VL::ORA::APP::kProductName << ": " << line << std::endl; }

// SIGINT and SIGTERM end the event loop: the handler only writes a byte
// into a pipe that the loop watches.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

// Sound devices that arrive make the host look for devices again (on the
// user-interface thread, where the notifications are delivered).
class StandaloneApplication::SoundCardWatch : public VL::GP::DeviceNotificationListener {
 public:
  explicit SoundCardWatch(VL::AB::StandaloneAudioHost& host) : host_(host) {
    VL::GP::addDeviceNotificationListener(this);
  }
  ~SoundCardWatch() override { VL::GP::removeDeviceNotificationListener(this); }
  SoundCardWatch(const SoundCardWatch&) = delete;
  SoundCardWatch& operator=(const SoundCardWatch&) = delete;

  void onDeviceInterfaceChange(bool removed, const VL::GP::DeviceInterfaceEvent& event) override {
    if (!removed && event.subsystem == "sound") host_.rescanDevices();
  }

 private:
  VL::AB::StandaloneAudioHost& host_;
};

StandaloneApplication::StandaloneApplication(StandaloneOptions options) : options_(std::move(options)) {}

StandaloneApplication::~StandaloneApplication() { shutdown(); }

std::vector<std::unique_ptr<VL::AB::AudioDriver>> StandaloneApplication::makeDrivers() {
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::make_unique<JackAudioDriver>(kClientName));
  drivers.push_back(std::make_unique<AlsaAudioDriver>(kClientName));
  return drivers;
}

bool StandaloneApplication::start() {
  VL::AB::setStandaloneRegistrySubKey(kRegistrySubKey);
  module_ = std::make_unique<StandaloneAppModule>();
  if (!VL::UIA::startApplication() || VL::UIA::runningApplication() == nullptr) {
    say("the application could not start.");
    return false;
  }
  applicationStarted_ = true;

  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  if (!options_.disableAudioEngine) drivers = makeDrivers();
  host_ = std::make_unique<VL::AB::StandaloneAudioHost>(std::move(drivers), VL::ORA::APP::kInputCount,
                                                        VL::ORA::APP::kOutputCount);
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(host_.get());
  host_->setInstrument(instrument);
  if (!host_->initialise()) {
    say("the instrument could not be activated.");
    return false;
  }
  instrument->applySampleRatePolicy();

  if (options_.disableAudioEngine) {
    say("the audio engine is disabled (--disable-audio-engine); running without audio.");
  } else {
    chooseDevice();
    soundCardWatch_ = std::make_unique<SoundCardWatch>(*host_);
  }
  if (!options_.headless) openEditor();
  return true;
}

void StandaloneApplication::chooseDevice() {
  VL::AB::StandaloneAudioHost& host = *host_;
  const char* waiting = "; running without audio, and looking for it once a second.";
  const char* choose = " To use another device, start with --driver and --device (--list-devices lists them).";
  if (!options_.driver.empty() || !options_.device.empty()) {
    std::string driver = options_.driver;
    if (driver.empty()) {
      // A name no listed device has is a JACK server's.
      driver = "JACK";
      for (VL::AB::AudioDevice* d : host.devices()) {
        std::string name;
        d->name(name);
        if (name == options_.device) {
          driver = d->driverName();
          break;
        }
      }
    }
    host.setWantedDevice(driver, options_.device);
    if (!host.lookForWantedDevice(true)) {
      const std::string asked =
          driver + " " + (options_.device.empty() ? std::string("(first device)") : options_.device);
      say("the audio device \"" + asked + "\" is not there or does not open" + waiting);
    }
  } else if (!host.selectInitialDevice(true)) {
    const std::string wanted = host.wantedDeviceKey();
    if (!wanted.empty())
      say("the audio device used last, \"" + wanted + "\", is not there or does not open" + waiting + choose);
    else
      say(std::string("no audio device: no JACK server is running and no ALSA sound card was found. Running without "
                      "audio and looking for one once a second: start a JACK server or connect an audio "
                      "interface.") +
          choose);
  }
  reportDevice();
}

void StandaloneApplication::reportDevice() const {
  VL::AB::AudioDeviceHandle& handle = host_->deviceHandle();
  if (handle.device() == nullptr) return;
  int32_t rate = 0, frames = 0;
  handle.sampleRate(rate);
  handle.latency(frames);
  say("audio device \"" + host_->currentDeviceKey() + "\", " + std::to_string(rate) + " Hz, " + std::to_string(frames) +
      " frames per buffer" + (handle.isRunning() ? ", running." : ", stopped."));
}

void StandaloneApplication::openEditor() {
  auto* application = dynamic_cast<VL::ORA::APP::AmporaApp*>(VL::UIA::runningApplication());
  if (application == nullptr) return;
  vl::ampora::qt::logging::setupLogging(logging_);
  VL::VST2::CreateEditorRequest request;
  request.instrument = host_->instrument();
  editor_.reset(application->createEditor(request));
  if (!editor_ || !editor_->open()) {
    say("the editor could not be opened; running without a window.");
    editor_.reset();
    return;
  }
  QWindow* w = window();
  if (w == nullptr) return;
  if (auto* quick = qobject_cast<vl::qt::QuickWindow*>(w)) {
    // The window is the program's own: it takes every key, and there is no
    // host window to pass keys to.
    quick->setKeyboardGrab(true);
    quick->setForwardToParent(false);
  }
  w->setTitle(QString::fromUtf8(VL::ORA::APP::kProductName));
  w->show();
}

QWindow* StandaloneApplication::window() const {
  auto* qt = dynamic_cast<VL::AB::EditorQt*>(editor_.get());
  return qt != nullptr ? qt->window() : nullptr;
}

int StandaloneApplication::exec() {
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
      char buffer[16];
      while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
      }
      QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  if (QWindow* w = window()) {
    // Closing the window ends the program.
    QObject::connect(w, &QWindow::visibleChanged, qApp, [](bool visible) {
      if (!visible) QCoreApplication::quit();
    });
  }
  VL::UIA::IApplication* application = VL::UIA::runningApplication();
  return application != nullptr ? application->run() : QCoreApplication::exec();
}

void StandaloneApplication::shutdown() {
  // The device (or the one waited for) and the MIDI ports chosen are
  // remembered for the next start.
  if (host_ && !options_.disableAudioEngine) host_->storeSettings();
  editor_.reset();
  soundCardWatch_.reset();
  host_.reset();
  if (applicationStarted_) {
    applicationStarted_ = false;
    VL::UIA::stopApplication();
  }
  module_.reset();
}

int listDevices(const StandaloneOptions& options) {
  auto drivers = StandaloneApplication::makeDrivers();
  size_t listed = 0;
  std::string lookedAt;
  for (auto& driver : drivers) {
    std::string driverName;
    driver->name(driverName);
    if (!options.driver.empty() && driverName != options.driver) continue;
    driver->enumerate();
    // A JACK server named on the command line is looked at as well.
    if (!options.device.empty()) driver->lookFor(options.device);
    for (VL::AB::AudioDevice* d : driver->devices()) {
      if (!d->isPresent()) continue;
      std::string name;
      d->name(name);
      std::cout << driverName << '\t' << name << '\n';
      ++listed;
    }
    if (auto* jack = dynamic_cast<JackAudioDriver*>(driver.get()))
      lookedAt += std::string(lookedAt.empty() ? "" : "; ") + "no JACK server \"" +
                  (options.device.empty() ? jack->serverName() : options.device) + "\" is running";
    else
      lookedAt += std::string(lookedAt.empty() ? "" : "; ") + "ALSA offers no device";
  }
  if (listed == 0) {
    std::cerr << "ampora-standalone: no audio device found"
              << (lookedAt.empty() ? std::string(" (no driver \"" + options.driver + "\")") : " (" + lookedAt + ")")
              << ".\n";
    return 1;
  }
  return 0;
}

int runStandalone(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  StandaloneOptions options;
  std::string error;
  // Qt's own arguments (-platform and the like) are left to Qt; only ours
  // are read here.
  std::vector<std::string> ours;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].rfind("--", 0) == 0 || arguments[i] == "-h") {
      ours.push_back(arguments[i]);
      const std::string key = arguments[i].substr(0, arguments[i].find('='));
      if ((key == "--driver" || key == "--device") && arguments[i].find('=') == std::string::npos &&
          i + 1 < arguments.size())
        ours.push_back(arguments[++i]);
    } else if (arguments[i].rfind("-", 0) == 0 && i + 1 < arguments.size() && arguments[i + 1].rfind("-", 0) != 0) {
      ++i;  // a Qt option with its value
    }
  }
  if (!parseStandaloneOptions(ours, options, error)) {
    std::cerr << "ampora-standalone: " << error << "\n" << standaloneUsage();
    return 2;
  }
  if (options.help) {
    std::cout << standaloneUsage();
    return 0;
  }
  if (options.listDevices) return listDevices(options);
  if (options.headless && std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication qtApplication(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(VL::ORA::APP::kProductName));
  StandaloneApplication application(options);
  if (!application.start()) return 1;
  const int code = application.exec();
  application.shutdown();
  return code;
}

}  // namespace VL::ORA::STANDALONE
