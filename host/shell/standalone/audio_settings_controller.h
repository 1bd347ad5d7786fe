#pragma once

// The audio page of the standalone application's preferences: the object
// QML talks to (context property "audioSettingsController") to choose the
// driver, the device, the sample rate and the latency, and to see whether
// the device runs.
//
// It owns three list models (created with the controller's parent as their
// parent): the driver names, the devices of the selected driver and the
// usable sample rates as decimal texts. It reads and changes the device
// through the standalone audio host and its device handle, and follows the
// host's configuration events (15708 and 15709 rebuild the device list,
// 15710 refreshes everything). Every accepted change is announced by one of
// the four index and latency signals, which the settings bridge connects to
// the host's storeSettings.
//
// User-interface thread only. Queries through the handle never wait: while
// a device change holds it they read as the defaults.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringListModel>

#include "app/event_target.h"

namespace VL::AB {

class AudioDevice;
class StandaloneAudioHost;

// The role of the one column of the driver, device and port models.
constexpr int kNameRole = Qt::UserRole + 1;

class QAudioDriverModel : public QAbstractListModel {
  Q_OBJECT

 public:
  QAudioDriverModel(StandaloneAudioHost* host, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The name of a row ("" when there is none).
  std::string nameAt(int row) const;
  // The first row holding exactly this name, or -1.
  int rowOf(const std::string& name) const;
  // Reads the driver names from the host again (a model reset).
  void rebuild();

 private:
  StandaloneAudioHost* host_;
  std::vector<std::string> names_;
};

class QAudioDeviceModel : public QAbstractListModel {
  Q_OBJECT

 public:
  QAudioDeviceModel(StandaloneAudioHost* host, const std::string& driverName, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Stores the driver whose devices are listed ("" lists every device) and
  // rebuilds inside a model reset.
  void setDriverName(const QString& name);
  const std::string& driverName() const { return driverName_; }
  // The device of a row (rows follow the order of the device objects), or
  // null when the row is not below the row count.
  AudioDevice* deviceAt(int row) const;
  // The first row whose name is exactly this one, or -1.
  int rowOfName(const std::string& name) const;

 public slots:
  void onDeviceListChanged();

 private:
  void rebuild();

  StandaloneAudioHost* host_;
  std::string driverName_;
  std::map<AudioDevice*, std::string> devices_;
};

class QAudioSettingsController : public QObject, public VL::UIA::EventTarget {
  Q_OBJECT
  Q_PROPERTY(int audioDriverIndex READ audioDriverIndex NOTIFY audioDriverIndexChanged)
  Q_PROPERTY(int audioDeviceIndex READ audioDeviceIndex NOTIFY audioDeviceIndexChanged)
  Q_PROPERTY(int sampleRateIndex READ sampleRateIndex NOTIFY sampleRateIndexChanged)
  Q_PROPERTY(uint latency READ latency NOTIFY latencyChanged)
  Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
  Q_PROPERTY(QObject* audioDriverModel READ audioDriverModel CONSTANT)
  Q_PROPERTY(QObject* audioDeviceModel READ audioDeviceModel CONSTANT)
  Q_PROPERTY(QObject* audioSampleRatesModel READ audioSampleRatesModel CONSTANT)
  // Buffers the current device lost since it was made (its xruns).
  Q_PROPERTY(quint64 xrunCount READ xrunCount NOTIFY xrunCountChanged)

 public:
  // The debug messages of the sample-rate steps.
  static constexpr const char* kRateNotInList =
      "QAudioSettingsController::updateCurrentSampleRate: Sample rate not in list of device sample rates";
  static constexpr const char* kNoRatesYet =
      "QAudioSettingsController::onSampleRateSelected: no sample rates available yet.";

  QAudioSettingsController(QObject* parent, StandaloneAudioHost* host);
  // Leaves the host's listeners first.
  ~QAudioSettingsController() override;

  int audioDriverIndex() const { return audioDriverIndex_; }
  int audioDeviceIndex() const { return audioDeviceIndex_; }
  int sampleRateIndex() const { return sampleRateIndex_; }
  uint latency() const { return latency_; }
  // "Unplugged" without a device, else "Running" or "Stopped" (translated).
  QString statusText() const;
  quint64 xrunCount() const { return xruns_; }
  QObject* audioDriverModel() const { return driverModel_; }
  QObject* audioDeviceModel() const { return deviceModel_; }
  QObject* audioSampleRatesModel() const { return sampleRatesModel_; }
  QAudioDriverModel* driverModel() const { return driverModel_; }
  QAudioDeviceModel* deviceModel() const { return deviceModel_; }
  QStringListModel* sampleRatesModel() const { return sampleRatesModel_; }
  const std::string& driverName() const { return driverName_; }
  const std::string& deviceName() const { return deviceName_; }

  // 15708 and 15709: the device model is rebuilt; 15710: refresh; the host's
  // xrun event: the count is read again. Others are not handled.
  bool handleEvent(int id, void* data, int extra) override;

  // Reads everything back from the host and the handle (see the indexes).
  void refresh();
  void syncDriverIndex();
  void syncDeviceIndex();
  void updateSampleRates();
  void updateCurrentSampleRate();

 public slots:
  void onAudioDriverSelected(int audioDriverIndex);
  void onAudioDeviceSelected(int audioDeviceIndex);
  void onSampleRateSelected(int sampleRateIndex);
  void onLatencySelected(uint newLatency);

 signals:
  void audioDriverIndexChanged();
  void audioDeviceIndexChanged();
  void sampleRateIndexChanged();
  void latencyChanged();
  void statusChanged(QString newStatus);
  void xrunCountChanged();

 private:
  void readLatency();
  void updateStatus();
  void readXruns();

  StandaloneAudioHost* host_;
  QAudioDriverModel* driverModel_;
  QAudioDeviceModel* deviceModel_;
  QStringListModel* sampleRatesModel_;
  int audioDeviceIndex_ = -1;
  int audioDriverIndex_ = -1;
  int sampleRateIndex_ = 0;
  uint32_t latency_ = 0;
  std::string driverName_;
  std::string deviceName_;
  QString lastStatus_;
  quint64 xruns_ = 0;
};

}  // namespace VL::AB
