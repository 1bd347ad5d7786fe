#include "dsp/base/time_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VL::DSP {

MusicalTime MusicalTime::fromValue(double v) {
  MusicalTime p;
  p.value = v;
  if (std::isnan(v)) {
    p.value = 0.0;
    return p;
  }
  if (v >= 2147483648.0) {
    p.beats = std::numeric_limits<int32_t>::max();
    return p;
  }
  if (v < -2147483648.0) {
    p.beats = std::numeric_limits<int32_t>::min();
    return p;
  }
  const double whole = std::floor(v);
  int64_t beats = int64_t(whole);
  int64_t ticks = std::llround((v - whole) * double(kTicksPerQuarter));
  if (ticks >= int64_t(kTicksPerQuarter)) {
    ticks -= kTicksPerQuarter;
    ++beats;
  }
  if (beats > std::numeric_limits<int32_t>::max()) {
    p.beats = std::numeric_limits<int32_t>::max();
    return p;
  }
  p.beats = int32_t(beats);
  p.ticks = uint32_t(ticks);
  return p;
}

MusicalTime MusicalTime::fromTicks(int64_t total) {
  MusicalTime p;
  int64_t beats = total / int64_t(kTicksPerQuarter);
  int64_t ticks = total % int64_t(kTicksPerQuarter);
  if (ticks < 0) {
    ticks += kTicksPerQuarter;
    --beats;
  }
  beats = std::clamp<int64_t>(beats, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  p.beats = int32_t(beats);
  p.ticks = uint32_t(ticks);
  p.value = double(total) / double(kTicksPerQuarter);
  return p;
}

}  // namespace VL::DSP
