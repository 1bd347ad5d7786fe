#include "host/shell/standalone/midi_device_controller.h"

#include <cmath>
#include <map>
#include <string>

#include "host/shell/instrument.h"
#include "host/shell/standalone/standalone_audio_host.h"

namespace VL::AB {

// ---------------------------------------------------------------------------
// Model

QMIDIDeviceModel::QMIDIDeviceModel(StandaloneAudioHost* host, int direction, QObject* parent)
    : QAbstractListModel(parent), host_(host), direction_(direction), on_(tr("on")), off_(tr("off")) {
  fill();
}

int QMIDIDeviceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ports_.size()); }

QVariant QMIDIDeviceModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (row < 0 || row >= int(ports_.size())) return QVariant();
  MidiPortHandle* port = ports_[size_t(row)];
  switch (role) {
    case kNameRole: {
      std::string text;
      port->name(text);
      return QString::fromStdString(text);
    }
    case kIdRole: {
      std::string text;
      port->id(text);
      return QString::fromStdString(text);
    }
    case kStatusRole: {
      if (!port->isRunning()) return off_;
      std::map<std::string, std::string> texts;
      IInstrument* instrument = host_ != nullptr ? host_->instrument() : nullptr;
      if (instrument != nullptr && instrument->midiPortStatusTexts(texts, direction_ == 1)) {
        auto it = texts.find(std::to_string(port->key()));
        if (it != texts.end()) return QString::fromStdString(it->second);
      }
      return on_;
    }
    case kStatusBoolRole:
      return port->isRunning();
    default:
      return QVariant();
  }
}

QHash<int, QByteArray> QMIDIDeviceModel::roleNames() const {
  return {{kNameRole, QByteArrayLiteral("name")},
          {kStatusRole, QByteArrayLiteral("status")},
          {kStatusBoolRole, QByteArrayLiteral("statusBool")},
          {kIdRole, QByteArrayLiteral("id")}};
}

void QMIDIDeviceModel::fill() {
  ports_.clear();
  if (host_ == nullptr) return;
  std::vector<MidiPortHandle*> all;
  host_->midiPorts(all);
  for (MidiPortHandle* h : all)
    if (h->direction() == direction_ && h->port() != nullptr) ports_.push_back(h);
}

void QMIDIDeviceModel::updateDeviceList() {
  beginResetModel();
  fill();
  endResetModel();
}

// ---------------------------------------------------------------------------
// Controller

QMIDIDeviceController::QMIDIDeviceController(QObject* parent, StandaloneAudioHost* host)
    : QObject(parent), host_(host) {
  QObject* owner = parent != nullptr ? parent : this;
  outputModel_ = new QMIDIDeviceModel(host, 1, owner);
  inputModel_ = new QMIDIDeviceModel(host, 0, owner);
  if (host_ != nullptr) host_->addListener(this);
}

QMIDIDeviceController::~QMIDIDeviceController() {
  if (host_ != nullptr) host_->removeListener(this);
}

bool QMIDIDeviceController::handleEvent(int id, void* data, int extra) {
  (void)data;
  (void)extra;
  switch (id) {
    case StandaloneAudioHost::kEventMidiPortsChanged:
    case StandaloneAudioHost::kEventMidiInputsChanged:
    case StandaloneAudioHost::kEventMidiOutputsChanged:
      updateModels();
      return true;
    default:
      return false;
  }
}

void QMIDIDeviceController::updateModels() {
  inputModel_->updateDeviceList();
  outputModel_->updateDeviceList();
}

MidiPortHandle* QMIDIDeviceController::findPort(const QString& id) const {
  if (host_ == nullptr) return nullptr;
  const std::string wanted = id.toStdString();
  std::vector<MidiPortHandle*> ports;
  host_->midiPorts(ports);
  for (MidiPortHandle* h : ports) {
    std::string text;
    h->id(text);
    if (text == wanted) return h;
  }
  return nullptr;
}

void QMIDIDeviceController::clockOffsetChanged(float value) {
  if (host_ == nullptr || !std::isfinite(value)) return;
  // Whole units of the page only; the clock counts thousandths. Values
  // beyond what the clock can hold are held at its ends.
  const double whole = std::trunc(double(value));
  const double limit = 9.2e15;
  host_->setMidiClockOffset(int64_t(std::max(-limit, std::min(limit, whole))) * 1000);
}

void QMIDIDeviceController::turnMidiDeviceOn(QString name) {
  MidiPortHandle* port = findPort(name);
  if (port == nullptr) return;
  if (port->port() != nullptr) {
    if (!port->isOpen()) port->open();
    if (!port->isRunning()) port->start();
  }
  updateModels();
}

void QMIDIDeviceController::turnMidiDeviceOff(QString name) {
  MidiPortHandle* port = findPort(name);
  if (port == nullptr) return;
  if (port->isOpen()) {
    if (port->isRunning()) port->stop();
    port->close();
  }
  updateModels();
}

}  // namespace VL::AB
