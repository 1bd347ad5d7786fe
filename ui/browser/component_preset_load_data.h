#pragma once

// What loads or drags one component preset: its name, its bank and the
// component type it belongs to. A value type for QML; a write stores only a
// value that differs from the stored one.

#include <QMetaType>
#include <QObject>
#include <QString>

#include <utility>

namespace vl::ampora::qt {

class QComponentPresetLoadData {
  Q_GADGET
  Q_PROPERTY(QString name READ name WRITE setName)
  Q_PROPERTY(QString bank READ bank WRITE setBank)
  Q_PROPERTY(int componentId READ componentId WRITE setComponentId)

 public:
  QComponentPresetLoadData() = default;
  QComponentPresetLoadData(QString name, QString bank, int componentId)
      : name_(std::move(name)), bank_(std::move(bank)), componentId_(componentId) {}

  QString name() const { return name_; }
  QString bank() const { return bank_; }
  int componentId() const { return componentId_; }
  void setName(const QString& name) {
    if (name != name_) name_ = name;
  }
  void setBank(const QString& bank) {
    if (bank != bank_) bank_ = bank;
  }
  void setComponentId(int id) {
    if (id != componentId_) componentId_ = id;
  }
  bool operator==(const QComponentPresetLoadData& other) const {
    return name_ == other.name_ && bank_ == other.bank_ && componentId_ == other.componentId_;
  }

 private:
  QString name_;
  QString bank_;
  int componentId_ = 0;
};

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::QComponentPresetLoadData)
