// The integer parameter: its range on loading, its rounding, its undo
// record, and the four value texts the components share.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/parameter_undo_record.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"

namespace {

using VL::ORA::COMP::CachedValueAdaptor;
using VL::ORA::COMP::LinearValueConverter;
using VL::ORA::COMP::Parameter;
using VL::ORA::COMP::ParameterBase;

// A stored selector of the values lo..hi, outside any component.
struct Selector {
  CachedValueAdaptor<int32_t, LinearValueConverter<int32_t>> adaptor;
  std::unique_ptr<Parameter<int32_t>> parameter;
  Selector(float lo, float hi) {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    adaptor.lo = lo;
    adaptor.hi = hi;
    parameter = std::make_unique<Parameter<int32_t>>("Mode", "S1", nullptr, &adaptor);
    parameter->addFlags(ParameterBase::kStored);
    parameter->setDefaultValue(int32_t(0));
  }
  Parameter<int32_t>& p() { return *parameter; }
};

bool readXmlValue(Parameter<int32_t>& p, const char* value) {
  const std::string xml = std::string("<parameter id=\"S1\" name=\"Mode\" value=\"") + value +
                          "\"><base-parameters remote-max=\"1.000000\" remote-min=\"0.000000\"/></parameter>";
  VL::GP::Document doc;
  EXPECT_TRUE(doc.readFromString(xml));
  return p.readXml(doc.rootElement());
}

std::string text(VL::ORA::COMP::ValueTextFunction f, float x) {
  std::string out;
  f(x, out, nullptr);
  return out;
}

}  // namespace

TEST(IntParameter, ValuesOutsideItsRangeFromXmlOrAChunkAreClamped) {
  Selector s(0.0f, 7.0f);
  struct Case {
    const char* stored;
    int32_t value;
  };
  for (const Case& c : {Case{"12", 7}, Case{"-5", 0}, Case{"3", 3}, Case{"", 0}, Case{"2147483647", 7}}) {
    SCOPED_TRACE(c.stored);
    s.p().setValue(int32_t(4));
    EXPECT_TRUE(readXmlValue(s.p(), c.stored));
    EXPECT_EQ(s.p().asInt(), c.value);
    EXPECT_EQ(s.adaptor.cachedValue(nullptr, false), c.value);
  }
  // A chunk written by a selector of a wider range.
  Selector wide(0.0f, 20.0f);
  wide.p().setValue(int32_t(15));
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 256);
  wide.p().writeChunk(out);
  const std::vector<uint8_t> bytes = out.writtenBytes();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_TRUE(s.p().readChunk(in));
  EXPECT_EQ(s.p().asInt(), 7);
}

TEST(IntParameter, FloatsRoundHalfToEven) {
  Selector s(0.0f, 7.0f);
  s.p().setValue(2.5f);
  EXPECT_EQ(s.p().asInt(), 2);
  s.p().setValue(3.5f);
  EXPECT_EQ(s.p().asInt(), 4);
  EXPECT_FALSE(s.p().setValue(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(s.p().asInt(), 4);
}

TEST(IntParameter, ItsUndoRecordSwapsTheOldValueBackAndForth) {
  Selector s(0.0f, 7.0f);
  s.p().setValue(int32_t(2));
  // The gesture has made its change: the record holds the value before it.
  s.p().setValue(int32_t(5));
  VL::ORA::GUI::ParameterUndoRecordNoDo<int32_t> record(s.p(), 2);
  EXPECT_TRUE(record.perform(true, 0));
  EXPECT_EQ(s.p().asInt(), 5);  // the first execution changes nothing
  EXPECT_TRUE(record.perform(false, 1));
  EXPECT_EQ(s.p().asInt(), 2);  // undo
  EXPECT_TRUE(record.perform(true, 1));
  EXPECT_EQ(s.p().asInt(), 5);  // redo
}

TEST(SharedValueTexts, MatchTheirTable) {
  using namespace VL::ORA::COMP;
  struct Case {
    ValueTextFunction f;
    float x;
    const char* text;
  };
  const Case cases[] = {
      {&percentValueText, 0.5f, "50.0 %"}, {&percentValueText, 0.0f, " 0.0 %"}, {&percentValueText, 1.0f, "100.0 %"},
      {&knobValueText, 0.5f, "5.00"},      {&knobValueText, 1.0f, "10.00"},     {&panValueText, 0.0f, "Left"},
      {&panValueText, 0.5f, "Center"},     {&panValueText, 1.0f, "Right"},      {&panValueText, 0.25f, " 50 Left"},
      {&panValueText, 0.75f, " 50 Right"}, {&panValueText, 0.6f, " 20 Right"},  {&volumeValueText, 1.0f, "+20.0dB"},
      {&volumeValueText, 0.5f, " +0.0dB"}, {&volumeValueText, 0.0f, "-Inf dB"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.f, c.x), c.text) << c.x;
  EXPECT_NEAR(volumeTextGain(1.0f), 10.0f, 1e-3f);
  EXPECT_NEAR(volumeTextGain(0.5f), 1.0f, 1e-4f);
}
