#include "host/instrument.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/interface_base.h"

using VL::AB::ChannelInfo;
using VL::AB::IInstrument;
using VL::AB::InterfaceBase;
using VL::AB::ParameterInfo;

namespace {

class PlainInstrument : public IInstrument {
 public:
  using IInstrument::IInstrument;
  void process() override {}
};

// A parameter running from -12 to 12.
class RangedInstrument : public PlainInstrument {
 public:
  using PlainInstrument::PlainInstrument;
  void getParameterProperties(int32_t index, ParameterInfo& info) override {
    IInstrument::getParameterProperties(index, info);
    info.minimum = -12.0f;
    info.maximum = 12.0f;
  }
};

}  // namespace

TEST(IInstrument, NamesChannelGroupsByTheCharactersOffered) {
  InterfaceBase stereo(4, 2);
  PlainInstrument instrument(&stereo, 512);
  const struct {
    int32_t length;
    const char* in;
    const char* out;
  } cases[] = {{0, "", ""}, {1, "2", "2"}, {2, "I2", "O2"}, {3, "In2", "O2"},
               {4, "In 2", "Out2"}, {5, "In 2", "Out 2"}, {-1, "", ""}};
  for (const auto& c : cases) {
    ChannelInfo in, out;
    in.maxNameLength = out.maxNameLength = c.length;
    EXPECT_TRUE(instrument.getInputProperties(1, in));
    EXPECT_TRUE(instrument.getOutputProperties(1, out));
    EXPECT_EQ(in.name, c.in) << c.length;
    EXPECT_EQ(out.name, c.out) << c.length;
    EXPECT_EQ(in.arrangement, 2);
  }
  InterfaceBase mono(1, 1);
  PlainInstrument monoInstrument(&mono, 1);
  ChannelInfo info;
  monoInstrument.getOutputProperties(0, info);
  EXPECT_EQ(info.arrangement, 1);
}

TEST(IInstrument, ParameterDefaults) {
  InterfaceBase host(4, 2);
  RangedInstrument instrument(&host, 512);
  std::string name;
  instrument.getParameterName(0, name);
  EXPECT_EQ(name, "Param 1");
  ParameterInfo info;
  info.nameLength = 16;
  instrument.IInstrument::getParameterProperties(41, info);
  EXPECT_EQ(info.name, "Param 42");
  EXPECT_EQ(info.flags, 1);
  EXPECT_EQ(info.defaultValue, 0.5f);
  EXPECT_EQ(info.step, 0.0f);

  EXPECT_EQ(instrument.denormalise(0, 0.25f), -6.0f);
  EXPECT_EQ(instrument.normalise(0, 6.0f), 0.75f);
  EXPECT_EQ(instrument.normalise(0, -100.0f), 0.0f);
  EXPECT_EQ(instrument.normalise(0, 100.0f), 1.0f);

  std::string text;
  EXPECT_TRUE(instrument.getParameterDisplay(0, 0.75f, text));
  EXPECT_EQ(text, "6.000000");
  float value = -1.0f;
  EXPECT_TRUE(instrument.parseParameter(0, "-6", value));
  EXPECT_EQ(value, 0.25f);
  EXPECT_FALSE(instrument.parseParameter(0, "loud", value));
  EXPECT_FALSE(instrument.parseParameter(0, "", value));

  std::string program;
  instrument.getProgramName(-1, program);
  EXPECT_EQ(program, "<empty>");
  EXPECT_EQ(instrument.getProgram(), 0);
  EXPECT_FALSE(instrument.componentsAreSuspended());
}

TEST(IInstrument, CountsLiveInstruments) {
  InterfaceBase host(4, 2);
  const int32_t before = IInstrument::instanceCount();
  {
    PlainInstrument a(&host, 1);
    auto b = std::make_unique<PlainInstrument>(&host, 1);
    EXPECT_EQ(IInstrument::instanceCount(), before + 2);
  }
  EXPECT_EQ(VL::AB::instanceCount(), before);
}
