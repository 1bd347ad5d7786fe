#include "ui/editor/editor_trace.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include <functional>
#include <map>

#include "rack/component/parameter.h"
#include "ui/editor/ampora_editor.h"
#include "ui/editor/control_lookup.h"
#include "ui/objects/panel/bool_int_parameter_ui.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/panel/float_parameter_ui.h"
#include "ui/objects/rack/rack_model.h"

namespace vl::ampora::gui {

std::unique_ptr<EditorTrace> EditorTrace::fromEnvironment() {
  const QString path = qEnvironmentVariable(kVariable);
  if (path.isEmpty()) return nullptr;
  return std::make_unique<EditorTrace>(path);
}

EditorTrace::EditorTrace(const QString& path) : path_(path) {}

QString EditorTrace::field(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  return out;
}

bool EditorTrace::write(int tick, const QStringList& lines) {
  if (written_ && lines == last_) return false;
  QFile file(path_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
  QTextStream out(&file);
  out << "snapshot\t" << tick << '\n';
  for (const QString& line : lines) out << line << '\n';
  out << "end\n";
  out.flush();
  last_ = lines;
  written_ = true;
  return true;
}

namespace {

QString rect(const QRect& r) {
  return QStringLiteral("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The panel and the engine parameter of a parameter object.
bool describeParameter(QObject* object, QString& panel, QString& id) {
  const vl::ampora::qt::ParameterBridgeQt* bridge = nullptr;
  if (auto* f = qobject_cast<vl::ampora::qt::QFloatParameterUIBase*>(object))
    bridge = f;
  else if (auto* b = qobject_cast<vl::ampora::qt::QBoolParameterUI*>(object))
    bridge = b;
  else if (auto* i = qobject_cast<vl::ampora::qt::QIntParameterUI*>(object))
    bridge = i;
  const VL::ORA::COMP::ParameterBase* p = bridge != nullptr ? bridge->engineParameter() : nullptr;
  if (p == nullptr) return false;
  panel = bridge->owner() != nullptr ? bridge->owner()->name() : QString();
  id = QString::fromUtf8(p->id().c_str());
  return true;
}

// Every visible item in the walk's order (the last child first), with
// `visit` called for each.
void walkVisible(QQuickItem* root, const std::function<void(QQuickItem*)>& visit) {
  std::vector<QQuickItem*> stack{root};
  while (!stack.empty()) {
    QQuickItem* item = stack.back();
    stack.pop_back();
    if (item == nullptr || !item->isVisible()) continue;
    visit(item);
    for (QQuickItem* child : item->childItems()) stack.push_back(child);
  }
}

QString plainText(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('&'));
  return EditorTrace::field(out);
}

}  // namespace

void AmporaEditor::writeTrace() {
  QStringList lines;
  QQuickWindow* window = quickWindow();
  QQuickItem* content = window != nullptr ? window->contentItem() : nullptr;

  // The rack's rows, with the rectangle of the item that shows each panel
  // (its "qComponentUI" property); an empty one when none does.
  std::map<const QObject*, QRect> panelRects;
  std::vector<std::pair<QQuickItem*, QObject*>> controls;
  if (content != nullptr) {
    walkVisible(content, [&](QQuickItem* item) {
      const QVariant panel = item->property("qComponentUI");
      if (QObject* object = panel.value<QObject*>())
        if (panelRects.count(object) == 0)
          panelRects[object] = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
      const QVariant param = item->property("param");
      const QVariant automation = item->property("automationParameter");
      if (QObject* object = param.value<QObject*>())
        if (automation.isValid()) controls.emplace_back(item, object);
    });
  }
  if (rack_ != nullptr) {
    int index = 0;
    for (const vl::ampora::qt::IndexedQComponentUI& row : rack_->rows()) {
      const vl::ampora::qt::QComponentUI* panel = row.panel.data();
      const auto it = panelRects.find(panel);
      lines << QStringLiteral("row\t%1\t%2\t%3")
                   .arg(index++)
                   .arg(EditorTrace::field(panel != nullptr ? panel->name() : QString()))
                   .arg(rect(it != panelRects.end() ? it->second : QRect()));
    }
  }
  for (const auto& control : controls) {
    QString panel, id;
    if (!describeParameter(control.second, panel, id)) continue;
    int automationIndex = -1;
    const QVariant value = control.first->property("automationParameter");
    bool ok = false;
    automationIndex = value.toInt(&ok);
    if (!ok) automationIndex = -1;
    const QPointF centre = control.first->mapToScene(QPointF(control.first->width() / 2, control.first->height() / 2));
    lines << QStringLiteral("control\t%1\t%2\t%3\t%4\t%5")
                 .arg(EditorTrace::field(panel), EditorTrace::field(id))
                 .arg(automationIndex)
                 .arg(qRound(centre.x()))
                 .arg(qRound(centre.y()));
  }

  // The open menus' entries. A submenu's path is its parent's path and its
  // title.
  std::vector<QMenu*> menus;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(widget))
      if (menu->isVisible()) menus.push_back(menu);
  std::function<QString(const QMenu*, int)> pathOf = [&](const QMenu* menu, int depth) -> QString {
    if (depth > 8) return QString();
    for (const QMenu* other : menus)
      for (const QAction* action : other->actions())
        if (action->menu() == menu) {
          const QString parent = pathOf(other, depth + 1);
          return parent.isEmpty() ? plainText(action->text()) : parent + QLatin1Char('/') + plainText(action->text());
        }
    return QString();
  };
  for (const QMenu* menu : menus) {
    const QString path = pathOf(menu, 0);
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      const QRect local = menu->actionGeometry(action);
      const QRect screen(menu->mapToGlobal(local.topLeft()), local.size());
      const QString text =
          path.isEmpty() ? plainText(action->text()) : path + QLatin1Char('/') + plainText(action->text());
      lines << QStringLiteral("entry\t%1\t%2\t%3\t%4")
                   .arg(text)
                   .arg(action->isEnabled() ? 1 : 0)
                   .arg(action->isChecked() ? 1 : 0)
                   .arg(rect(screen));
    }
  }
  trace_->write(tickCount_, lines);
}

}  // namespace vl::ampora::gui
