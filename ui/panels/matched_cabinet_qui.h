#pragma once

// The matched-cabinet panels: their integer parameter "Cab" chooses one of
// a fixed set of speaker cabinets, each named after the amplifier model it
// belongs to. The base QMatchedCabinetComponentUI turns "Cab" into the
// cabinet's name for QML (`cabinet`), steps through the cabinets (wrapping
// at both ends) and shows a popup list of them (QMatchedCabinetMenu: one
// checkable entry per cabinet in index order, the current one checked).
// Its meters show the component's output.
//
// RurudozAzaruzuRurQUI, the panel of the cabinet that amplifiers bring
// along (type 156000), binds after the base's "Pwr": "MV" float, "LL"
// bool, "c" float, "st" bool, "V" bool, "Cab" int over 0..22, and names the
// cabinets from the amplifier display names. An index without a name is
// left out (logged), not thrown.
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "rack/components/rurudoz_azaruzu_rur.h"
#include "ui/objects/panel/meter_component_ui.h"

namespace vl::ampora::qt {

class QMatchedCabinetMenu : public QObject {
  Q_OBJECT

 public:
  struct Entry {
    int index;
    QString name;
    bool checked;
  };
  // Makes the popup of the entries for the editor given to showMenu (null:
  // none); choosing an entry calls `menu.choose`.
  using PopupFactory =
      std::function<std::unique_ptr<QObject>(QMatchedCabinetMenu& menu, QObject* editor, const std::vector<Entry>&)>;
  static std::unique_ptr<QObject> widgetPopup(QMatchedCabinetMenu& menu, QObject* editor,
                                              const std::vector<Entry>& entries);

  QMatchedCabinetMenu(const std::map<int, QString>& names, const int& current);
  ~QMatchedCabinetMenu() override;

  // The entries as the next showing lists them.
  std::vector<Entry> entries() const;
  void choose(int index) { emit cabinetSelected(index); }
  void setPopupFactory(PopupFactory factory) { popupFactory_ = std::move(factory); }
  QObject* popup() const { return popup_.get(); }

 public slots:
  void showMenu(QObject* editor);

 signals:
  void cabinetSelected(int index);

 private:
  const std::map<int, QString>& names_;
  const int& current_;
  std::unique_ptr<QObject> popup_;
  PopupFactory popupFactory_;
};

class QMatchedCabinetComponentUI : public QStereoMeterComponentUI {
  Q_OBJECT
  Q_PROPERTY(QString cabinet READ cabinet NOTIFY cabinetChanged)

 public:
  explicit QMatchedCabinetComponentUI(VL::ORA::COMP::Component* component);

  // The name of the cabinet "Cab" holds now; empty for an index without
  // one.
  QString cabinet() const;
  Q_INVOKABLE void prevCabinet();
  Q_INVOKABLE void nextCabinet();
  Q_INVOKABLE void showCabinetMenu(QObject* editor) { cabinetMenu_.showMenu(editor); }

  // Writes the index through "Cab" (its gesture and undo step); nothing
  // for the current one.
  void selectCabinet(int index);
  const std::map<int, QString>& cabinetNames() const { return cabinetNames_; }
  int currentCabinet() const { return currentCabinet_; }
  QMatchedCabinetMenu& cabinetMenu() { return cabinetMenu_; }

 public slots:
  void updateContainerNesting() override;

 signals:
  void cabinetChanged();

 protected:
  // After the bindings: "Cab" limited to 0..maximum, the names of the
  // indices that have one, the current index, and "Cab"'s changes passed
  // on as cabinetChanged.
  void setUpCabinets(int maximum, const std::vector<int32_t>& indices, const std::map<int32_t, std::string>& names);
  QIntParameterUI* cabinetParameter() const;
  int cabinetValue() const;

 private:
  std::map<int, QString> cabinetNames_;
  int currentCabinet_ = 0;
  QMatchedCabinetMenu cabinetMenu_;
};

class RurudozAzaruzuRurQUI : public QMatchedCabinetComponentUI {
  Q_OBJECT

 public:
  static constexpr int kMaxCabinet = 22;

  explicit RurudozAzaruzuRurQUI(VL::ORA::COMP::RurudozAzaruzuRur* component);

  QString name() const override { return QStringLiteral("RurudozAzaruzuRur"); }
  // The output peaks the cabinet's audio half published since the last
  // poll.
  std::pair<float, float> levels() override;
};

}  // namespace vl::ampora::qt
