#pragma once

// QRack: the rack's own list model, published to QML as "qRack". Besides
// the rows (QContainer) it carries the rack view's edit requests as
// signals (insert, move, remove, select, drop files, load presets, show the
// context menu) that the rack connector carries out; QRack changes nothing
// itself. It holds the macros panel separately (shown below the list) and
// polls every panel once per editor tick (`updateComponentUIs`).
//
// Construction: QRack(macros panel, parent) right after the rack
// connector; the editor then connects the request signals to the
// connector's slots of the same names (see rack_connector.h).
// Threads: the user-interface thread.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

#include "ui/objects/rack/container_model.h"

namespace vl::ampora::qt {

class QRack : public QContainer {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::QComponentUI* macrosQComponentUI READ macrosQComponentUI CONSTANT)

 public:
  enum class InsertDirection { None = -1, InsertIntoContainer = 0, InsertBefore = 1, InsertAfter = 2, Replace = 3 };
  Q_ENUM(InsertDirection)

  explicit QRack(QComponentUI* macros = nullptr, QObject* parent = nullptr);

  QComponentUI* macrosQComponentUI() const { return macros_.data(); }

  Q_INVOKABLE bool multipleComponentsSelected() { return getNumSelectedComponents() > 1; }
  Q_INVOKABLE void showMenu(vl::ampora::qt::QComponentUI* panel) {
    emit showMenuRequested(getNumSelectedComponents() != 0, panel);
  }
  Q_INVOKABLE int getNumberOfNonFixComponents() const;
  Q_INVOKABLE bool containerSelected() const;

  // The editor's tick: the macros panel, then every row's panel in row
  // order (a container panel goes on into its children). Rows whose panel
  // was deleted are dropped first.
  void updateComponentUIs();
  // Empties the preset-menu caches of the rows whose component has one of
  // the types (the rack's own rows only).
  void clearPresetMenuCaches(const std::vector<int>& typeIds);

 public slots:
  void moveComponent(vl::ampora::qt::QComponentUI* reference, vl::ampora::qt::QRack::InsertDirection direction) {
    emit moveComponentRequested(reference, direction);
  }
  void insertComponent(int componentId, vl::ampora::qt::QComponentUI* reference,
                       vl::ampora::qt::QRack::InsertDirection direction, const QString& presetName,
                       const QString& bankName) {
    emit insertComponentRequested(componentId, reference, direction, presetName, bankName);
  }
  void insertComponent(int componentId, vl::ampora::qt::QComponentUI* reference,
                       vl::ampora::qt::QRack::InsertDirection direction, const QString& presetName) {
    emit insertComponentRequested(componentId, reference, direction, presetName, QString());
  }
  void insertComponent(int componentId, vl::ampora::qt::QComponentUI* reference,
                       vl::ampora::qt::QRack::InsertDirection direction) {
    emit insertComponentRequested(componentId, reference, direction, QString(), QString());
  }
  void removeSelectedComponents() { emit removeSelectedComponentsRequested(); }
  void setComponentSelection(vl::ampora::qt::QComponentUI* panel, bool ctrlModifier, bool shiftModifier) {
    emit setComponentSelectionRequested(panel, ctrlModifier, shiftModifier);
  }
  void setComponentSelectionByName(const QString& name, bool selected, bool ctrlModifier, bool shiftModifier) {
    emit setComponentSelectionByNameRequested(name, selected, ctrlModifier, shiftModifier);
  }
  void resetComponentSelection() { emit resetComponentSelectionRequested(); }
  // The selected rows plus the selected children of every container row.
  int getNumSelectedComponents() override;
  void processDroppedFiles(const QString& urls) { emit processDroppedFilesRequested(urls); }
  void loadPresetByName(const QString& name) { emit loadPresetByNameRequested(name); }

 signals:
  void maximizeRackRequested(vl::ampora::qt::IndexedQComponentUIs comps);
  void minimizeRackRequested(vl::ampora::qt::IndexedQComponentUIs comps);
  void moveComponentRequested(vl::ampora::qt::QComponentUI* reference,
                              vl::ampora::qt::QRack::InsertDirection direction);
  void insertComponentRequested(int componentId, vl::ampora::qt::QComponentUI* reference,
                                vl::ampora::qt::QRack::InsertDirection direction, const QString& presetName,
                                const QString& bankName);
  void removeSelectedComponentsRequested();
  void resetComponentSelectionRequested();
  void setComponentSelectionRequested(vl::ampora::qt::QComponentUI* panel, bool ctrlModifier, bool shiftModifier);
  void setComponentSelectionByNameRequested(const QString& name, bool selected, bool ctrlModifier, bool shiftModifier);
  void appendComponent(int componentId, vl::ampora::qt::QComponentUI* reference);
  void appendComponentPreset(int componentId, const QString& presetName, const QString& bankName);
  void loadComponentPreset(int componentId, const QString& name, const QString& bank);
  void showMenuRequested(bool componentsSelected, vl::ampora::qt::QComponentUI* panel);
  void processDroppedFilesRequested(const QString& urls);
  void loadPresetByNameRequested(const QString& name);

 private:
  QPointer<QComponentUI> macros_;
};

}  // namespace vl::ampora::qt
