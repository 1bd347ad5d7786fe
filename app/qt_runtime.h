#pragma once

// Qt inside a plug-in host.
//
// The host owns the process and its user-interface thread and runs its own
// event loop; several plug-in instances may live in one process. QtRuntime is
// the one process-wide object that makes Qt usable under these conditions:
// it creates the QApplication in plug-in mode without arguments (leaving the
// host's numeric locale as it was), points Qt's application paths at this
// module instead of the host executable, and runs the start-up callback. It
// never enters a Qt event loop of its own and never creates a second Qt
// application object.
//
// Qt's events are delivered on the host's UI thread in two ways:
// - pump(): the plug-in shell calls it from the host's idle and editor-idle
//   calls, and pumpIfIdle() from the host's other calls; one pass delivers
//   window-system events, due Qt timers, posted events and deferred
//   deletions, without waiting;
// - a host that runs a GLib main loop on its UI thread dispatches Qt's event
//   sources itself, because Qt's GLib event dispatcher attaches them to the
//   thread's default main context; pump() then only delivers posted events
//   and deferred deletions, so host sources are never dispatched re-entrantly.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "platform/assertions.h"

class QApplication;
class QCoreApplication;
class QMessageBox;

namespace VL::UIA {

struct QtRuntimeSettings {
  // Qt's application name ("Ampora 6" in the plug-in).
  QString applicationName;
  // Whether the platform library's message boxes become Qt message boxes.
  bool installMessageBox = false;
  // Run once the application object exists; may be empty.
  std::function<void()> startupCallback;
};

class QtRuntime {
 public:
  // The interval at which the host's UI thread should pump, in ms.
  static constexpr int kPumpIntervalMs = 40;

  // The start-up: create (or, when the host already has one, adopt) the Qt
  // application, name it, point its file path at this module, restore the
  // numeric locale, install the message box when asked, run the start-up
  // callback. A runtime that is still alive is torn down first, so two Qt
  // application objects never exist together. When a step throws, what was
  // set up is taken down again before the exception leaves.
  explicit QtRuntime(const QtRuntimeSettings& settings);
  // The teardown (see shutdown).
  ~QtRuntime();

  QtRuntime(const QtRuntime&) = delete;
  QtRuntime& operator=(const QtRuntime&) = delete;

  // The running runtime, or null.
  static QtRuntime* current();

  // The Qt application object, null once torn down.
  QCoreApplication* application() const;
  // False when the host's own Qt application was adopted.
  bool ownsApplication() const { return ownsApplication_; }
  // True from construction until the teardown.
  bool isRunning() const { return !tornDown_; }

  // Tears the runtime down: removes any installed message function, stops
  // the pump, delivers pending deferred deletions, asks Qt to quit and
  // deletes the application object (an adopted one is left alone).
  // Idempotent; the destructor calls it.
  void shutdown() noexcept;

  // One pump pass on the UI thread of the running runtime: processes
  // window-system events, due timers and posted events once without
  // waiting, then deferred deletions. Returns false and does nothing when
  // no runtime runs, when called on any other thread (it touches no Qt
  // object there, so the audio thread may call it harmlessly), when
  // re-entered, or while a Qt event loop (a modal dialog) runs on the UI
  // thread, which delivers the events itself. An exception escaping an
  // event handler ends the process.
  static bool pump() noexcept;
  // A pump pass when none ended within `interval`: for the calls a host
  // makes on its user-interface thread other than the idle calls, so that a
  // host that sends no idle calls and runs no GLib loop still has Qt's
  // events delivered. Off the UI thread, or when a pass ended within the
  // interval, it does nothing and returns false.
  static bool pumpIfIdle(std::chrono::milliseconds interval) noexcept;

  // True while a runtime runs on a Qt application the host made (adopted,
  // never quit or deleted by us).
  static bool adoptedHostApplication();

  // True when the caller runs inside the dispatch of a GLib source of the
  // default main context: a GLib main loop on this thread iterates that
  // context, where Qt's GLib dispatcher has its sources.
  static bool hostRunsGlibMainLoop();

 private:
  std::unique_ptr<QApplication> ownedApplication_;
  QCoreApplication* application_ = nullptr;
  // The QApplication keeps a reference to the argument count, so it lives
  // here for as long as the application object.
  int argc_ = 0;
  char** argv_ = nullptr;
  bool ownsApplication_ = false;
  bool setFilePath_ = false;
  bool tornDown_ = false;
};

// A modal Qt message box with the platform library's message types; the
// answer uses the same numbering (7 when the box was closed otherwise). A
// type outside 0 to 5 shows nothing and returns the default button. Off the
// UI thread, or without a QApplication, nothing is shown and the answer is
// the box's default answer.
VL::GP::Message::eButton showQtMessageBox(VL::GP::CharSequence<char> text, VL::GP::Message::eType type,
                                          VL::GP::Message::eButton defaultButton, VL::GP::Message::eIcon icon,
                                          const char* caption);

// Fills a message box: title, text, buttons, default button and icon. False
// for a type outside 0 to 5 (the box is left untouched).
bool prepareQtMessageBox(QMessageBox& box, VL::GP::CharSequence<char> text, VL::GP::Message::eType type,
                         VL::GP::Message::eButton defaultButton, VL::GP::Message::eIcon icon, const char* caption);

// The answer for a button the user pressed.
VL::GP::Message::eButton messageAnswerForButton(int standardButton);

}  // namespace VL::UIA
