#include "ui/controls/popup_menu.h"

#include "host/shell/editor_qml.h"

namespace vl::halvex::audiocomponentscommon {

QPopupMenu::QPopupMenu(VL::AB::EditorQt* editor) : QMenu(nullptr) {
  if (editor != nullptr) window_ = editor->window();
  if (window_) connect(window_.data(), &QWindow::visibilityChanged, this, &QMenu::hide);
  connect(this, &QMenu::aboutToHide, this, &QPopupMenu::onClose);
  setStyleSheet(QStringLiteral("font-size: 12px;"));
}

QPopupMenu::~QPopupMenu() = default;

void QPopupMenu::popupAtWidgetPos(unsigned int x, unsigned int y) {
  if (!window_) return;
  // Window coordinates beyond the int range cannot name a point of it.
  const QPoint local(int(std::min<unsigned int>(x, INT_MAX)), int(std::min<unsigned int>(y, INT_MAX)));
  popup(window_->mapToGlobal(local));
}

void QPopupMenu::onClose() {}

}  // namespace vl::halvex::audiocomponentscommon
