#include "ui/browser/string_edit.h"

namespace vl::ampora::qt {

void UserEditableString::editValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
  emit valueEdited(value_);
}

void UserEditableString::setValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
}

void UserEditableBool::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
}

QBrowserStringEditModel::QBrowserStringEditModel(Function edit, Function check, QObject* parent)
    : QObject(parent), edit_(std::move(edit)), check_(std::move(check)) {
  registerBrowserMetaTypes();
}

void QBrowserStringEditModel::edit(const QString& text) {
  if (!edit_) return;
  edit_(text.simplified(), guard_.wrap([this](const Error& error) {
    if (error) emit stringEditError(error);
  }));
}

void QBrowserStringEditModel::check(const QString& text, ErrorCallback callback) {
  // Without a check function no name is refused.
  if (!check_) {
    callback(Error());
    return;
  }
  check_(text.simplified(), std::move(callback));
}

QBrowserStringValidator::QBrowserStringValidator(QObject* parent) : QValidator(parent) {
  registerBrowserMetaTypes();
  delay_.setInterval(kDelayMs);
  delay_.setSingleShot(true);
  delay_.setTimerType(Qt::PreciseTimer);
  connect(&delay_, &QTimer::timeout, this, &QBrowserStringValidator::check);
}

QValidator::State QBrowserStringValidator::validate(QString& input, int&) const {
  if (input != lastInput_) {
    lastInput_ = input;
    state_ = Intermediate;
    delay_.start();
    emit const_cast<QBrowserStringValidator*>(this)->stateChanged();
  }
  return state_;
}

void QBrowserStringValidator::check() {
  if (QBrowserStringEditModel* model = model_.data()) {
    delay_.stop();
    model->check(lastInput_, guard_.wrap([this](const Error& error) { handleError(error); }));
  } else {
    handleError(Error());
  }
}

void QBrowserStringValidator::handleError(const Error& error) {
  if (error != error_) {
    error_ = error;
    emit errorMessageChanged();
  }
  state_ = error ? Invalid : Acceptable;
  emit changed();
  emit stateChanged();
}

QString QBrowserStringValidator::errorMessage() const {
  if (!error_) return QString();
  switch (*error_) {
    case StringEditError::Unavailable:
      return unavailableMessage_;
    case StringEditError::Invalid:
      return invalidMessage_;
    case StringEditError::Empty:
      return emptyMessage_;
    case StringEditError::TooLong:
      return tooLongMessage_;
    default:
      return unknownErrorMessage_;
  }
}

void QBrowserStringValidator::setModel(QBrowserStringEditModel* model) {
  if (model == model_.data()) return;
  model_ = model;
  disconnect(modelConnection_);
  if (model != nullptr)
    modelConnection_ =
        connect(model, &QBrowserStringEditModel::stringEditError, this, &QBrowserStringValidator::handleError);
  emit modelChanged();
}

namespace {
template <typename Signal>
void setText(QString& field, const QString& text, QBrowserStringValidator* self, Signal signal) {
  if (field == text) return;
  field = text;
  emit(self->*signal)();
}
}  // namespace

void QBrowserStringValidator::setUnavailableMessage(const QString& text) {
  setText(unavailableMessage_, text, this, &QBrowserStringValidator::unavailableMessageChanged);
}
void QBrowserStringValidator::setInvalidMessage(const QString& text) {
  setText(invalidMessage_, text, this, &QBrowserStringValidator::invalidMessageChanged);
}
void QBrowserStringValidator::setEmptyMessage(const QString& text) {
  setText(emptyMessage_, text, this, &QBrowserStringValidator::emptyMessageChanged);
}
void QBrowserStringValidator::setTooLongMessage(const QString& text) {
  setText(tooLongMessage_, text, this, &QBrowserStringValidator::tooLongMessageChanged);
}
void QBrowserStringValidator::setUnknownErrorMessage(const QString& text) {
  setText(unknownErrorMessage_, text, this, &QBrowserStringValidator::unknownErrorMessageChanged);
}

}  // namespace vl::ampora::qt
