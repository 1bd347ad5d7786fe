#pragma once

// The rack's time-information hub is the DSP layer's time distributor: the
// rack database owns one, the process lists register the time listeners of
// their components with it, and the instrument and the metronome hand it
// the transport once per block (dsp/base/time_info_distributor.h).

#include "dsp/base/time_info_distributor.h"

namespace VL::ORA::COMP {

using TimeInfoHub = VL::DSP::TimeInfoDistributor;

}  // namespace VL::ORA::COMP
