#include "host/shell/standalone/driver_callbacks.h"

namespace VL::AB {

int32_t DriverCallbacks::message(int32_t selector, int32_t value) noexcept {
  switch (selector) {
    case kDriverSelectorSupported:
      switch (value) {
        case kDriverEngineVersion:
        case kDriverResetRequest:
        case kDriverBufferSizeChange:
        case kDriverResyncRequest:
        case kDriverLatenciesChanged:
        case kDriverSupportsTimeInfo:
        case kDriverSupportsTimeCode:
        case kDriverSupportsInputMonitor:
        case kDriverOverload:
          return 1;
        default:
          return 0;
      }
    case kDriverEngineVersion:
      return 2;
    case kDriverResetRequest:
      device_.postEvents(kDeviceResetRequest);  // dropped while suppressed
      return 1;
    case kDriverBufferSizeChange:
      device_.postEvents(kDeviceBufferSizeChanged);
      return 1;
    case kDriverResyncRequest:
      return 1;
    case kDriverLatenciesChanged:
      device_.postEvents(kDeviceLatenciesChanged);
      return 1;
    case kDriverSupportsTimeInfo:
      return 1;
    case kDriverSupportsInputMonitor:
      return 1;
    case kDriverOverload:
      device_.countXrun();
      return 1;
    default:
      // Time code, MMC commands, gains and meters are not supported.
      return 0;
  }
}

void DriverCallbacks::sampleRateDidChange(double rate) noexcept {
  if (!(rate > 0.0) || rate > 2147483647.0) return;
  device_.postSampleRateChange(int32_t(rate));
}

int64_t DriverCallbacks::bufferMicroseconds(uint32_t frames, double rate) noexcept {
  uint32_t whole = kFallbackRate;
  if (rate >= 1.0 && rate < 4294967296.0) whole = uint32_t(rate);
  return int64_t(uint64_t(frames) * 1000000u / whole);
}

}  // namespace VL::AB
