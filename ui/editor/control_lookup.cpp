#include "ui/editor/control_lookup.h"

#include <QCursor>
#include <QMetaObject>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQmlListProperty>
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

// The walk in progress: no type can come or go while one runs (it runs on
// the user-interface thread without processing events).
int& walkGeneration() {
  static int generation = 0;
  return generation;
}

// The property of the item's class, looked up once per class and property
// (-1: the class has no such property). QML objects carry per-object copies
// of their type's meta-object, but the copies share the type's name text,
// so the name's address keys the class; the property found is checked by
// its name once per walk, so an address that a later type happens to reuse
// is looked up afresh.
QVariant readProperty(const QQuickItem* item, const char* property) {
  struct Entry {
    const char* className;
    const char* property;
    int index;
    int checkedIn;
  };
  static std::vector<Entry> cache;
  static size_t last = 0;
  const QMetaObject* meta = item->metaObject();
  const char* className = meta->className();
  Entry* entry = nullptr;
  // Neighbouring items are mostly of one class: the last entry first.
  if (last < cache.size() && cache[last].className == className && cache[last].property == property) {
    entry = &cache[last];
  } else {
    for (size_t i = 0; i < cache.size(); ++i)
      if (cache[i].className == className && cache[i].property == property) {
        entry = &cache[i];
        last = i;
        break;
      }
  }
  if (entry == nullptr) {
    cache.push_back({className, property, meta->indexOfProperty(property), walkGeneration()});
    last = cache.size() - 1;
    entry = &cache.back();
  }
  if (entry->checkedIn != walkGeneration()) {
    const bool holds = entry->index >= 0 && entry->index < meta->propertyCount() &&
                       qstrcmp(meta->property(entry->index).name(), property) == 0;
    if (!holds) entry->index = meta->indexOfProperty(property);
    entry->checkedIn = walkGeneration();
  }
  return entry->index >= 0 ? meta->property(entry->index).read(item) : QVariant();
}

// A value is held unless the property is missing, null or a null object.
bool holdsValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return false;
  if (value.userType() == QMetaType::QObjectStar) return value.value<QObject*>() != nullptr;
  return true;
}

// The point in a child's coordinates from the point in its parent's: a
// shift by the child's position for an item that is neither scaled,
// rotated nor transformed, else the full mapping from the scene.
QPointF childPoint(QQuickItem* child, QPointF parentPoint, QPointF scenePoint) {
  QQmlListProperty<QQuickTransform> transforms = child->transform();
  const int count = transforms.count != nullptr ? transforms.count(&transforms) : 0;
  if (child->scale() == 1.0 && child->rotation() == 0.0 && count == 0) return parentPoint - child->position();
  return child->mapFromScene(scenePoint);
}

}  // namespace

QQuickItem* findTaggedItem(QQuickItem* root, QPointF scenePoint, const char* property, QVariant* value) {
  if (root == nullptr || property == nullptr) return nullptr;
  ++walkGeneration();
  std::vector<std::pair<QQuickItem*, QPointF>> stack;
  stack.reserve(64);
  stack.emplace_back(root, root->mapFromScene(scenePoint));
  while (!stack.empty()) {
    QQuickItem* item = stack.back().first;
    const QPointF local = stack.back().second;
    stack.pop_back();
    if (item == nullptr || !item->isVisible()) continue;
    QVariant found = readProperty(item, property);
    if (holdsValue(found) && item->contains(local)) {
      if (value != nullptr) *value = std::move(found);
      return item;
    }
    // Pushed in order, so the last child comes off first.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) stack.emplace_back(child, childPoint(child, local, scenePoint));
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
