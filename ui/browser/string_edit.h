#pragma once

// The browser's editable values and name validation:
// - UserEditableString / UserEditableBool: a value the view models own and
//   QML shows, with `valueChanged` for any change and `valueEdited` for the
//   user's edits only (a text field's edit is stored by the string; a
//   switch's edit is only reported, and its owner calls setValue);
// - QBrowserStringEditModel: one name field's pair of backend functions,
//   one that checks a proposed name and one that applies it; both receive the
//   name simplified (outer white space removed, inner runs made one space);
// - QBrowserStringValidator: a QValidator for QML text fields that checks the
//   typed name through the edit model 500 ms after the last change and turns
//   the answer into the field's state and an error message.
// Threads: the user-interface thread only.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QValidator>

#include <functional>
#include <optional>

#include "platform/nonnull_function.h"
#include "ui/browser/browser_types.h"
#include "ui/browser/callback_guard.h"

namespace vl::ampora::qt {

class UserEditableString : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString value READ value WRITE editValue NOTIFY valueChanged)

 public:
  explicit UserEditableString(QObject* parent = nullptr) : QObject(parent) {}

  QString value() const { return value_; }
  // The user's edit: stores a different text, emits valueChanged, then
  // valueEdited.
  Q_INVOKABLE void editValue(const QString& value);
  // The owner's change: stores a different text and emits valueChanged only.
  void setValue(const QString& value);

 signals:
  void valueChanged(const QString& value);
  void valueEdited(const QString& value);

 private:
  QString value_;
};

class UserEditableBool : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY valueChanged)

 public:
  explicit UserEditableBool(QObject* parent = nullptr) : QObject(parent) {}

  bool value() const { return value_; }
  // Both only report the wish; the value follows when the owner calls
  // setValue.
  Q_INVOKABLE void editValue(bool value) { emit valueEdited(value); }
  Q_INVOKABLE void dispatchToggle() { emit valueEdited(!value_); }
  void setValue(bool value);

 signals:
  void valueChanged(bool value);
  void valueEdited(bool value);

 private:
  bool value_ = false;
};

class QBrowserStringEditModel : public QObject {
  Q_OBJECT

 public:
  using Error = std::optional<StringEditError>;
  using ErrorCallback = vl::nonnull_function<void(const Error&)>;
  using Function = std::function<void(const QString&, ErrorCallback)>;

  QBrowserStringEditModel(Function edit, Function check, QObject* parent = nullptr);

  // Applies the simplified name; a refusal is emitted as stringEditError.
  Q_INVOKABLE void edit(const QString& text);
  // Checks the simplified name; the answer goes to the callback.
  void check(const QString& text, ErrorCallback callback);

 signals:
  // Always carries a value.
  void stringEditError(const Error& error);
  void reset();

 private:
  Function edit_;
  Function check_;
  CallbackGuard guard_;
};

class QBrowserStringValidator : public QValidator {
  Q_OBJECT
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
  Q_PROPERTY(bool showError READ showError NOTIFY stateChanged)
  Q_PROPERTY(bool validating READ validating NOTIFY stateChanged)
  Q_PROPERTY(vl::ampora::qt::QBrowserStringEditModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(
      QString unavailableMessage READ unavailableMessage WRITE setUnavailableMessage NOTIFY unavailableMessageChanged)
  Q_PROPERTY(QString invalidMessage READ invalidMessage WRITE setInvalidMessage NOTIFY invalidMessageChanged)
  Q_PROPERTY(QString emptyMessage READ emptyMessage WRITE setEmptyMessage NOTIFY emptyMessageChanged)
  Q_PROPERTY(QString tooLongMessage READ tooLongMessage WRITE setTooLongMessage NOTIFY tooLongMessageChanged)
  Q_PROPERTY(QString unknownErrorMessage READ unknownErrorMessage WRITE setUnknownErrorMessage NOTIFY
                 unknownErrorMessageChanged)

 public:
  using Error = QBrowserStringEditModel::Error;
  static constexpr int kDelayMs = 500;

  explicit QBrowserStringValidator(QObject* parent = nullptr);

  State validate(QString& input, int& pos) const override;
  void fixup(QString&) const override {}

  State state() const { return state_; }
  QString errorMessage() const;
  bool showError() const { return state_ == Invalid && !errorMessage().isEmpty(); }
  bool validating() const { return state_ == Intermediate; }

  QBrowserStringEditModel* model() const { return model_.data(); }
  void setModel(QBrowserStringEditModel* model);

  QString unavailableMessage() const { return unavailableMessage_; }
  QString invalidMessage() const { return invalidMessage_; }
  QString emptyMessage() const { return emptyMessage_; }
  QString tooLongMessage() const { return tooLongMessage_; }
  QString unknownErrorMessage() const { return unknownErrorMessage_; }
  void setUnavailableMessage(const QString& text);
  void setInvalidMessage(const QString& text);
  void setEmptyMessage(const QString& text);
  void setTooLongMessage(const QString& text);
  void setUnknownErrorMessage(const QString& text);

 signals:
  void errorMessageChanged();
  void stateChanged();
  void modelChanged();
  void unavailableMessageChanged();
  void invalidMessageChanged();
  void emptyMessageChanged();
  void tooLongMessageChanged();
  void unknownErrorMessageChanged();

 private slots:
  void handleError(const vl::ampora::qt::QBrowserStringValidator::Error& error);

 private:
  void check();

  // validate() is const in QValidator but records the input and restarts the
  // delay: these are the validator's own bookkeeping.
  mutable QString lastInput_;
  mutable State state_ = Acceptable;
  mutable QTimer delay_;
  Error error_;
  QPointer<QBrowserStringEditModel> model_;
  QMetaObject::Connection modelConnection_;
  QString unavailableMessage_;
  QString invalidMessage_;
  QString emptyMessage_;
  QString tooLongMessage_;
  QString unknownErrorMessage_;
  // Drops a check's answer that arrives after this validator is gone.
  CallbackGuard guard_;
};

}  // namespace vl::ampora::qt
