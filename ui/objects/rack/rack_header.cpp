#include "ui/objects/rack/rack_header.h"

#include <QTimerEvent>

namespace vl::ampora::qt {

QRackHeader::QRackHeader(QObject* parent) : QObject(parent) { pollTimer_ = startTimer(kPollMs, Qt::CoarseTimer); }

void QRackHeader::setPresetName(const QString& name) {
  if (name == presetName_) return;
  presetName_ = name;
  emit presetNameChanged();
}

void QRackHeader::pollModified() {
  if (!documentModified_ || !hasCurrentPreset_) return;
  const bool modified = documentModified_() && hasCurrentPreset_();
  if (modified == currentPresetModified_) return;
  currentPresetModified_ = modified;
  emit currentPresetModifiedChanged();
}

void QRackHeader::timerEvent(QTimerEvent* event) {
  (void)event;
  pollModified();
}

QString QRackHeader::suggestedNewPresetName(const QString& name) {
  return suggestName_ ? suggestName_(name, New) : presetName_;
}

QString QRackHeader::suggestedResavedPresetName(const QString& name) {
  return suggestName_ ? suggestName_(name, Resave) : presetName_;
}

void QRackHeader::updateFixComponentVisibility(const FixComponentsVisibility& visibility,
                                               const FixComponentsActive& active) {
  if (visibility != visible_) {
    visible_ = visibility;
    emit fixComponentsVisibilityChanged();
  }
  if (active != active_) {
    active_ = active;
    emit fixComponentsActiveChanged();
  }
}

void QRackHeader::updatePresetInfo(const PresetInfo& info) {
  setPresetName(info.name);
  if (info.isFactory == currentPresetIsFactory_) return;
  currentPresetIsFactory_ = info.isFactory;
  emit currentPresetIsFactoryChanged();
}

QRackHeader::SavePresetError QRackHeader::saveCurrentPresetAs(const QString& name) {
  return savePreset_ ? savePreset_(name, Resave) : SavePresetError::UnknownError;
}

QRackHeader::SavePresetError QRackHeader::saveNewPresetAs(const QString& name) {
  return savePreset_ ? savePreset_(name, New) : SavePresetError::UnknownError;
}

}  // namespace vl::ampora::qt
