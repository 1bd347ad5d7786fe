#pragma once

// The routing view of the standalone application's audio preferences
// (context property "audioRoutingController"): per direction, the internal
// channels with the device channel each is routed to
// (QAudioRoutingModel), and the device channels to choose from
// (QAudioRoutingPortModel). Routes change through the host's
// setChannelRoute, which keeps every device channel on at most one
// internal channel.
//
// User-interface thread only; the models change through their update slots,
// onPortMappingChanged and the host's events 15708 to 15710.

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>

#include "app/event_target.h"

namespace VL::AB {

class StandaloneAudioHost;

class QAudioRoutingModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QStringList externalPortNames READ externalPortNames)

 public:
  enum Roles {
    kInternalPortNameRole = Qt::UserRole + 1,
    kExternalPortNameRole,
    kInternalPortIndexRole,
    kExternalPortIndexRole,
  };
  // How many channel groups the builder asks the instrument for at most.
  static constexpr int kMaxGroups = 16;

  // direction: 1 outputs, 0 inputs. Both name lists are built at once.
  QAudioRoutingModel(StandaloneAudioHost* host, int direction, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QStringList externalPortNames() const { return externalPortNames_; }
  QStringList internalPortNames() const { return internalPortNames_; }

  // Routes the internal channel to device channel externalPortIndex - 1 (0:
  // not connected), stopping a running device around the change.
  Q_INVOKABLE void onPortMappingChanged(int internalPortIndex, int externalPortIndex);

 public slots:
  void updateRoutingTable();

 private:
  void buildInternalNames();
  void buildExternalNames();
  int route(int row) const;

  StandaloneAudioHost* host_;
  int direction_;
  QStringList internalPortNames_;
  QStringList externalPortNames_;
};

class QAudioRoutingPortModel : public QAbstractListModel {
  Q_OBJECT

 public:
  QAudioRoutingPortModel(StandaloneAudioHost* host, int direction, QObject* parent);

  // The device's channel count of the direction, read live, plus the
  // placeholder row.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 public slots:
  void updatePortNames();

 private:
  StandaloneAudioHost* host_;
  int direction_;
  QStringList portNames_;
};

class QAudioRoutingController : public QObject, public VL::UIA::EventTarget {
  Q_OBJECT
  Q_PROPERTY(QObject* audioRoutingInputModel READ audioRoutingInputModel CONSTANT)
  Q_PROPERTY(QObject* audioRoutingOutputModel READ audioRoutingOutputModel CONSTANT)
  Q_PROPERTY(QObject* audioRoutingPortsInputModel READ audioRoutingPortsInputModel CONSTANT)
  Q_PROPERTY(QObject* audioRoutingPortsOutputModel READ audioRoutingPortsOutputModel CONSTANT)

 public:
  QAudioRoutingController(QObject* parent, StandaloneAudioHost* host);
  ~QAudioRoutingController() override;

  QObject* audioRoutingInputModel() const { return inputModel_; }
  QObject* audioRoutingOutputModel() const { return outputModel_; }
  QObject* audioRoutingPortsInputModel() const { return portsInputModel_; }
  QObject* audioRoutingPortsOutputModel() const { return portsOutputModel_; }
  QAudioRoutingModel* inputModel() const { return inputModel_; }
  QAudioRoutingModel* outputModel() const { return outputModel_; }
  QAudioRoutingPortModel* portsInputModel() const { return portsInputModel_; }
  QAudioRoutingPortModel* portsOutputModel() const { return portsOutputModel_; }

  // 15708, 15709 and 15710 refresh the four models.
  bool handleEvent(int id, void* data, int extra) override;

 private:
  StandaloneAudioHost* host_;
  QAudioRoutingModel* inputModel_ = nullptr;
  QAudioRoutingModel* outputModel_ = nullptr;
  QAudioRoutingPortModel* portsInputModel_ = nullptr;
  QAudioRoutingPortModel* portsOutputModel_ = nullptr;
};

}  // namespace VL::AB
