#pragma once

// The in-window message box: messages that need an answer are shown inside
// the editor's QML window, not as system dialogs.
//
// - QMessageBoxButton: a value (a gadget) with a caption and an action; every
//   copy runs the same action, so the copies QML receives through `buttons`
//   all work. A button without an action does nothing when pressed.
// - QMessageBoxViewModel: the title, the text and the buttons of the box
//   asked for last (the editor's property `messageBoxViewModel`). setContent
//   announces a changed title and text and always emits `updated`, upon
//   which the editor shows the message-box overlay; the box keeps its content
//   until the next one replaces it. Panels hold it through their
//   `messageBoxViewModel` property.
//
// Confirmation boxes show "NO" and "YES" in this order; only "YES" carries
// the action that was asked about.
//
// User-interface thread only.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

namespace vl::ampora::qt {

class QMessageBoxButton {
  Q_GADGET
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  QMessageBoxButton() = default;
  explicit QMessageBoxButton(QString text, std::function<void()> action = {})
      : text_(std::move(text)), action_(std::move(action)) {}

  QString text() const { return text_; }
  void setText(const QString& text) {
    if (text != text_) text_ = text;
  }
  bool hasAction() const { return static_cast<bool>(action_); }

  // Runs the action; nothing without one.
  Q_INVOKABLE void triggerAction() const;

 private:
  QString text_;
  std::function<void()> action_;
};

class QMessageBoxViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(QVariantList buttons READ buttons NOTIFY updated)

 public:
  explicit QMessageBoxViewModel(QObject* parent = nullptr);
  ~QMessageBoxViewModel() override;

  QString title() const { return title_; }
  QString text() const { return text_; }
  // A new list on every read: one QVariant holding a copy of each button,
  // in order.
  QVariantList buttons() const;
  const std::vector<QMessageBoxButton>& buttonList() const { return buttons_; }

  // Stores the title and the text (each announced only when it changed),
  // replaces the buttons and emits `updated`.
  void setContent(const QString& title, const QString& text, std::vector<QMessageBoxButton> buttons);

 signals:
  void textChanged();
  void titleChanged();
  void updated();

 private:
  QString title_;
  QString text_;
  std::vector<QMessageBoxButton> buttons_;
};

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::QMessageBoxButton)
