#include "ui/objects/shell/message_box.h"

#include <QQmlEngine>

namespace vl::ampora::qt {

void QMessageBoxButton::triggerAction() const {
  if (action_) action_();
}

QMessageBoxViewModel::QMessageBoxViewModel(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QMessageBoxViewModel::~QMessageBoxViewModel() = default;

QVariantList QMessageBoxViewModel::buttons() const {
  QVariantList list;
  list.reserve(int(buttons_.size()));
  for (const QMessageBoxButton& button : buttons_) list.append(QVariant::fromValue(button));
  return list;
}

void QMessageBoxViewModel::setContent(const QString& title, const QString& text,
                                      std::vector<QMessageBoxButton> buttons) {
  if (title != title_) {
    title_ = title;
    emit titleChanged();
  }
  if (text != text_) {
    text_ = text;
    emit textChanged();
  }
  buttons_ = std::move(buttons);
  emit updated();
}

}  // namespace vl::ampora::qt
