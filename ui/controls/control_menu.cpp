#include "ui/controls/control_menu.h"

#include <cmath>
#include <limits>

#include <QAction>
#include <QMetaMethod>
#include <QtDebug>

#include "host/shell/editor_qml.h"
#include "ui/controls/popup_menu.h"

namespace vl::halvex::audiocomponentscommon {

namespace {

// The parameter's converter: "convertValueToString(int)" of a C++ class, or
// a QML function of that name (which takes a variant).
QMetaMethod converterOf(const QObject* parameter) {
  const QMetaObject* meta = parameter->metaObject();
  for (const char* signature : {"convertValueToString(int)", "convertValueToString(QVariant)"}) {
    const int index = meta->indexOfMethod(signature);
    if (index >= 0) return meta->method(index);
  }
  return QMetaMethod();
}

}  // namespace

bool controlMenuIntegerOf(const QVariant& value, int& out) {
  if (!value.isValid() || value.isNull()) return false;
  switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
      break;
    default:
      return false;
  }
  bool ok = false;
  const double real = value.toDouble(&ok);
  if (!ok || !std::isfinite(real) || real != std::floor(real)) return false;
  if (real < double(std::numeric_limits<int>::min()) || real > double(std::numeric_limits<int>::max())) return false;
  out = int(real);
  return true;
}

QControlMenu::QControlMenu(QObject* parent) : QObject(parent), actionGroup_(new QActionGroup(this)) {}

QControlMenu::~QControlMenu() { releaseMenu(); }

QVariant QControlMenu::parameter() const { return QVariant::fromValue<QObject*>(parameter_.data()); }

void QControlMenu::setParameter(const QVariant& parameter) {
  QObject* object = parameter.canConvert<QObject*>() ? parameter.value<QObject*>() : nullptr;
  if (object == parameter_.data()) return;
  parameter_ = object;
  resetMenu();
  emit parameterChanged();
}

QObject* QControlMenu::pluginEditor() const { return pluginEditor_.data(); }

void QControlMenu::setPluginEditor(QObject* editor) {
  VL::AB::EditorQML* qmlEditor = qobject_cast<VL::AB::EditorQML*>(editor);
  if (qmlEditor == pluginEditor_.data()) return;
  pluginEditor_ = qmlEditor;
  resetMenu();
  emit editorChanged();
}

void QControlMenu::setMenuStrings(const QStringList& strings) {
  if (strings == menuStrings_) return;
  menuStrings_ = strings;
  resetMenu();
  emit menuStringsChanged();
}

void QControlMenu::releaseMenu() {
  if (!menu_) return;
  // The menu may be the one whose item is being chosen right now (the
  // parameter's change can make QML rebuild): it goes once control is back
  // in the event loop.
  QPopupMenu* old = menu_.release();
  old->hide();
  old->deleteLater();
}

void QControlMenu::resetMenu() {
  if (!parameter_ || !pluginEditor_ || pluginEditor_->window() == nullptr) {
    releaseMenu();
    return;
  }
  releaseMenu();
  menu_ = std::make_unique<QPopupMenu>(pluginEditor_.data());

  // The old actions go with their group, also deferred: one of them may be
  // emitting its triggered signal.
  QActionGroup* oldGroup = actionGroup_;
  actionGroup_ = new QActionGroup(this);
  if (oldGroup != nullptr) {
    oldGroup->setParent(nullptr);
    oldGroup->deleteLater();
  }

  int minimum = 0;
  int maximum = 0;
  if (!controlMenuIntegerOf(parameter_->property("minimumValue"), minimum) ||
      !controlMenuIntegerOf(parameter_->property("maximumValue"), maximum))
    return;
  if (maximum < minimum) return;
  if (qint64(maximum) - qint64(minimum) >= kMaxMenuItems) {
    qWarning("QControlMenu: the range %d to %d has too many values for a menu", minimum, maximum);
    return;
  }
  for (qint64 v = minimum; v <= maximum; ++v) {
    const int value = int(v);
    const QString text = textFor(value);
    if (text.isEmpty()) continue;
    QAction* action = new QAction(text, actionGroup_);
    action->setCheckable(true);
    action->setData(value);
    QPointer<QObject> target = parameter_;
    connect(action, &QAction::triggered, this, [target, value] {
      if (target) target->setProperty("value", value);
    });
  }
  menu_->addActions(actionGroup_->actions());
}

QString QControlMenu::textFor(int value) const {
  if (!menuStrings_.isEmpty() && value >= 0 && value < menuStrings_.size()) return menuStrings_.at(value);
  QObject* parameter = parameter_.data();
  if (parameter == nullptr) return QString();
  const QMetaMethod converter = converterOf(parameter);
  if (!converter.isValid()) return QString();
  QVariant result;
  bool called = false;
  if (converter.parameterType(0) == QMetaType::Int) {
    if (converter.returnType() == QMetaType::QString) {
      QString text;
      called = converter.invoke(parameter, Qt::DirectConnection, Q_RETURN_ARG(QString, text), Q_ARG(int, value));
      result = text;
    } else {
      called = converter.invoke(parameter, Qt::DirectConnection, Q_RETURN_ARG(QVariant, result), Q_ARG(int, value));
    }
  } else {
    called = converter.invoke(parameter, Qt::DirectConnection, Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, QVariant(value)));
  }
  if (!called) return QString();
  return result.canConvert<QString>() ? result.toString() : QString();
}

void QControlMenu::popupAtWidgetPos(int x, int y) {
  if (!menu_) return;
  int value = 0;
  const bool known = parameter_ && controlMenuIntegerOf(parameter_->property("value"), value);
  QAction* current = nullptr;
  if (known) {
    for (QAction* action : actionGroup_->actions()) {
      if (action->data().toInt() == value) {
        current = action;
        break;
      }
    }
  }
  if (current == nullptr) {
    qDebug("QControlMenu::parameter value invalid \n");
    // An exclusive group keeps its last choice checked; nothing is marked.
    if (QAction* checked = actionGroup_->checkedAction()) checked->setChecked(false);
  } else if (!current->isChecked()) {
    current->setChecked(true);
  }
  menu_->popupAtWidgetPos(unsigned(std::max(x, 0)), unsigned(std::max(y, 0)));
}

}  // namespace vl::halvex::audiocomponentscommon
