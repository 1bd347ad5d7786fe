#pragma once

// The product's editor: the QML user interface of the plug-in, made by the
// application when the host opens the editor and owned by the editor hosting
// until the host closes it.
//
// Creating its view adds the QML import paths, loads the main document
// "qrc:///Ampora/main.qml" into the editor's Qt Quick window with the editor
// itself as the context object "editor" and the audio settings bridge as
// "qAudioSettings" (with, in the standalone application, its three settings
// controllers; the QML module "AudioSettings" is registered first), gives
// the window the initial size
// (1000 x 700) until the document reports its own, and asks for 8 samples of
// multisampling, then starts the editor's 33 ms user-interface tick, which
// lets the instrument do its user-interface work (AmporaInstrument::idle).
// Developers can have the documents read from their source
// folders instead of the compiled-in resources: the settings values
// "AmporaSourceRootPath" and "AudioComponentsSourceRootPath" of the
// product's user key redirect the resource prefixes below them.
//
// Host user-interface thread only.

#include <cstdint>

#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>

#include "host/shell/editor_qml.h"

namespace VL::AB {
class IInstrument;
}

namespace vl::ampora::qt {
class QAudioSettings;
}

namespace vl::ampora::gui {

class AmporaEditor : public VL::AB::EditorQML {
  Q_OBJECT

 public:
  // The main document and the size the window has until it reports its
  // own.
  static const QUrl& mainDocument();
  static constexpr int kInitialWidth = 1000;
  static constexpr int kInitialHeight = 700;
  // The multisample count of the window's surface.
  static constexpr int kSamples = 8;
  // The period of the user-interface tick.
  static constexpr int kTickMs = 33;

  // Registers the QML resources and the development source overrides. No
  // window exists yet.
  explicit AmporaEditor(VL::AB::IInstrument* instrument);
  ~AmporaEditor() override;

  // Creates the view: import paths, the main document with its context
  // properties and the initial size, multisampling, and starts the tick. A
  // second call replaces the window and leaves one tick running.
  void setupQml() override;

  // The plug-in format code of the standalone application.
  static constexpr uint32_t kStandaloneFormat = 1;
  // True when the process is the standalone application (never in the
  // plug-in).
  static bool isStandalone();
  // The audio settings bridge of the view (context property
  // "qAudioSettings"); null before the view exists.
  vl::ampora::qt::QAudioSettings* audioSettings() const { return audioSettings_; }

  // Ticks since the view was created.
  int tickCount() const { return tickCount_; }
  bool tickRunning() const { return tickTimerId_ != 0; }

 protected:
  void timerEvent(QTimerEvent* event) override;

  // One development source override: the resource prefix redirected and
  // the folder, below the settings value's source root, it is read from.
  struct SourceOverride {
    const char* valueName;
    const char* folder;
    const char* prefix;
  };
  static const SourceOverride kSourceOverrides[4];

 private:
  void addDevelopmentSourceOverrides();

  vl::ampora::qt::QAudioSettings* audioSettings_ = nullptr;
  int tickTimerId_ = 0;
  int tickCount_ = 0;
};

}  // namespace vl::ampora::gui
