// The standalone program's command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/standalone/standalone_options.h"

namespace {

using VL::ORA::STANDALONE::parseStandaloneOptions;
using VL::ORA::STANDALONE::StandaloneOptions;

struct Case {
  std::vector<std::string> arguments;
  bool ok;
  bool disable;
  bool headless;
  std::string driver;
  std::string device;
};

TEST(StandaloneOptions, TheCommandLineIsReadOrRefusedWithAReason) {
  const Case cases[] = {
      {{}, true, false, false, "", ""},
      {{"--disable-audio-engine"}, true, true, false, "", ""},
      {{"--Disable-Audio-Engine"}, true, true, false, "", ""},
      {{"--headless", "--driver", "JACK", "--device", "default"}, true, false, true, "JACK", "default"},
      {{"--driver=ALSA", "--device=USB Audio CODEC"}, true, false, false, "ALSA", "USB Audio CODEC"},
      {{"--device"}, false, false, false, "", ""},
      {{"--driver="}, false, false, false, "", ""},
      {{"--frobnicate"}, false, false, false, "", ""},
      {{"stray"}, false, false, false, "", ""},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& a : c.arguments) trace += a + " ";
    SCOPED_TRACE(trace);
    StandaloneOptions options;
    std::string error;
    EXPECT_EQ(parseStandaloneOptions(c.arguments, options, error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.disableAudioEngine, c.disable);
    EXPECT_EQ(options.headless, c.headless);
    EXPECT_EQ(options.driver, c.driver);
    EXPECT_EQ(options.device, c.device);
  }
}

}  // namespace
