#include "host/shell/standalone/audio_settings_controller.h"

#include <QtDebug>

#include "host/shell/standalone/standalone_audio_host.h"

namespace VL::AB {

namespace {

QHash<int, QByteArray> nameRoles() { return {{kNameRole, QByteArrayLiteral("name")}}; }

}  // namespace

// ---------------------------------------------------------------------------
// Driver model

QAudioDriverModel::QAudioDriverModel(StandaloneAudioHost* host, QObject* parent)
    : QAbstractListModel(parent), host_(host) {
  if (host_ != nullptr) host_->collectDriverNames(names_);
}

int QAudioDriverModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names_.size()); }

QVariant QAudioDriverModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (role != kNameRole || row < 0 || row >= int(names_.size())) return QVariant();
  return QString::fromStdString(names_[size_t(row)]);
}

QHash<int, QByteArray> QAudioDriverModel::roleNames() const { return nameRoles(); }

std::string QAudioDriverModel::nameAt(int row) const {
  return row >= 0 && row < int(names_.size()) ? names_[size_t(row)] : std::string();
}

int QAudioDriverModel::rowOf(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  return -1;
}

void QAudioDriverModel::rebuild() {
  beginResetModel();
  if (host_ != nullptr)
    host_->collectDriverNames(names_);
  else
    names_.clear();
  endResetModel();
}

// ---------------------------------------------------------------------------
// Device model

QAudioDeviceModel::QAudioDeviceModel(StandaloneAudioHost* host, const std::string& driverName, QObject* parent)
    : QAbstractListModel(parent), host_(host), driverName_(driverName) {
  rebuild();
}

int QAudioDeviceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(devices_.size()); }

QVariant QAudioDeviceModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (role != kNameRole || row < 0 || row >= int(devices_.size())) return QVariant();
  auto it = devices_.begin();
  std::advance(it, row);
  return QString::fromStdString(it->second);
}

QHash<int, QByteArray> QAudioDeviceModel::roleNames() const { return nameRoles(); }

void QAudioDeviceModel::setDriverName(const QString& name) {
  beginResetModel();
  driverName_ = name.toStdString();
  rebuild();
  endResetModel();
}

AudioDevice* QAudioDeviceModel::deviceAt(int row) const {
  if (row < 0 || row >= int(devices_.size())) return nullptr;
  auto it = devices_.begin();
  std::advance(it, row);
  return it->first;
}

int QAudioDeviceModel::rowOfName(const std::string& name) const {
  int row = 0;
  for (const auto& entry : devices_) {
    if (entry.second == name) return row;
    ++row;
  }
  return -1;
}

void QAudioDeviceModel::onDeviceListChanged() {
  beginResetModel();
  rebuild();
  endResetModel();
}

void QAudioDeviceModel::rebuild() {
  devices_.clear();
  if (host_ != nullptr) host_->collectDevices(driverName_, devices_);
}

// ---------------------------------------------------------------------------
// Controller

QAudioSettingsController::QAudioSettingsController(QObject* parent, StandaloneAudioHost* host)
    : QObject(parent),
      host_(host),
      // The models live as long as the controller's parent; without one
      // they are the controller's own children.
      driverModel_(new QAudioDriverModel(host, parent != nullptr ? parent : this)),
      deviceModel_(nullptr),
      sampleRatesModel_(new QStringListModel(parent != nullptr ? parent : this)) {
  deviceModel_ = new QAudioDeviceModel(host, driverModel_->nameAt(0), parent != nullptr ? parent : this);
  if (host_ != nullptr) host_->addListener(this);
  refresh();
}

QAudioSettingsController::~QAudioSettingsController() {
  if (host_ != nullptr) host_->removeListener(this);
}

QString QAudioSettingsController::statusText() const {
  if (host_ == nullptr) return tr("Unplugged");
  AudioDeviceHandle& handle = host_->deviceHandle();
  if (handle.device() == nullptr) return tr("Unplugged");
  return handle.isRunning() ? tr("Running") : tr("Stopped");
}

bool QAudioSettingsController::handleEvent(int id, void* data, int extra) {
  (void)data;
  (void)extra;
  switch (id) {
    case StandaloneAudioHost::kEventDeviceListChanged:
    case StandaloneAudioHost::kEventDeviceListChangedToo:
      deviceModel_->onDeviceListChanged();
      return true;
    case StandaloneAudioHost::kEventDeviceChanged:
      refresh();
      return true;
    case StandaloneAudioHost::kEventDeviceXrun:
      readXruns();
      return true;
    default:
      return false;
  }
}

void QAudioSettingsController::refresh() {
  syncDriverIndex();
  syncDeviceIndex();
  updateSampleRates();
  updateCurrentSampleRate();
  readLatency();
  readXruns();
  updateStatus();
}

void QAudioSettingsController::syncDriverIndex() {
  if (host_ == nullptr) return;
  const std::string name = host_->deviceHandle().driverName();
  int row = driverModel_->rowOf(name);
  if (row < 0) row = 0;
  if (name == driverName_ && row == audioDriverIndex_) return;
  driverName_ = name;
  audioDriverIndex_ = row;
  deviceModel_->setDriverName(QString::fromStdString(driverModel_->nameAt(row)));
  emit audioDriverIndexChanged();
}

void QAudioSettingsController::syncDeviceIndex() {
  if (host_ == nullptr) return;
  const std::string name = host_->deviceHandle().deviceName();
  int row = deviceModel_->rowOfName(name);
  if (row < 0) row = 0;
  if (name == deviceName_ && row == audioDeviceIndex_) return;
  deviceName_ = name;
  audioDeviceIndex_ = row;
  host_->selectDevice(deviceModel_->deviceAt(row), true);
  emit audioDeviceIndexChanged();
}

void QAudioSettingsController::updateSampleRates() {
  std::vector<uint32_t> rates;
  if (host_ != nullptr) host_->supportedSampleRates(rates);
  QStringList texts;
  for (uint32_t r : rates) texts.append(QString::number(r));
  sampleRatesModel_->setStringList(texts);
}

void QAudioSettingsController::updateCurrentSampleRate() {
  int32_t rate = 48000;
  if (host_ != nullptr) host_->deviceHandle().sampleRate(rate);
  const int row = sampleRatesModel_->stringList().indexOf(QString::number(rate));
  if (row < 0) {
    qDebug() << kRateNotInList;
    return;
  }
  if (row != sampleRateIndex_) {
    sampleRateIndex_ = row;
    emit sampleRateIndexChanged();
  }
}

void QAudioSettingsController::readLatency() {
  int32_t value = 0;
  if (host_ != nullptr) host_->deviceHandle().latency(value);
  const uint32_t latency = uint32_t(value < 0 ? 0 : value);
  if (latency != latency_) {
    latency_ = latency;
    emit latencyChanged();
  }
}

void QAudioSettingsController::readXruns() {
  AudioDevice* d = host_ != nullptr ? host_->deviceHandle().device() : nullptr;
  const quint64 count = d != nullptr ? d->xrunCount() : 0;
  if (count != xruns_) {
    xruns_ = count;
    emit xrunCountChanged();
  }
}

void QAudioSettingsController::updateStatus() {
  const QString status = statusText();
  if (status == lastStatus_) return;
  lastStatus_ = status;
  emit statusChanged(status);
}

void QAudioSettingsController::onAudioDriverSelected(int audioDriverIndex) {
  if (host_ == nullptr || audioDriverIndex == audioDriverIndex_ || audioDriverIndex < 0) return;
  AudioDeviceHandle& handle = host_->deviceHandle();
  const bool wasRunning = handle.isRunning();
  if (wasRunning) handle.stop();
  deviceModel_->setDriverName(QString::fromStdString(driverModel_->nameAt(audioDriverIndex)));
  host_->selectDevice(deviceModel_->deviceAt(audioDeviceIndex_), true);
  if (wasRunning) handle.start();
  if (handle.isOpen()) refresh();
}

void QAudioSettingsController::onAudioDeviceSelected(int audioDeviceIndex) {
  if (host_ == nullptr || audioDeviceIndex == audioDeviceIndex_ || audioDeviceIndex < 0) return;
  AudioDeviceHandle& handle = host_->deviceHandle();
  host_->selectDevice(deviceModel_->deviceAt(audioDeviceIndex), true);
  if (handle.isOpenAndStopped()) handle.start();
  if (handle.isOpen()) refresh();
}

void QAudioSettingsController::onSampleRateSelected(int sampleRateIndex) {
  const QStringList rates = sampleRatesModel_->stringList();
  if (rates.isEmpty()) {
    qDebug() << kNoRatesYet;
    return;
  }
  // Only rows of the list are ever offered; any other row is ignored.
  if (host_ == nullptr || sampleRateIndex < 0 || sampleRateIndex >= rates.size()) return;
  bool ok = false;
  const uint rate = rates.at(sampleRateIndex).toUInt(&ok, 10);
  if (!ok) return;
  int32_t current = 48000;
  host_->deviceHandle().sampleRate(current);
  if (int64_t(rate) == int64_t(current)) return;
  host_->setSampleRate(rate);
  updateCurrentSampleRate();
  readLatency();
}

void QAudioSettingsController::onLatencySelected(uint newLatency) {
  if (host_ == nullptr || newLatency == latency_) return;
  AudioDeviceHandle& handle = host_->deviceHandle();
  const bool wasRunning = handle.isRunning();
  if (wasRunning) handle.stop();
  int32_t value = int32_t(std::min<uint>(newLatency, uint(INT32_MAX)));
  handle.setLatency(value);
  host_->prepareBlockSize();
  if (wasRunning) handle.start();
  readLatency();
}

}  // namespace VL::AB
