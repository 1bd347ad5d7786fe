#include "rack/component/meter_law.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using VL::ORA::COMP::meterDisplayValue;

TEST(MeterLaw, TheSquareRootLimitedToOneAndZeroForNonsense) {
  const float infinity = std::numeric_limits<float>::infinity();
  const struct {
    float level;
    float shown;
  } cases[] = {
      {0.25f, 0.5f},
      {4.0f, 1.0f},
      {1.0f, 1.0f},
      {0.0f, 0.0f},
      {1e-4f, 1e-2f},
      {0.81f, 0.9f},
      {1.0000001f, 1.0f},
      {infinity, 1.0f},
      {-0.25f, 0.0f},
      {-0.0f, 0.0f},
      {-infinity, 0.0f},
      {std::nanf(""), 0.0f},
      {std::ldexp(1.0f, -140), std::ldexp(1.0f, -70)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const float shown = meterDisplayValue(c.level);
    EXPECT_FALSE(std::isnan(shown));
    EXPECT_NEAR(shown, c.shown, 1e-6f * c.shown);
  }
}

}  // namespace
