#pragma once

// The control library's QML extension plug-in: the object through which the
// QML engine learns the library's native types, in the modules
// "com.velorine.VelorineControlSuite" 1.0 and
// "com.velorine.VelorineControlSuite.private" 1.0 (the compiled bases of the
// library's own documents of the same names).
//
// The plug-in is linked into the product and announced as a static plug-in
// (ui/libs/CMakeLists.txt builds its meta-object with the module URI list):
// its entry pair is qt_static_plugin_VelorineControlSuitePlugin(), which
// hands out one plug-in object per process, created on first request and
// created again if the previous one was destroyed.

#include <QQmlExtensionPlugin>

namespace velorine_control_suite {

class VelorineControlSuitePlugin : public QQmlExtensionPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

 public:
  // Makes sure the library's compiled-unit registry and resource bundle are
  // in place (normally they are from start-up already).
  explicit VelorineControlSuitePlugin(QObject* parent = nullptr);

  // Registers the types under `uri` and `uri` + ".private", version 1.0.
  void registerTypes(const char* uri) override;
};

}  // namespace velorine_control_suite
