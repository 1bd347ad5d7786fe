#pragma once

// The model half of a rack component: identity (type id, uuid), its place in
// the rack's intrusive component list, the view state that the document
// saves, and the owned audio half.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "rack/component/component_audio_base.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {

using Uuid = std::array<uint8_t, 16>;

// A fresh random identifier.
Uuid newUuid();

class Component : public VL::ORA::DB::DatabaseOwner {
 public:
  Component();
  ~Component() override;

  virtual uint32_t typeId() const = 0;
  virtual std::string typeName() const { return std::string(); }

  // One of the rack's built-in components (input/output header, metronome,
  // tuner, tape decks, ...); they are never removed by the user.
  virtual bool isFixedComponent() const { return false; }
  virtual bool receivesMidi() const { return false; }

  // Called by every parameter of the audio half after its value, default
  // or engine value changed (on the thread that changed it, the audio
  // thread included); passes it to the audio half's parameterValueSet.
  virtual void parameterValueChanged(ParameterBase& parameter);

  // Creates the audio half (once) and hands it the owning database.
  void createAudioHalf();
  ComponentAudioBase* audio() const { return audio_.get(); }
  bool hasAudio() const { return audio_ != nullptr; }

  // Forced off, overriding the power switch (used by the instrument while
  // the rack does not run).
  void suspend();
  void resume();
  bool isSuspended() const { return audio_ != nullptr && audio_->isSuspended(); }
  // No audio half, or its DSP is not active.
  bool isInactive() const { return audio_ == nullptr || !audio_->isActive(); }

  // The audio rack's process lists: set while a list holds the component.
  bool inProcessingList() const { return inProcessingList_.load(); }
  void setInProcessingList(bool in) { inProcessingList_.store(in); }
  // The audio rack dropped the component from processing for good.
  virtual void noLongerProcessed() { setInProcessingList(false); }

  // State: the "component" element (name, id, uuid, "component-gui" with
  // the view, "component-audio").
  virtual VL::GP::XmlNode writeXml(VL::GP::XmlNode& parent) const;
  virtual void readXml(const VL::GP::XmlNode& element);
  // The preset part some fixed components keep in the rack document.
  virtual void writePresetPart(VL::GP::XmlNode& element) const { (void)element; }
  virtual void readPresetPart(const VL::GP::XmlNode& element) { (void)element; }

  void databaseChanged() override;

  const Uuid& uuid() const { return uuid_; }
  void setUuid(const Uuid& uuid) { uuid_ = uuid; }
  void setAdoptStoredUuid(bool adopt) { adoptStoredUuid_ = adopt; }
  int32_t viewMode() const { return viewMode_; }
  int32_t storedViewMode() const { return storedViewMode_; }
  // Mode 4 ("choose") takes, while no view is chosen yet, the first view
  // the type has in the order mid, big, small; other modes are taken as
  // they are.
  void setViewMode(int32_t mode);
  virtual bool hasSmallView() const { return true; }
  virtual bool hasMidView() const { return true; }
  virtual bool hasBigView() const { return true; }
  bool isVisible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }

  // Links of the rack's intrusive list (maintained by the container).
  Component* previous = nullptr;
  Component* next = nullptr;

 protected:
  virtual std::unique_ptr<ComponentAudioBase> createAudio() { return nullptr; }

 private:
  std::unique_ptr<ComponentAudioBase> audio_;
  Uuid uuid_{};
  bool adoptStoredUuid_ = true;
  std::atomic<bool> inProcessingList_{false};
  int32_t viewMode_ = 4;
  int32_t storedViewMode_ = 4;
  bool visible_ = true;
  std::string templateName_;
  std::string templateBank_;
};

}  // namespace VL::ORA::COMP
