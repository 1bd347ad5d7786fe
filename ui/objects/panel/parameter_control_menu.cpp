#include "ui/objects/panel/parameter_control_menu.h"

#include <cctype>
#include <string>

#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/modulation_database.h"
#include "rack/database/realtime_control_database.h"
#include "ui/objects/panel/bool_int_parameter_ui.h"
#include "ui/objects/panel/float_parameter_ui.h"

namespace vl::ampora::qt {

using VL::ORA::COMP::ParameterBase;

VL::ORA::COMP::ParameterBase* engineParameterOf(QObject* parameterObject) {
  if (parameterObject == nullptr) return nullptr;
  if (auto* f = qobject_cast<QFloatParameterUI*>(parameterObject)) return f->engineParameter();
  if (auto* b = qobject_cast<QBoolParameterUI*>(parameterObject)) return b->engineParameter();
  if (auto* i = qobject_cast<QIntParameterUI*>(parameterObject)) return i->engineParameter();
  return nullptr;
}

VL::ORA::DB::MacroControlDatabase* controllerDatabaseOf(const ParameterBase& parameter) {
  VL::ORA::DB::Database* database = parameter.database();
  VL::ORA::DB::RealTimeControlDatabase* realTime = database != nullptr ? database->realTimeControlDatabase() : nullptr;
  return realTime != nullptr ? &realTime->remoteControl().events() : nullptr;
}

VL::ORA::DB::MacroControl* macroControlOf(const ParameterBase& parameter) {
  const std::string& id = parameter.id();
  const size_t at = id.find("MCR");
  if (at == std::string::npos) return nullptr;
  const std::string rest = id.substr(0, at) + id.substr(at + 3);
  // A decimal number, nothing else; a malformed identifier names no control.
  if (rest.empty() || rest.size() > 6) return nullptr;
  int number = 0;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return nullptr;
    number = number * 10 + (c - '0');
  }
  VL::ORA::DB::MacroControlDatabase* controls = controllerDatabaseOf(parameter);
  if (controls == nullptr || number < 1) return nullptr;
  return controls->controlAt(number - 1);
}

QControlMenu::QControlMenu() = default;

QControlMenu::QControlMenu(VL::AB::EditorQt* editor) { buildMenu(editor, false, true, false); }

QControlMenu::~QControlMenu() = default;

void QControlMenu::buildMenu(VL::AB::EditorQt* editor, bool withModeToggle, bool withClearModifiers,
                             bool withHoldItem) {
  auto menu = std::make_unique<PopupMenu>(editor);
  holdModeAction_ = nullptr;
  clearModifiersAction_ = nullptr;
  if (withModeToggle) {
    connect(menu->addAction(tr("Toggle Knob/Button Mode")), &QAction::triggered, this,
            &QControlMenu::toggleMacroControlMode);
    menu->addSeparator();
  }
  if (withHoldItem) {
    holdModeAction_ = menu->addAction(QString());
    connect(holdModeAction_, &QAction::triggered, this, &QControlMenu::toggleHoldMode);
    menu->addSeparator();
  }
  learnAction_ = menu->addAction(QStringLiteral("Learn MIDI Control"));
  connect(learnAction_, &QAction::triggered, this, &QControlMenu::learn);
  menu->addSeparator();
  clearMidiAction_ = menu->addAction(QStringLiteral("Clear MIDI Control"));
  connect(clearMidiAction_, &QAction::triggered, this, &QControlMenu::clearMidi);
  if (withClearModifiers) {
    clearModifiersAction_ = menu->addAction(tr("Clear Modifiers"));
    connect(clearModifiersAction_, &QAction::triggered, this, &QControlMenu::clearModifiers);
  }
  menu->addSeparator();
  automationLine_ = menu->addAction(QString());
  automationLine_->setEnabled(false);
  midiLine_ = menu->addAction(QString());
  midiLine_->setEnabled(false);
  // The old popup goes with its items.
  popupMenu_ = std::move(menu);
}

ParameterBase* QControlMenu::parameter() const { return engineParameterOf(parameterObject_.data()); }

void QControlMenu::fillForParameter(int automationIndex, QObject* parameterObject) {
  if (!popupMenu_) return;
  parameterObject_ = parameterObject;
  automationLine_->setText(QStringLiteral("Host Automation ID: %1").arg(automationIndex + 1));
  ParameterBase* p = parameter();
  VL::ORA::DB::MacroControlDatabase* controls = p != nullptr ? controllerDatabaseOf(*p) : nullptr;
  const VL::ORA::DB::ControlAssignment* assignment =
      controls != nullptr ? controls->findMidiAssignmentForParameter(p) : nullptr;
  const VL::ORA::DB::MacroControl* controller = assignment != nullptr ? assignment->control() : nullptr;
  clearMidiAction_->setEnabled(assignment != nullptr);
  if (holdModeAction_ != nullptr) {
    const VL::ORA::DB::MacroControl* macro = p != nullptr ? macroControlOf(*p) : nullptr;
    const bool hold = macro != nullptr && !macro->toggleMode();
    holdModeAction_->setText(tr("%1 Hold Mode").arg(hold ? tr("Disable") : tr("Enable")));
  }
  if (controller != nullptr) {
    const std::string name = VL::ORA::AUDIO::controllerEventName(uint32_t(controller->eventCode()));
    midiLine_->setText(QStringLiteral("MIDI: %1").arg(QString::fromUtf8(name.c_str())));
  } else {
    midiLine_->setText(QStringLiteral("No MIDI Control"));
  }
}

void QControlMenu::updateForParameter(int automationIndex, QObject* parameterObject, const QPoint& position) {
  if (!popupMenu_) return;
  fillForParameter(automationIndex, parameterObject);
  if (popupMenu_->editorWindow() != nullptr) popupMenu_->popup(position);
}

void QControlMenu::learn() {
  ParameterBase* p = parameter();
  if (VL::ORA::DB::MacroControlDatabase* controls = p != nullptr ? controllerDatabaseOf(*p) : nullptr)
    controls->requestEventReport(p);
}

void QControlMenu::clearMidi() {
  ParameterBase* p = parameter();
  if (VL::ORA::DB::MacroControlDatabase* controls = p != nullptr ? controllerDatabaseOf(*p) : nullptr)
    controls->clearMidiControlOfParameter(p);
}

void QControlMenu::clearModifiers() {
  ParameterBase* p = parameter();
  VL::ORA::DB::Database* database = p != nullptr ? p->database() : nullptr;
  VL::ORA::DB::RealTimeControlDatabase* realTime = database != nullptr ? database->realTimeControlDatabase() : nullptr;
  if (realTime != nullptr) realTime->modulation().removeTargetConnections(*p);
}

void QControlMenu::toggleHoldMode() {
  ParameterBase* p = parameter();
  VL::ORA::DB::MacroControl* macro = p != nullptr ? macroControlOf(*p) : nullptr;
  if (macro == nullptr) return;
  macro->owner().setHoldMode(macro, macro->toggleMode());
  emit macroControlHoldModeChanged();
}

}  // namespace vl::ampora::qt
