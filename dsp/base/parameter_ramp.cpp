#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

template struct ParameterRamp<4>;
template struct ParameterRamp<8>;
template struct ParameterRamp<12>;
template struct ParameterRamp<16>;
template struct ParameterRamp<20>;
template struct ParameterRamp<24>;
template struct ParameterRamp<28>;
template struct ParameterRamp<32>;
template struct ParameterRamp<36>;

}  // namespace VL::DSP
