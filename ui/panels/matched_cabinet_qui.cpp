#include "ui/panels/matched_cabinet_qui.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QtDebug>

#include "host/shell/editor_qml.h"
#include "rack/tables/amp_name_lists.h"
#include "ui/controls/popup_menu.h"
#include "ui/panels/panel_bindings.h"

namespace vl::ampora::qt {

// --- Menu ----------------------------------------------------------------------------------

QMatchedCabinetMenu::QMatchedCabinetMenu(const std::map<int, QString>& names, const int& current)
    : names_(names), current_(current), popupFactory_(&widgetPopup) {}

QMatchedCabinetMenu::~QMatchedCabinetMenu() = default;

std::vector<QMatchedCabinetMenu::Entry> QMatchedCabinetMenu::entries() const {
  std::vector<Entry> list;
  list.reserve(names_.size());
  for (const auto& [index, name] : names_) list.push_back({index, name, index == current_});
  return list;
}

std::unique_ptr<QObject> QMatchedCabinetMenu::widgetPopup(QMatchedCabinetMenu& menu, QObject* editor,
                                                          const std::vector<Entry>& entries) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  // Parented to the editor's window when the argument is the editor.
  auto* qmlEditor = qobject_cast<VL::AB::EditorQML*>(editor);
  auto popup = std::make_unique<vl::halvex::audiocomponentscommon::QPopupMenu>(qmlEditor);
  QPointer<QMatchedCabinetMenu> guard(&menu);
  for (const Entry& entry : entries) {
    QAction* action = popup->addAction(QString(entry.name).replace(QLatin1Char('&'), QLatin1String("&&")));
    action->setCheckable(true);
    action->setChecked(entry.checked);
    const int index = entry.index;
    QObject::connect(action, &QAction::triggered, popup.get(), [guard, index] {
      if (guard) guard->choose(index);
    });
  }
  popup->popup(QCursor::pos());
  return popup;
}

void QMatchedCabinetMenu::showMenu(QObject* editor) {
  // The previous popup goes first; the showing may run inside one of its
  // own actions, so it is hidden now and deleted from the event loop.
  if (popup_) {
    QObject* old = popup_.release();
    if (auto* widget = qobject_cast<QWidget*>(old)) widget->hide();
    old->deleteLater();
  }
  if (popupFactory_) popup_ = popupFactory_(*this, editor, entries());
}

// --- Panel base ----------------------------------------------------------------------------

QMatchedCabinetComponentUI::QMatchedCabinetComponentUI(VL::ORA::COMP::Component* component)
    : QStereoMeterComponentUI(component), cabinetMenu_(cabinetNames_, currentCabinet_) {
  connect(&cabinetMenu_, &QMatchedCabinetMenu::cabinetSelected, this, &QMatchedCabinetComponentUI::selectCabinet);
}

QIntParameterUI* QMatchedCabinetComponentUI::cabinetParameter() const {
  return qobject_cast<QIntParameterUI*>(parameters().value(QStringLiteral("Cab")).value<QObject*>());
}

int QMatchedCabinetComponentUI::cabinetValue() const {
  const QIntParameterUI* cab = cabinetParameter();
  return cab != nullptr ? cab->value() : currentCabinet_;
}

void QMatchedCabinetComponentUI::setUpCabinets(int maximum, const std::vector<int32_t>& indices,
                                               const std::map<int32_t, std::string>& names) {
  QIntParameterUI* cab = cabinetParameter();
  if (cab != nullptr) cab->setRange(0, maximum);
  for (int32_t index : indices) {
    const auto name = names.find(index);
    if (name == names.end()) {
      qWarning("%s: cabinet %d has no name; left out", this->name().toUtf8().constData(), int(index));
      continue;
    }
    cabinetNames_[index] = QString::fromUtf8(name->second.c_str());
  }
  currentCabinet_ = cabinetValue();
  if (cab != nullptr) connect(cab, &QIntParameterUI::onValueChanged, this, &QMatchedCabinetComponentUI::cabinetChanged);
}

QString QMatchedCabinetComponentUI::cabinet() const {
  const auto entry = cabinetNames_.find(cabinetValue());
  return entry != cabinetNames_.end() ? entry->second : QString();
}

void QMatchedCabinetComponentUI::selectCabinet(int index) {
  if (index == currentCabinet_) return;
  QIntParameterUI* cab = cabinetParameter();
  if (cab == nullptr) return;
  cab->setProperty("value", index);
  currentCabinet_ = cab->value();
  emit cabinetChanged();
}

void QMatchedCabinetComponentUI::nextCabinet() {
  if (cabinetNames_.empty()) return;
  auto at = cabinetNames_.find(currentCabinet_);
  if (at != cabinetNames_.end()) ++at;
  if (at == cabinetNames_.end()) at = cabinetNames_.begin();
  selectCabinet(at->first);
}

void QMatchedCabinetComponentUI::prevCabinet() {
  if (cabinetNames_.empty()) return;
  auto at = cabinetNames_.find(currentCabinet_);
  if (at == cabinetNames_.end() || at == cabinetNames_.begin())
    at = std::prev(cabinetNames_.end());
  else
    --at;
  selectCabinet(at->first);
}

void QMatchedCabinetComponentUI::updateContainerNesting() {
  QStereoMeterComponentUI::updateContainerNesting();
  currentCabinet_ = cabinetValue();
  emit cabinetChanged();
}

// --- The amplifiers' cabinet ---------------------------------------------------------------

namespace {

constexpr Binding kRurudozAzaruzuRurBindings[] = {
    {BindingKind::Float, "MV"},  // Volume
    {BindingKind::Bool, "LL"},   // Learn
    {BindingKind::Float, "c"},   // X-Fade
    {BindingKind::Bool, "st"},   // Stereo
    {BindingKind::Bool, "V"},    // Cab A/B
    {BindingKind::Int, "Cab"},   // Cabinet
};

}  // namespace

RurudozAzaruzuRurQUI::RurudozAzaruzuRurQUI(VL::ORA::COMP::RurudozAzaruzuRur* component)
    : QMatchedCabinetComponentUI(component) {
  bindParameters(*this, kRurudozAzaruzuRurBindings);
  setUpCabinets(kMaxCabinet, VL::ORA::COMP::availableCabinets(), VL::ORA::ampDisplayNames());
}

std::pair<float, float> RurudozAzaruzuRurQUI::levels() {
  auto* cabinet = dynamic_cast<VL::ORA::COMP::RurudozAzaruzuRur*>(component());
  VL::ORA::COMP::RurudozAzaruzuRurAU* audio = cabinet != nullptr ? cabinet->cabinetAudio() : nullptr;
  return audio != nullptr ? audio->takeOutputPeaks() : std::pair<float, float>(0.0f, 0.0f);
}

}  // namespace vl::ampora::qt
