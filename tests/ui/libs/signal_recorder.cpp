#include "signal_recorder.h"

#include <QMetaMethod>

namespace ampora_test {

SignalRecorder::SignalRecorder(QObject* object, const QMetaObject& from) {
  const QMetaObject* meta = object->metaObject();
  const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("record()"));
  for (int i = from.methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Signal) connect(object, method, this, slot);
  }
}

void SignalRecorder::record() {
  const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
  names.append(QString::fromLatin1(signal.name()));
}

}  // namespace ampora_test
