#include "rack/component/process_list.h"

#include "host/core/audio_worker.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"

namespace VL::ORA::COMP {

void ProcessList::clear() {
  components.clear();
  processEntries.clear();
  endOfBlockEntries.clear();
  midiEntries.clear();
}

void ProcessList::runProcess(int32_t frames) noexcept {
  for (ProcessEntry& e : processEntries)
    VL::ORA::AUDIO::runCallbackGuarded(e.audio->guard,
                                       [&e, frames]() noexcept { e.process(e.userData, frames, e.area); });
}

void ProcessList::runEndOfBlock() noexcept {
  for (ProcessEntry& e : endOfBlockEntries) {
    if (e.component->isInactive()) continue;
    VL::ORA::AUDIO::runCallbackGuarded(e.audio->guard, [&e]() noexcept { e.endOfBlock(e.userData); });
  }
}

void ProcessList::runMidi(uint32_t message) noexcept {
  for (ProcessEntry& e : midiEntries)
    VL::ORA::AUDIO::runCallbackGuarded(e.audio->guard,
                                       [&e, message]() noexcept { e.audio->receiveMidi(e.userData, message); });
}

void ProcessList::collectComponents(std::set<Component*>& set) const {
  for (const auto* list : {&processEntries, &endOfBlockEntries, &midiEntries})
    for (const ProcessEntry& e : *list) set.insert(e.component);
  for (Component* c : components) set.insert(c);
}

void ProcessList::removeComponents(std::set<Component*>& set) const {
  for (const auto* list : {&processEntries, &endOfBlockEntries, &midiEntries})
    for (const ProcessEntry& e : *list) set.erase(e.component);
  for (Component* c : components) set.erase(c);
}

void ProcessList::detachTimeInfo(TimeInfoHub& hub) const {
  for (Component* c : components)
    if (c->audio() != nullptr) hub.removeListener(c->audio()->timeInfoListener());
}

void buildProcessList(ProcessList& list, const std::vector<Component*>& components, const RackBuffers& buffers,
                      TimeInfoHub* hub) {
  list.clear();
  const EntryArea area{buffers.mainInput.left,       buffers.mainInput.right, buffers.sideChainInput.left,
                       buffers.sideChainInput.right, buffers.output.left,     buffers.output.right};
  for (Component* c : components) {
    ComponentAudioBase* audio = c != nullptr ? c->audio() : nullptr;
    if (audio == nullptr) continue;
    ProcessEntry entry;
    entry.component = c;
    entry.audio = audio;
    entry.process = audio->processFunction();
    entry.endOfBlock = audio->endOfBlockFunction();
    entry.userData = audio->dspData();
    entry.area = area;
    bool taken = false;
    if (entry.process != nullptr) {
      list.processEntries.push_back(entry);
      taken = true;
    }
    if (entry.endOfBlock != nullptr) {
      list.endOfBlockEntries.push_back(entry);
      taken = true;
    }
    if (c->receivesMidi()) {
      list.midiEntries.push_back(entry);
      taken = true;
    }
    VL::DSP::TimeInfoListener* listener = audio->timeInfoListener();
    if (listener != nullptr && hub != nullptr) {
      hub->addListener(listener);
      taken = true;
    }
    if (!taken) continue;
    list.components.push_back(c);
    c->setInProcessingList(true);
  }
}

}  // namespace VL::ORA::COMP
