#include "rack/components/speaker_load_feed.h"

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/components/component_amp.h"

namespace VL::ORA::COMP {

SpeakerLoadFeed::SpeakerLoadFeed() : current_(std::make_unique<Amplifiers>()) { published_.store(current_.get()); }

SpeakerLoadFeed::~SpeakerLoadFeed() { published_.store(nullptr); }

void SpeakerLoadFeed::publish(std::unique_ptr<Amplifiers> next) {
  published_.store(next.get(), std::memory_order_release);
  // The array before the one just replaced went out of use with the list
  // swap that followed its replacement.
  retired_ = std::move(current_);
  current_ = std::move(next);
}

void SpeakerLoadFeed::rebuild(const Component& cabinet) {
  auto next = std::make_unique<Amplifiers>();
  for (const Component* c = cabinet.previous; c != nullptr && next->count < kMaxAmplifiers; c = c->previous) {
    if (isCabinetLikeType(c->typeId())) break;
    ComponentAudioBase* audio = c->audio();
    if (audio != nullptr && audio->isAmplifier()) next->items[next->count++] = audio;
  }
  publish(std::move(next));
}

void SpeakerLoadFeed::clear() { publish(std::make_unique<Amplifiers>()); }

void SpeakerLoadFeed::send(int32_t speakerIndex, const VL::DSP::SpeakerLoadRecord* record) const noexcept {
  const Amplifiers* list = published_.load(std::memory_order_acquire);
  if (list == nullptr) return;
  const bool load = record != nullptr && speakerIndex >= 0 && speakerIndex < VL::DSP::kNoSpeakerLoad;
  for (int32_t i = 0; i < list->count; ++i)
    static_cast<ComponentAudioAmpBase*>(list->items[i])
        ->setSpeakerLoad(load ? speakerIndex : VL::DSP::kNoSpeakerLoad, load ? record : nullptr);
}

int32_t SpeakerLoadFeed::count() const noexcept {
  const Amplifiers* list = published_.load(std::memory_order_acquire);
  return list != nullptr ? list->count : 0;
}

ComponentAudioBase* SpeakerLoadFeed::amplifier(int32_t index) const noexcept {
  const Amplifiers* list = published_.load(std::memory_order_acquire);
  return list != nullptr && index >= 0 && index < list->count ? list->items[index] : nullptr;
}

}  // namespace VL::ORA::COMP
