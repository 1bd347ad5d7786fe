#pragma once

// The QML extension plug-in of the tag browser module
// "com.velorine.TrovaBrowser" 1.0: one native type, the tag summary list
// model, beside the module's documents (the result list's context menu and
// its user-space entries, the sort combo box and the tag pill).
//
// Linked into the product as a static plug-in (ui/libs/CMakeLists.txt
// builds its meta-object with the module URI list); its entry pair is
// qt_static_plugin_TrovaBrowserPlugin(), which hands out one plug-in object
// per process, created on first request and created again if the previous
// one was destroyed.

#include <QQmlExtensionPlugin>

namespace trovabrowser {

class TrovaBrowserPlugin : public QQmlExtensionPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

 public:
  // Makes sure the module's compiled-unit registry and resource bundle are
  // in place (normally they are from start-up already).
  explicit TrovaBrowserPlugin(QObject* parent = nullptr);

  // Registers `TagSummaryProxyListModel` under `uri`, version 1.0.
  void registerTypes(const char* uri) override;
};

}  // namespace trovabrowser
