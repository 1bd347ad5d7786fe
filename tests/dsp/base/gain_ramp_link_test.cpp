#include "dsp/base/gain_ramp_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using VL::DSP::GainRampLink;
using VL::DSP::GainRampView;

TEST(GainRampLink, TheReaderAppliesWhatTheOwnerPublishedFrameByFrame) {
  GainRampLink link;
  EXPECT_EQ(link.read().current, 1.0f);  // unpublished: unity
  EXPECT_EQ(link.read().increment, 0.0f);
  link.publish(GainRampView{0.5f, -0.001f});
  std::vector<float> l(100, 2.0f), r(100, -1.0f);
  GainRampLink::apply(&link, l.data(), r.data(), 100);
  float g = 0.5f;
  for (size_t i = 0; i < 100; ++i) {
    g += -0.001f;  // the increment comes before the frame
    EXPECT_EQ(l[i], 2.0f * g) << i;
    EXPECT_EQ(r[i], -g) << i;
  }
  // The owner moves on by the same additions, so both agree to the bit.
  EXPECT_EQ(GainRampLink::advanced(link.read(), 100), g);
  // A null link or no frames change nothing; a missing right channel is skipped.
  std::vector<float> x(4, 3.0f);
  GainRampLink::apply(nullptr, x.data(), x.data(), 4);
  GainRampLink::apply(&link, x.data(), x.data(), 0);
  GainRampLink::apply(&link, x.data(), nullptr, 1);
  EXPECT_EQ(x[0], 3.0f * (0.5f - 0.001f));
  EXPECT_EQ(x[1], 3.0f);
}

TEST(GainRampLink, AReaderNeverSeesHalfAPublication) {
  // The owner publishes pairs whose increment is minus their value; a
  // reader must always see a matching pair.
  GainRampLink link;
  std::atomic<bool> done{false};
  std::thread owner([&] {
    for (int i = 1; i < 200000; ++i) link.publish(GainRampView{float(i), -float(i)});
    done.store(true);
  });
  int mismatches = 0;
  while (!done.load()) {
    const GainRampView v = link.read();
    if (v.current != 1.0f && v.increment != -v.current) ++mismatches;
  }
  owner.join();
  EXPECT_EQ(mismatches, 0);
}
