#pragma once

// The control library's utility singleton (QML `VCTSUtil`, one object per
// QML engine, owned by the engine).

#include <QKeySequence>
#include <QObject>
#include <QString>

namespace velorine_control_suite {

class Utilities : public QObject {
  Q_OBJECT

 public:
  explicit Utilities(QObject* parent = nullptr);

  // The platform's text for a key sequence (Qt's native text form), as
  // menus show shortcuts; empty for an empty sequence.
  Q_INVOKABLE QString toNativeKeySequenceText(const QKeySequence& sequence) const;
};

}  // namespace velorine_control_suite
