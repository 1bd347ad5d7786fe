#include "ui/editor/ampora_editor.h"

#include <string>

#include <QTimerEvent>
#include <QtDebug>

#include <QCoreApplication>

#include "app/app_module.h"
#include "host/shell/instrument.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "platform/registry.h"
#include "ui/editor/editor_settings.h"
#include "ui/glue/ui_types.h"
#include "ui/objects/audio_settings.h"
#include "ui/objects/audio_settings_qml.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/qml/ampora_qml_resources.h"

namespace vl::ampora::gui {

const AmporaEditor::SourceOverride AmporaEditor::kSourceOverrides[4] = {
    {kAmporaSourceRootValue, "/qt/qml/", "/Ampora/"},
    {kAmporaSourceRootValue, "/qt/AmporaColorSchemes/", "/AmporaColorSchemes/"},
    {kAudioComponentsSourceRootValue, "/common/qml/AudioComponentsCommon/", "/AudioComponentsCommon/"},
    {kAudioComponentsSourceRootValue, "/common/qml/AudioComponentsCommon/", "/ColorSchemes/"},
};

const QUrl& AmporaEditor::mainDocument() {
  static const QUrl url(QStringLiteral("qrc:///Ampora/main.qml"));
  return url;
}

AmporaEditor::AmporaEditor(VL::AB::IInstrument* instrument) : VL::AB::EditorQML(instrument) {
  // The compiled-unit registry and both trees are in place from the module
  // load; repeating the registration here changes nothing.
  vl::ampora::qml::initAmporaQmlResources();
  vl::ampora::qml::initAmporaColorSchemesQmlResources();
  // The interface types; the product's start-up registered them already
  // (each registers once per process).
  vl::ampora::qt::registerUiMetaTypes();
  vl::ampora::qt::registerUiQmlTypes();
  vl::ampora::qt::registerUiUncreatableTypes();
  addDevelopmentSourceOverrides();
}

AmporaEditor::~AmporaEditor() = default;

void AmporaEditor::addDevelopmentSourceOverrides() {
  for (const SourceOverride& entry : kSourceOverrides) {
    std::string root;
    if (!VL::GP::registryReadString(entry.valueName, "", root, VL::GP::RegistryView::User) || root.empty()) {
      qDebug("Ampora QML source path not set");
      continue;
    }
    const QString folder = QString::fromStdString(root) + QLatin1String(entry.folder);
    const QString prefix = QLatin1String(entry.prefix);
    // Resource URLs appear as "qrc:/Ampora/..." and "qrc:///Ampora/...".
    addUrlMapping(QStringLiteral("qrc:") + prefix, folder);
    addUrlMapping(QStringLiteral("qrc://") + prefix, folder);
    qDebug().noquote() << QStringLiteral("Using %1 source from %2").arg(prefix, folder);
  }
}

void AmporaEditor::setupQml() {
  addImportPath(QStringLiteral(":/ColorSchemes"));
  addImportPath(QStringLiteral(":/AmporaColorSchemes"));
  addImportPath(QStringLiteral(":/imports"));

  vl::ampora::qt::registerAudioSettingsQmlTypes();
  vl::ampora::qt::registerColorSchemeSingletons();

  ObjectContextProperties properties;
  properties.insert(QStringLiteral("editor"), this);
  // The audio settings of the standalone application (none in the plug-in):
  // the application's audio host is the host interface of the instrument.
  const bool standalone = isStandalone();
  VL::AB::StandaloneAudioHost* audioHost = nullptr;
  if (standalone && instrument() != nullptr)
    audioHost = dynamic_cast<VL::AB::StandaloneAudioHost*>(instrument()->host());
  delete audioSettings_;
  audioSettings_ = new vl::ampora::qt::QAudioSettings(audioHost, this);
  audioSettings_->setupQmlContext(standalone, properties, QCoreApplication::arguments());
  properties.insert(QStringLiteral("qAudioSettings"), audioSettings_);

  createView(mainDocument(), properties, QSize(kInitialWidth, kInitialHeight), QUrl());
  setSamples(kSamples);

  if (tickTimerId_ != 0) killTimer(tickTimerId_);
  tickTimerId_ = startTimer(kTickMs, Qt::PreciseTimer);
}

bool AmporaEditor::isStandalone() { return VL::UIA::pluginFormat() == kStandaloneFormat; }

void AmporaEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() != tickTimerId_) {
    EditorQML::timerEvent(event);
    return;
  }
  ++tickCount_;
  if (VL::AB::IInstrument* target = instrument()) target->idle();
}

}  // namespace vl::ampora::gui
