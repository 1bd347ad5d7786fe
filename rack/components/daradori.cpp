#include "rack/components/daradori.h"

#include <cmath>

#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

namespace {

// A stored room type outside the table (a damaged or foreign state) keeps
// the room the component plays instead of being pulled to the nearest end.
class KeepRoomOutsideTable : public StreamValueConverter<int32_t> {
 public:
  explicit KeepRoomOutsideTable(const Parameter<int32_t>& room) : room_(room) {}
  int32_t fromStored(const int32_t& value) const override {
    return value >= 0 && value < VL::DSP::FDN28Reverb::kPresetCount ? value : room_.value();
  }

 private:
  const Parameter<int32_t>& room_;
};

}  // namespace

void daradoriModeValueText(float n, std::string& out, Component* owner) {
  (void)owner;
  static const char* const kNames[] = {
      "General", "Bright", "Guitar", "Shatter", "Later", "Concrete Room", "Strange Localization", "Flutter"};
  const float eighths = std::isnan(n) ? 0.0f : std::fmin(std::fmax(n * 8.0f, 0.0f), 7.0f);
  out = kNames[int(eighths)];
}

FDN28ReverbAU::FDN28ReverbAU() {
  mode_.lo = 0.0f;
  mode_.hi = 7.0f;
}

void FDN28ReverbAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("E") != nullptr) return;
  createKnobParameter(*this, eq_, "EQ", "E", &unitValueText);
  createKnobParameter(*this, bassTrap_, "Bass Trap", "B", &unitValueText);
  createKnobParameter(*this, damp_, "Damp", "D", &unitValueText);
  createKnobParameter(*this, size_, "Size", "S", &unitValueText);
  createKnobParameter(*this, wet_, "Wet", "W", &unitValueText);
  createSwitchParameter(*this, freeze_, "Freeze", "F", &onOffValueText);
  createKnobParameter(*this, mix_, "Mix", "R", &percentValueText);
  createKnobParameter(*this, source_, "Source", "O", &stereoWidthValueText);
  createSwitchParameter(*this, mute_, "Mute", "U", &onOffValueText);
  createKnobParameter(*this, width_, "Width", "I", &stereoWidthValueText);
  Parameter<int32_t>* mode = createIntParameter(*this, &mode_, "Mode", "P", &daradoriModeValueText, true, false);
  mode->setFlags(ParameterBase::kStored | ParameterBase::kDefaultFlags);
  mode->setStepCount(Model::kPresetCount);
  mode->setDefaultValue(0);
  mode->setStreamConverter(new KeepRoomOutsideTable(*mode), true);
  for (const auto& p : parameters()) p->setVersionCode(kVersionCode);
}

std::unique_ptr<ComponentAudioBase> FDN28Reverb::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<FDN28ReverbAU>();
}

}  // namespace VL::ORA::COMP
