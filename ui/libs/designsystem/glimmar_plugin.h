#pragma once

// The design system's QML extension plug-in: the object through which the
// QML engine learns the native types of "com.velorine.Glimmar" 1.0 (the
// settings with their attached object and the two attachable tool tips) and
// of "com.velorine.Glimmar.private" 1.0 (the ring item of the busy spinner).
// The theme module "com.velorine.Glimmar.Themes" has documents only.
//
// The plug-in is linked into the product and announced as a static plug-in
// (ui/libs/CMakeLists.txt builds its meta-object with the module URI list):
// its entry pair is qt_static_plugin_GlimmarPlugin(), which hands out one
// plug-in object per process, created on first request and created again if
// the previous one was destroyed.

#include <QQmlExtensionPlugin>

namespace glimmar {

class GlimmarPlugin : public QQmlExtensionPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

 public:
  // Makes sure the design system's compiled-unit registry and resource
  // bundle are in place (normally they are from start-up already).
  explicit GlimmarPlugin(QObject* parent = nullptr);

  // Registers the types under `uri` and `uri` + ".private", version 1.0.
  void registerTypes(const char* uri) override;
};

}  // namespace glimmar
