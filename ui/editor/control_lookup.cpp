#include "ui/editor/control_lookup.h"

#include <QCursor>
#include <QHash>
#include <QMetaObject>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <string>
#include <utility>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/realtime_control_database.h"
#include "ui/controls/control_menu.h"
#include "ui/editor/ampora_editor.h"
#include "ui/objects/panel/parameter_control_menu.h"
#include "ui/objects/rack/rack_menu.h"

namespace vl::ampora::gui {

namespace {

// The property's index in the item's class, looked up once per class and
// property (-1: the class has no such property; a dynamic property is then
// read by name). Keyed by class name: QML objects carry per-object copies
// of their type's meta-object, so its address names no class for long,
// while every QML type has a class name of its own.
int propertyIndex(const QMetaObject* meta, const char* property) {
  static QHash<QByteArray, QHash<QByteArray, int>> cache;
  // The property names are the two string literals of this file.
  QHash<QByteArray, int>& perClass = cache[QByteArray::fromRawData(property, int(qstrlen(property)))];
  const QByteArray name = QByteArray::fromRawData(meta->className(), int(qstrlen(meta->className())));
  auto it = perClass.constFind(name);
  if (it != perClass.constEnd()) return it.value();
  const int index = meta->indexOfProperty(property);
  perClass.insert(QByteArray(meta->className()), index);
  return index;
}

QVariant readProperty(const QQuickItem* item, const char* property) {
  const QMetaObject* meta = item->metaObject();
  const int index = propertyIndex(meta, property);
  if (index >= 0) return meta->property(index).read(item);
  return item->property(property);
}

// A value is held unless the property is missing, null or a null object.
bool holdsValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return false;
  if (value.canConvert<QObject*>() && value.userType() == QMetaType::QObjectStar)
    return value.value<QObject*>() != nullptr;
  return true;
}

}  // namespace

QQuickItem* findTaggedItem(QQuickItem* root, QPointF scenePoint, const char* property, QVariant* value) {
  if (root == nullptr || property == nullptr) return nullptr;
  std::vector<QQuickItem*> stack;
  stack.reserve(64);
  stack.push_back(root);
  while (!stack.empty()) {
    QQuickItem* item = stack.back();
    stack.pop_back();
    if (item == nullptr || !item->isVisible()) continue;
    QVariant found = readProperty(item, property);
    if (holdsValue(found) && item->contains(item->mapFromScene(scenePoint))) {
      if (value != nullptr) *value = std::move(found);
      return item;
    }
    // Pushed in order, so the last child comes off first.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) stack.push_back(child);
  }
  return nullptr;
}

int automationParameterIn(QQuickItem* root, QPointF scenePoint) {
  QVariant value;
  if (findTaggedItem(root, scenePoint, "automationParameter", &value) == nullptr) return -1;
  int index = -1;
  return vl::halvex::audiocomponentscommon::controlMenuIntegerOf(value, index) ? index : -1;
}

QObject* parameterObjectIn(QQuickItem* root, QPointF scenePoint) {
  QVariant value;
  if (findTaggedItem(root, scenePoint, "param", &value) == nullptr) return nullptr;
  return value.canConvert<QObject*>() ? value.value<QObject*>() : nullptr;
}

}  // namespace vl::ampora::gui

// --- The editor's context menu -------------------------------------------------------------

namespace vl::ampora::gui {

QObject* AmporaEditor::parameterObjectAt(QPointF windowPoint) const {
  QQuickWindow* window = quickWindow();
  return window != nullptr ? parameterObjectIn(window->contentItem(), windowPoint) : nullptr;
}

VL::ORA::COMP::ParameterBase* AmporaEditor::engineParameterAt(QPointF windowPoint) const {
  return vl::ampora::qt::engineParameterOf(parameterObjectAt(windowPoint));
}

int AmporaEditor::automationParameterAt(QPointF windowPoint) const {
  QQuickWindow* window = quickWindow();
  return window != nullptr ? automationParameterIn(window->contentItem(), windowPoint) : -1;
}

void AmporaEditor::onShowMenuRequested(bool componentsSelected, vl::ampora::qt::QComponentUI* referenceComponent) {
  showContextMenuAt(QPointF(mapFromGlobal(QCursor::pos())), componentsSelected, referenceComponent);
}

bool AmporaEditor::showContextMenuAt(QPointF windowPoint, bool componentsSelected,
                                     vl::ampora::qt::QComponentUI* referenceComponent, bool open) {
  QObject* parameterObject = parameterObjectAt(windowPoint);
  const bool hasParameter = vl::ampora::qt::engineParameterOf(parameterObject) != nullptr;
  const int automationIndex = automationParameterAt(windowPoint);

  if (hasParameter && automationIndex != -1 && controlMenu_) {
    const QPoint screen = mapToGlobal(windowPoint.toPoint());
    if (open)
      controlMenu_->updateForParameter(automationIndex, parameterObject, screen);
    else
      controlMenu_->fillForParameter(automationIndex, parameterObject);
    return true;
  }

  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  VL::ORA::DB::RealTimeControlDatabase* realTime = document != nullptr ? document->realTimeControlDatabase() : nullptr;
  bool hasMidi = false, hasGlobalMidi = false;
  std::vector<std::string> descriptions;
  if (realTime != nullptr) {
    const VL::ORA::DB::AbstractEventDatabase& controls = realTime->remoteControl().events();
    hasMidi = controls.hasUserMidiAssignments();
    hasGlobalMidi = controls.hasGlobalMidiControl();
    descriptions = controls.listMidiAssignments();
  }
  if (!rackMenu_) return false;
  if (open)
    rackMenu_->showMenu(componentsSelected, hasMidi, hasGlobalMidi, referenceComponent, descriptions);
  else
    rackMenu_->update(componentsSelected, hasMidi, hasGlobalMidi, referenceComponent, descriptions);
  return false;
}

}  // namespace vl::ampora::gui
