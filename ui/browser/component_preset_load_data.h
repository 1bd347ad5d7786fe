#pragma once

// What loads or drags one component preset: its name, its bank and the
// component type it belongs to. A value type for QML, made by the component
// browser and read by the rack's drop area and the component views.

#include <QMetaType>
#include <QObject>
#include <QString>

namespace vl::ampora::qt {

struct QComponentPresetLoadData {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString bank MEMBER bank)
  Q_PROPERTY(int componentId MEMBER componentId)

 public:
  QString name;
  QString bank;
  int componentId = 0;

  bool operator==(const QComponentPresetLoadData& other) const {
    return name == other.name && bank == other.bank && componentId == other.componentId;
  }
  bool operator!=(const QComponentPresetLoadData& other) const { return !(*this == other); }
};

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::QComponentPresetLoadData)
