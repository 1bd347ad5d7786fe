#pragma once

// Records the names of the signals an object emits, in order.

#include <QObject>
#include <QString>
#include <QStringList>

namespace ampora_test {

class SignalRecorder : public QObject {
  Q_OBJECT

 public:
  // Follows every signal that `object`'s class declares from `from`'s
  // level on (the class itself and those derived from it).
  SignalRecorder(QObject* object, const QMetaObject& from);

  QStringList names;

 public slots:
  void record();
};

}  // namespace ampora_test
