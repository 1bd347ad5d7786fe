#pragma once

// The design system's tool tips: the control library's tool tips (the
// engine's one shared popup, driven by `delay`, `display`, `text` and
// `timeout`) whose construction makes sure the engine has a shared popup,
// creating a `GlimmarToolTipPopup` when it has none. The first popup of an
// engine stays, whichever library created it; the engine owns it.
//
// A tool tip whose owner belongs to no QML engine has no engine to build
// the popup in: it logs "glimmar::ToolTip: failed to create popup"
// ("glimmar::HoverToolTip: ..." for the hover form) and shows nothing until
// some other tool tip gave the engine a popup. A declared
// `GlimmarToolTip { }` is constructed before it gets its parent, so it logs
// that too; when its document is complete it has its owner, and it then
// makes sure of the popup, follows the owner's hover (hover form) and shows
// itself if `display` is already true. User-interface thread only.

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

#include "ui/libs/controlsuite/tool_tip.h"

namespace glimmar {

class ToolTip : public velorine_control_suite::ToolTip, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)

 public:
  explicit ToolTip(QObject* owner = nullptr);

  // Attached-property factory of `GlimmarToolTip`: a tool tip owned by
  // `object`.
  static ToolTip* qmlAttachedProperties(QObject* object) { return new ToolTip(object); }

  // Declared use only (the engine completes no attached object).
  void classBegin() override {}
  void componentComplete() override;
};

class HoverToolTip : public velorine_control_suite::HoverToolTip, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)

 public:
  explicit HoverToolTip(QObject* owner = nullptr);

  // Attached-property factory of `GlimmarHoverToolTip`.
  static HoverToolTip* qmlAttachedProperties(QObject* object) { return new HoverToolTip(object); }

  void classBegin() override {}
  void componentComplete() override;
};

}  // namespace glimmar

QML_DECLARE_TYPEINFO(glimmar::ToolTip, QML_HAS_ATTACHED_PROPERTIES)
QML_DECLARE_TYPEINFO(glimmar::HoverToolTip, QML_HAS_ATTACHED_PROPERTIES)
