#pragma once

// A component of `Count` plain float knobs ("Knob 0" .. with ids "K0" ..),
// nothing else: the load a benchmark puts on whatever walks parameters.
//
//   using Knobs = ampora_bench::KnobsComponent<906000, 25>;
//   registerComponentType({Knobs::kType, "Bench", "Knobs", [] { return std::make_unique<Knobs>(); }});

#include <cstdint>
#include <memory>
#include <string>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"

namespace ampora_bench {

template <int Count>
class KnobsAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  void initialize() override {
    for (int i = 0; i < Count; ++i)
      VL::ORA::COMP::createFloatParameter(*this, nullptr, "Knob " + std::to_string(i), "K" + std::to_string(i), nullptr,
                                          true, false);
  }
};

template <uint32_t Type, int Count>
class KnobsComponent : public VL::ORA::COMP::Component {
 public:
  static constexpr uint32_t kType = Type;
  static constexpr int kKnobs = Count;

  uint32_t typeId() const override { return Type; }
  std::string typeName() const override { return "Knobs"; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<KnobsAudio<Count>>();
  }
};

}  // namespace ampora_bench
