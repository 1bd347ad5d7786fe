#include "host/shell/standalone/audio_routing_controller.h"

#include <string>

#include "host/shell/instrument.h"
#include "host/shell/standalone/audio_settings_controller.h"
#include "host/shell/standalone/standalone_audio_host.h"

namespace VL::AB {

namespace {

constexpr const char* kPlaceholder = "- not connected -";

// Channels and their suffixes by arrangement code.
struct Arrangement {
  int channels;
  const char* suffixes[8];
};

const Arrangement& arrangementOf(int32_t code) {
  static const Arrangement kTable[] = {
      {0, {}},
      {1, {""}},
      {2, {"L", "R"}},
      {3, {"L", "R", "Cs"}},
      {3, {"L", "R", "C"}},
      {4, {"L", "R", "Ls", "Rs"}},
      {5, {"L", "R", "C", "Ls", "Rs"}},
      {6, {"L", "R", "C", "LFE", "Ls", "Rs"}},
      {7, {"L", "R", "C", "LFE", "Ls", "Rs", "Cs"}},
      {8, {"L", "R", "C", "LFE", "Ls", "Rs", "Lc", "Rc"}},
  };
  if (code < 0) return kTable[0];
  return kTable[code >= 9 ? 9 : code];
}

bool channelCount(StandaloneAudioHost* host, int direction, int32_t& count) {
  count = 0;
  if (host == nullptr) return false;
  return direction == 1 ? host->deviceHandle().outputChannelCount(count)
                        : host->deviceHandle().inputChannelCount(count);
}

bool channelName(StandaloneAudioHost* host, int direction, uint32_t channel, std::string& name) {
  return direction == 1 ? host->deviceHandle().outputChannelName(channel, name)
                        : host->deviceHandle().inputChannelName(channel, name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Routing model

QAudioRoutingModel::QAudioRoutingModel(StandaloneAudioHost* host, int direction, QObject* parent)
    : QAbstractListModel(parent), host_(host), direction_(direction) {
  buildInternalNames();
  buildExternalNames();
}

int QAudioRoutingModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : internalPortNames_.size();
}

int QAudioRoutingModel::route(int row) const {
  if (host_ == nullptr || row < 0) return -1;
  const std::vector<int32_t>& table = direction_ == 1 ? host_->outputRouting() : host_->inputRouting();
  return size_t(row) < table.size() ? table[size_t(row)] : -1;
}

QVariant QAudioRoutingModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (row < 0 || row >= internalPortNames_.size()) return QVariant();
  switch (role) {
    case kInternalPortNameRole:
      return internalPortNames_.at(row);
    case kExternalPortNameRole: {
      const int r = route(row);
      if (r == -1) return tr(kPlaceholder);
      if (r + 1 >= 0 && r + 1 < externalPortNames_.size()) return externalPortNames_.at(r + 1);
      return QVariant();
    }
    case kInternalPortIndexRole:
      return row;
    case kExternalPortIndexRole:
      return route(row) + 1;
    default:
      return QVariant();
  }
}

QHash<int, QByteArray> QAudioRoutingModel::roleNames() const {
  return {{kInternalPortNameRole, QByteArrayLiteral("internalPortName")},
          {kExternalPortNameRole, QByteArrayLiteral("externalPortName")},
          {kInternalPortIndexRole, QByteArrayLiteral("internalPortIndex")},
          {kExternalPortIndexRole, QByteArrayLiteral("externalPortIndex")}};
}

void QAudioRoutingModel::buildInternalNames() {
  internalPortNames_.clear();
  if (host_ == nullptr) return;
  const int n = int(direction_ == 1 ? host_->outputs() : host_->inputs());
  if (n == 0) return;
  IInstrument* instrument = host_->instrument();
  if (instrument == nullptr) return;
  int total = 0;
  // The groups must add up to the channel count; an instrument whose groups
  // never do is asked for kMaxGroups groups at most.
  for (int32_t g = 0; total < n && g < kMaxGroups; ++g) {
    ChannelInfo info;
    info.maxNameLength = 64;
    const bool ok =
        direction_ == 1 ? instrument->getOutputProperties(g, info) : instrument->getInputProperties(g, info);
    if (!ok) break;
    const Arrangement& a = arrangementOf(info.arrangement);
    const QString group = QString::fromStdString(info.name);
    for (int c = 0; c < a.channels; ++c) {
      if (info.arrangement == 1)
        internalPortNames_.append(group);
      else
        internalPortNames_.append(group + QLatin1Char(' ') + QLatin1String(a.suffixes[c]));
    }
    total += a.channels;
  }
}

void QAudioRoutingModel::buildExternalNames() {
  externalPortNames_.clear();
  externalPortNames_.append(tr(kPlaceholder));
  int32_t count = 0;
  channelCount(host_, direction_, count);
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    const QString text =
        channelName(host_, direction_, uint32_t(i), name) ? QString::fromStdString(name) : tr(kPlaceholder);
    externalPortNames_.append(QStringLiteral("%1: %2").arg(i + 1).arg(text));
  }
}

void QAudioRoutingModel::updateRoutingTable() {
  beginResetModel();
  buildInternalNames();
  buildExternalNames();
  endResetModel();
}

void QAudioRoutingModel::onPortMappingChanged(int internalPortIndex, int externalPortIndex) {
  if (host_ == nullptr) return;
  const int r = route(internalPortIndex);
  if (externalPortIndex == r + 1) return;
  AudioDeviceHandle& handle = host_->deviceHandle();
  const bool wasRunning = handle.isRunning();
  if (wasRunning) handle.stop();
  const bool changed = internalPortIndex >= 0 &&
                       host_->setChannelRoute(uint32_t(internalPortIndex), externalPortIndex - 1, direction_ == 1);
  // A refused change still restarts a device that ran.
  if (wasRunning) handle.start();
  if (changed) updateRoutingTable();
}

// ---------------------------------------------------------------------------
// Port model

QAudioRoutingPortModel::QAudioRoutingPortModel(StandaloneAudioHost* host, int direction, QObject* parent)
    : QAbstractListModel(parent), host_(host), direction_(direction) {
  updatePortNames();
}

int QAudioRoutingPortModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  int32_t count = 0;
  channelCount(host_, direction_, count);
  return int(count) + 1;
}

QVariant QAudioRoutingPortModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (role != kNameRole || row < 0) return QVariant();
  if (row == 0) return tr(kPlaceholder);
  const QString name = row - 1 < portNames_.size() ? portNames_.at(row - 1) : tr(kPlaceholder);
  return QStringLiteral("%1: %2").arg(row).arg(name);
}

QHash<int, QByteArray> QAudioRoutingPortModel::roleNames() const { return {{kNameRole, QByteArrayLiteral("name")}}; }

void QAudioRoutingPortModel::updatePortNames() {
  beginResetModel();
  portNames_.clear();
  int32_t count = 0;
  channelCount(host_, direction_, count);
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!channelName(host_, direction_, uint32_t(i), name)) name = kPlaceholder;
    portNames_.append(QString::fromStdString(name));
  }
  endResetModel();
}

// ---------------------------------------------------------------------------
// Controller

QAudioRoutingController::QAudioRoutingController(QObject* parent, StandaloneAudioHost* host)
    : QObject(parent), host_(host) {
  QObject* owner = parent != nullptr ? parent : this;
  portsOutputModel_ = new QAudioRoutingPortModel(host, 1, owner);
  portsInputModel_ = new QAudioRoutingPortModel(host, 0, owner);
  outputModel_ = new QAudioRoutingModel(host, 1, owner);
  inputModel_ = new QAudioRoutingModel(host, 0, owner);
  if (host_ != nullptr) host_->addListener(this);
}

QAudioRoutingController::~QAudioRoutingController() {
  if (host_ != nullptr) host_->removeListener(this);
}

bool QAudioRoutingController::handleEvent(int id, void* data, int extra) {
  (void)data;
  (void)extra;
  switch (id) {
    case StandaloneAudioHost::kEventDeviceListChanged:
    case StandaloneAudioHost::kEventDeviceListChangedToo:
    case StandaloneAudioHost::kEventDeviceChanged:
      inputModel_->updateRoutingTable();
      outputModel_->updateRoutingTable();
      portsInputModel_->updatePortNames();
      portsOutputModel_->updatePortNames();
      return true;
    default:
      return false;
  }
}

}  // namespace VL::AB
