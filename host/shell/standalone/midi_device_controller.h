#pragma once

// The MIDI page of the standalone application's preferences (context
// property "midiDeviceController"): the MIDI input and output ports the host
// knows, whether each runs, switching them on and off by id, and the MIDI
// clock offset.
//
// User-interface thread only. Status queries never wait (a port whose
// mutex a writer holds reads as not running, "off"); switching a port takes
// its mutex exclusively.

#include <vector>

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include "app/event_target.h"

namespace VL::AB {

class MidiPortHandle;
class StandaloneAudioHost;

class QMIDIDeviceModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Roles {
    kNameRole = Qt::UserRole + 1,
    kStatusRole,
    kStatusBoolRole,
    kIdRole,
  };

  // direction: 1 outputs, 0 inputs. The list is filled at once.
  QMIDIDeviceModel(StandaloneAudioHost* host, int direction, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<MidiPortHandle*>& ports() const { return ports_; }

 public slots:
  // Lists the host's port handles of this direction that have a port, in
  // chain order (a model reset).
  void updateDeviceList();

 private:
  void fill();

  StandaloneAudioHost* host_;
  int direction_;
  std::vector<MidiPortHandle*> ports_;
  QString on_;
  QString off_;
};

class QMIDIDeviceController : public QObject, public VL::UIA::EventTarget {
  Q_OBJECT
  Q_PROPERTY(QObject* midiInputModel READ midiInputModel CONSTANT)
  Q_PROPERTY(QObject* midiOutputModel READ midiOutputModel CONSTANT)

 public:
  QMIDIDeviceController(QObject* parent, StandaloneAudioHost* host);
  ~QMIDIDeviceController() override;

  QObject* midiInputModel() const { return inputModel_; }
  QObject* midiOutputModel() const { return outputModel_; }
  QMIDIDeviceModel* inputModel() const { return inputModel_; }
  QMIDIDeviceModel* outputModel() const { return outputModel_; }

  // 15711, 15712 and 15713 update both models.
  bool handleEvent(int id, void* data, int extra) override;

 public slots:
  // The whole number toward zero, times 1000, to the host's MIDI clock.
  void clockOffsetChanged(float value);
  // The first port whose id is exactly this one: opened if closed, started
  // if stopped; an unknown id changes nothing.
  void turnMidiDeviceOn(QString name);
  // The first port whose id is this one: when open, stopped if it runs,
  // then closed.
  void turnMidiDeviceOff(QString name);

 private:
  MidiPortHandle* findPort(const QString& id) const;
  void updateModels();

  StandaloneAudioHost* host_;
  QMIDIDeviceModel* inputModel_ = nullptr;
  QMIDIDeviceModel* outputModel_ = nullptr;
};

}  // namespace VL::AB
