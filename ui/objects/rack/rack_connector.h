#pragma once

// QRackConnector: the one interface object that changes the structure of
// the engine rack. It carries out the edit requests of the rack model
// (QRack), of the rack header and of the rack menu through the rack's own
// operations, each user action as one named undo step ("Insert Component",
// "Move Component", "Delete Selected Components", "Clear Rack") with one
// recompilation, and then tells the interface what the rack looks like:
//
// - the rack's selection copied into every panel's `selected` (each panel
//   hears `selectedChanged`, changed or not);
// - the visible panels with their rack positions (`updateRack`, for
//   QRack::updateModel), and each container panel's children
//   (QContainerComponentUI::setChildComponents);
// - the seven fixed components' visibility and "active" flags
//   (`updateRackHeader`, for QRackHeader::updateFixComponentVisibility),
//   computed without locks or allocation: parameter values and the tape
//   decks' atomic running flags;
// - the current rack preset's name (`presetNameChanged`).
//
// Edits made elsewhere (undo, redo, preset loads, pastes, the host) reach
// the interface through the rack's change callback, which the constructor
// installs (and the destructor removes): the editor's tick delivers it
// (Rack::deliverChange) and it runs onRackChanged.
//
// What the editor wires (construction, in this order):
//   QRackConnector connector(rack, editor);
//   QRack rackModel(<the macros component's panel>, editor);
//   QRackHeader header(editor);
//   connectRackObjects(connector, rackModel, header);   // every connection below
//   header.setDocumentModifiedCallback(...); header.setHasCurrentPresetCallback(...);
//   connector.setPresetName(<current name>); connector.onRackChanged();
// setupQml: the context properties "qRack" and "qRackHeader"; the QML
// types come from registerUiUncreatableTypes. Each tick: rack.deliverChange()
// (runs onRackChanged once per raised mark), then rackModel.updateComponentUIs()
// and connector.emitUpdateRackHeader().
//
// Bad input is refused with a log line and the rack unchanged: unknown or
// fixed type ids, a null or detached reference, a container into a
// container, `Replace` without a reference, fixed-component values outside
// 0..6, drop texts of more than kMaxDroppedEntries entries.
// A rack operation that throws leaves no transaction open and no
// compilation suppressed (both are scope guards); the slot logs it and
// refreshes the panels, so no exception crosses Qt's event loop.
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "rack/database/rack.h"
#include "ui/objects/rack/indexed_component_uis.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_model.h"

namespace VL::PM::PRS {
struct AQSoundInfo;
}

namespace vl::ampora::qt {

class QRackConnector : public QObject {
  Q_OBJECT

 public:
  static constexpr uint32_t kContainerType = 90000;
  static constexpr uint32_t kGlobalFxType = 99000;
  // A drop of more entries than this is refused whole.
  static constexpr int kMaxDroppedEntries = 256;

  // Imports a dropped rack preset file into the user's library and loads
  // it; true when it loaded (the browser controller fills it).
  using RackPresetFileLoader = std::function<bool(const std::string& path)>;
  // Loads the rack preset of the name (UTF-8); nothing without one.
  using PresetByNameLoader = std::function<void(const std::string& name)>;

  explicit QRackConnector(VL::ORA::DB::Rack& rack, QObject* parent = nullptr);
  ~QRackConnector() override;

  VL::ORA::DB::Rack& rack() { return rack_; }

  // The rack's change callback: selection flags, rows, header flags.
  void onRackChanged();
  // Every panel's `selected` from the rack's selection (depth first).
  void syncSelectionFlags();
  // The visible panels of the rack's own list with their positions (the
  // macros component's left out); each container panel gets its children.
  IndexedQComponentUIs collectPanels();
  // The header's flags as emitUpdateRackHeader computes them.
  void fixComponentFlags(QRackHeader::FixComponentsVisibility& visible, QRackHeader::FixComponentsActive& active) const;

  void setRackPresetFileLoader(RackPresetFileLoader loader) { rackPresetFileLoader_ = std::move(loader); }
  void setPresetByNameLoader(PresetByNameLoader loader) { presetByNameLoader_ = std::move(loader); }

  // The local files of a drop text: split at ",", each part a URL whose
  // commas are encoded "%2C"; non-file URLs are left out. Empty (logged)
  // for more than kMaxDroppedEntries parts.
  static std::vector<std::string> droppedLocalFiles(const QString& urls);
  // The inverse for the view: the URLs joined with ",", each one's commas
  // encoded.
  static QString joinDroppedUrls(const QStringList& urls);

 public slots:
  void emitUpdateRackHeader();
  void clearRack();
  void maximizeRack(const vl::ampora::qt::IndexedQComponentUIs& comps);
  void minimizeRack(const vl::ampora::qt::IndexedQComponentUIs& comps);
  void appendComponentPreset(int componentId, const QString& presetName, const QString& bankName);
  void appendComponentPreset(int componentId, const QString& presetName) {
    appendComponentPreset(componentId, presetName, QString());
  }
  void appendComponentPreset(int componentId) { appendComponentPreset(componentId, QString(), QString()); }
  void appendComponent(int componentId, vl::ampora::qt::QComponentUI* referenceQComponentUI);
  void insertComponent(int componentId, vl::ampora::qt::QComponentUI* referenceQComponentUI,
                       vl::ampora::qt::QRack::InsertDirection direction, const QString& presetName,
                       const QString& bankName);
  void insertComponent(int componentId, vl::ampora::qt::QComponentUI* referenceQComponentUI,
                       vl::ampora::qt::QRack::InsertDirection direction, const QString& presetName) {
    insertComponent(componentId, referenceQComponentUI, direction, presetName, QString());
  }
  void insertComponent(int componentId, vl::ampora::qt::QComponentUI* referenceQComponentUI,
                       vl::ampora::qt::QRack::InsertDirection direction) {
    insertComponent(componentId, referenceQComponentUI, direction, QString(), QString());
  }
  void enableDisableAutomation(vl::ampora::qt::QComponentUI* referenceQComponentUI);
  void loadComponentPreset(int componentId, const QString& presetName, const QString& presetBank);
  void moveComponent(vl::ampora::qt::QComponentUI* referenceQComponentUI,
                     vl::ampora::qt::QRack::InsertDirection direction);
  void removeSelectedComponents();
  void resetComponentSelection();
  void setComponentSelection(vl::ampora::qt::QComponentUI* qComponentUI, bool ctrlModifier, bool shiftModifier);
  void setComponentSelectionByName(const QString& name, bool selected, bool ctrlModifier, bool shiftModifier);
  void showHideFixComponent(vl::ampora::qt::QRackHeader::FixComponent fixComponent);
  void processDraggedFiles(const QString& urls);
  void setPresetName(const std::string& name) { emit presetNameChanged(QString::fromUtf8(name.c_str())); }
  void soundInfoChanged(const VL::PM::PRS::AQSoundInfo& info);
  void loadPresetByName(const QString& name);

 signals:
  void presetNameChanged(const QString& name);
  void updateRack(const vl::ampora::qt::IndexedQComponentUIs& rows);
  void updateRackHeader(const vl::ampora::qt::QRackHeader::FixComponentsVisibility& visible,
                        const vl::ampora::qt::QRackHeader::FixComponentsActive& active);

 private:
  // The shared insertion of insertComponent and the append slots.
  void insertAt(uint32_t typeId, VL::ORA::COMP::Component* reference, QRack::InsertDirection direction,
                const std::string& presetName, const std::string& bankName);
  // The component of a panel that stands in this rack; null otherwise.
  VL::ORA::COMP::Component* componentOf(const QComponentUI* panel) const;
  // The component's panel, made on first request; null when it has none
  // or making it failed (logged).
  static QComponentUI* panelOf(VL::ORA::COMP::Component* component);
  void refresh();
  // Runs an edit; an exception is logged, the panels refreshed.
  template <class Edit>
  void guarded(const char* what, Edit&& edit);

  VL::ORA::DB::Rack& rack_;
  RackPresetFileLoader rackPresetFileLoader_;
  PresetByNameLoader presetByNameLoader_;
};

// Every connection between the rack objects the editor makes (direct).
void connectRackObjects(QRackConnector& connector, QRack& rack, QRackHeader& header);

}  // namespace vl::ampora::qt
