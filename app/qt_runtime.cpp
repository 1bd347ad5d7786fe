#include "app/qt_runtime.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

#include <QtCore/private/qcoreapplication_p.h>

#include "platform/system_info.h"

namespace VL::UIA {

namespace {

std::atomic<QtRuntime*> g_runtime{nullptr};
// The thread that created the running runtime; compared without touching
// any Qt object, so that other threads leave the pump at once.
std::atomic<std::thread::id> g_uiThread{};
// Set while a pump pass runs (UI thread only).
bool g_pumping = false;
// When the last pump pass ended (UI thread only).
std::chrono::steady_clock::time_point g_lastPump{};

std::string currentNumericLocale() {
  const char* name = std::setlocale(LC_NUMERIC, nullptr);
  return name ? std::string(name) : std::string("C");
}

// Puts LC_NUMERIC back to the name it had when the guard was made, whatever
// the creation of the application object did to it (Qt sets every category
// from the environment).
class NumericLocaleGuard {
 public:
  NumericLocaleGuard() : saved_(currentNumericLocale()) {}
  ~NumericLocaleGuard() { restore(); }
  void restore() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

 private:
  std::string saved_;
};

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Without any display to connect to, Qt's default platform would end the
// host's process. Creation then uses the off-screen platform (the audio part
// works; no window can be shown), and the environment is put back afterwards.
class HeadlessPlatformGuard {
 public:
  HeadlessPlatformGuard() {
    if (environmentSet("QT_QPA_PLATFORM") || environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY")) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    active_ = true;
  }
  ~HeadlessPlatformGuard() {
    if (active_) ::unsetenv("QT_QPA_PLATFORM");
  }

 private:
  bool active_ = false;
};

// GLib is reached through the copy already loaded in the process (Qt's GLib
// dispatcher loads it); when it is not loaded no host loop can run it.
struct GlibFunctions {
  using DefaultContextFn = void* (*)();
  using CurrentSourceFn = void* (*)();
  using SourceContextFn = void* (*)(void*);
  DefaultContextFn defaultContext = nullptr;
  CurrentSourceFn currentSource = nullptr;
  SourceContextFn sourceContext = nullptr;
};

const GlibFunctions& glib() {
  static const GlibFunctions functions = [] {
    GlibFunctions f;
    void* handle = ::dlopen("libglib-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return f;
    f.defaultContext = reinterpret_cast<GlibFunctions::DefaultContextFn>(::dlsym(handle, "g_main_context_default"));
    f.currentSource = reinterpret_cast<GlibFunctions::CurrentSourceFn>(::dlsym(handle, "g_main_current_source"));
    f.sourceContext = reinterpret_cast<GlibFunctions::SourceContextFn>(::dlsym(handle, "g_source_get_context"));
    if (!f.defaultContext || !f.currentSource || !f.sourceContext) f = GlibFunctions{};
    // The handle stays referenced: GLib is never unloaded while Qt runs.
    return f;
  }();
  return functions;
}

bool qtUsesGlibDispatcher() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

}  // namespace

// ---------------------------------------------------------------------------
// QtRuntime

QtRuntime::QtRuntime(const QtRuntimeSettings& settings) {
  if (QtRuntime* previous = g_runtime.load(std::memory_order_acquire)) previous->shutdown();

  NumericLocaleGuard numericLocale;
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    // The host runs Qt itself: there must never be a second application
    // object, so ours is the host's.
    application_ = existing;
  } else {
    QCoreApplication::setAttribute(Qt::AA_PluginApplication, true);
    HeadlessPlatformGuard headless;
    ownedApplication_ = std::make_unique<QApplication>(argc_, argv_);
    application_ = ownedApplication_.get();
    ownsApplication_ = true;
  }

  try {
    if (ownsApplication_) {
      QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);
      QCoreApplication::setApplicationName(settings.applicationName);
      // Qt's application file path and folder name the plug-in
      // module, not the host executable.
      const std::string modulePath = VL::GP::moduleFilePath().string();
      if (!modulePath.empty()) {
        QCoreApplicationPrivate::setApplicationFilePath(QString::fromStdString(modulePath));
        setFilePath_ = true;
      }
    }
    numericLocale.restore();

    g_uiThread.store(std::this_thread::get_id());
    g_runtime.store(this, std::memory_order_release);

    if (settings.installMessageBox) VL::GP::setMessageFunction(&showQtMessageBox);
    if (settings.startupCallback) settings.startupCallback();
  } catch (...) {
    shutdown();
    throw;
  }
}

QtRuntime::~QtRuntime() { shutdown(); }

QtRuntime* QtRuntime::current() { return g_runtime.load(std::memory_order_acquire); }

QCoreApplication* QtRuntime::application() const { return application_; }

void QtRuntime::shutdown() noexcept {
  if (tornDown_) return;
  tornDown_ = true;

  if (VL::GP::hasMessageFunction()) VL::GP::clearMessageFunction();

  QtRuntime* self = this;
  g_runtime.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);

  if (ownsApplication_ && ownedApplication_) {
    // Objects handed to deleteLater outside any event handler are only
    // deleted by an explicit request; without it they would outlive the
    // application object and leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::quit();
    std::unique_ptr<QApplication> application = std::move(ownedApplication_);
    application.reset();
    if (setFilePath_) QCoreApplicationPrivate::clearApplicationFilePath();
  }
  application_ = nullptr;
}

bool QtRuntime::hostRunsGlibMainLoop() {
  // Inside the dispatch of a source of the default main context, the
  // caller's loop iterates that context, and with it Qt's sources.
  const GlibFunctions& g = glib();
  if (!g.defaultContext) return false;
  void* source = g.currentSource();
  return source && g.sourceContext(source) == g.defaultContext();
}

bool QtRuntime::pump() noexcept {
  if (!g_runtime.load(std::memory_order_acquire)) return false;
  if (std::this_thread::get_id() != g_uiThread.load()) return false;
  if (g_pumping) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->thread()->loopLevel() > 0) return false;

  g_pumping = true;
  if (qtUsesGlibDispatcher() && hostRunsGlibMainLoop()) {
    // The host's loop dispatches Qt's sources (window-system events,
    // timers); iterating the context here would run the host's own
    // sources re-entrantly.
    QCoreApplication::sendPostedEvents();
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  g_lastPump = std::chrono::steady_clock::now();
  g_pumping = false;
  return true;
}

bool QtRuntime::pumpIfIdle(std::chrono::milliseconds interval) noexcept {
  if (!g_runtime.load(std::memory_order_acquire)) return false;
  if (std::this_thread::get_id() != g_uiThread.load()) return false;
  if (std::chrono::steady_clock::now() - g_lastPump < interval) return false;
  return pump();
}

bool QtRuntime::adoptedHostApplication() {
  const QtRuntime* runtime = g_runtime.load(std::memory_order_acquire);
  return runtime != nullptr && !runtime->ownsApplication();
}

// ---------------------------------------------------------------------------
// Message box

namespace {

using VL::GP::Message::eButton;
using VL::GP::Message::eIcon;
using VL::GP::Message::eType;

QMessageBox::StandardButton standardButtonFor(int button) {
  switch (button) {
    case 0:
      return QMessageBox::Ok;
    case 1:
      return QMessageBox::Cancel;
    case 2:
      return QMessageBox::Yes;
    case 3:
      return QMessageBox::No;
    case 4:
      return QMessageBox::Abort;
    case 5:
      return QMessageBox::Retry;
    case 6:
      return QMessageBox::Ignore;
    default:
      return QMessageBox::NoButton;
  }
}

}  // namespace

bool prepareQtMessageBox(QMessageBox& box, VL::GP::CharSequence<char> text, eType type, eButton defaultButton,
                         eIcon icon, const char* caption) {
  QMessageBox::StandardButtons buttons;
  switch (static_cast<int>(type)) {
    case 0:
      buttons = QMessageBox::Ok;
      break;
    case 1:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case 2:
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case 3:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
    case 4:
      buttons = QMessageBox::Retry | QMessageBox::Cancel;
      break;
    case 5:
      buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
      break;
    default:
      return false;
  }

  box.setWindowTitle(caption ? QString::fromUtf8(caption) : QCoreApplication::applicationName());
  const std::size_t length = text.size();
  box.setText(text.data ? QString::fromUtf8(text.data, static_cast<int>(length)) : QString());
  box.setStandardButtons(buttons);
  const QMessageBox::StandardButton preferred = standardButtonFor(defaultButton);
  if (preferred != QMessageBox::NoButton) box.setDefaultButton(preferred);
  switch (static_cast<int>(icon)) {
    case 1:
      box.setIcon(QMessageBox::Critical);
      break;
    case 2:
      box.setIcon(QMessageBox::Warning);
      break;
    case 3:
      box.setIcon(QMessageBox::Question);
      break;
    default:
      box.setIcon(QMessageBox::Information);
      break;
  }
  return true;
}

eButton messageAnswerForButton(int standardButton) {
  switch (standardButton) {
    case QMessageBox::Ok:
      return VL::GP::Message::kButtonOk;
    case QMessageBox::Cancel:
      return VL::GP::Message::kButtonCancel;
    case QMessageBox::Yes:
      return VL::GP::Message::kButtonYes;
    case QMessageBox::No:
      return VL::GP::Message::kButtonNo;
    case QMessageBox::Abort:
      return VL::GP::Message::kButtonAbort;
    case QMessageBox::Retry:
      return VL::GP::Message::kButtonRetry;
    case QMessageBox::Ignore:
      return VL::GP::Message::kButtonIgnore;
    default:
      return VL::GP::Message::kButtonNone;
  }
}

eButton showQtMessageBox(VL::GP::CharSequence<char> text, eType type, eButton defaultButton, eIcon icon,
                         const char* caption) {
  if (static_cast<int>(type) < 0 || static_cast<int>(type) > 5) return defaultButton;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Widgets exist only on the Qt application's thread.
  if (!app || QThread::currentThread() != app->thread()) return VL::GP::defaultAnswer(type, defaultButton);
  QMessageBox box;
  prepareQtMessageBox(box, text, type, defaultButton, icon, caption);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  return messageAnswerForButton(clicked ? box.standardButton(clicked) : QMessageBox::NoButton);
}

}  // namespace VL::UIA
