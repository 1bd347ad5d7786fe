#pragma once

// A component outside any rack, new, prepared at `rate` in blocks of
// `Block` and switched on: the test plays the audio thread and calls the
// audio half's process and ramp callbacks itself, and saves and loads the
// component as XML and as a chunk. `AudioOf` picks the audio half out of
// the component (its `ownDsp()` is the DSP object the callbacks take).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"

namespace ampora_test {

// The audio half of a pedal-shaped component (its pedalAudio()), the
// AudioOf of the pedals, equalisers and boosters.
struct PedalAudio {
  template <class C>
  auto* operator()(C& c) const {
    return c.pedalAudio();
  }
};

// One block of a sine of `level` at `hz` for a component prepared at
// `rate`; `n` counts the frames on from block to block (wrapping once a
// second, so that the phase stays exact in float).
template <int32_t Block = 128>
std::array<float, Block> sineBlock(int64_t& n, float level, float hz, float rate) {
  std::array<float, Block> x{};
  for (float& v : x) v = level * std::sin(2.0f * 3.14159265f * hz * float(n++ % int64_t(rate)) / rate);
  return x;
}

template <class C, class AudioOf, int32_t Block = 128>
class LoneComponent {
 public:
  explicit LoneComponent(float rate = 88200.0f) {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    component.configure();
    audio().initializeParameters();
    audio().prepare(rate, Block);
    audio().applyPower(false);
    process = audio().processCallback();
    ramp = audio().rampCallback();
  }
  LoneComponent(const LoneComponent&) = delete;
  LoneComponent& operator=(const LoneComponent&) = delete;

  auto& audio() { return *AudioOf{}(component); }
  auto& pair() { return audio().ownDsp(); }
  VL::ORA::COMP::ParameterBase& parameter(const char* id) {
    VL::ORA::COMP::ParameterBase* p = audio().findParameter(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
  }

  // The text parameter `id` shows for `v`, asked with this component as
  // its owner (or without one).
  std::string text(const char* id, float v, bool withOwner = true) {
    std::string out;
    parameter(id).valueText()(v, out, withOwner ? &component : nullptr);
    return out;
  }

  // One block of a constant `level` on both inputs.
  void block(float level) {
    std::array<float, Block> in{};
    in.fill(level);
    block(in.data(), in.data());
  }

  // One block of the two inputs; the outputs are left in left/right.
  void block(const float* inLeft, const float* inRight) {
    std::copy(inLeft, inLeft + Block, left.begin());
    std::copy(inRight, inRight + Block, right.begin());
    float* channels[] = {left.data(), right.data(), own2.data(), own3.data()};
    process(&pair(), Block, channels);
    ramp(&pair());
  }

  // Every parameter set in turn to NaN, +-inf, -1 and 2, one block of a
  // 220 Hz sine at `rate` after each: every output sample stays finite.
  void expectFiniteUnderBadValues(float rate = 88200.0f) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
    int64_t n = 0;
    for (const auto& p : audio().parameters()) {
      for (const float v : bad) {
        p->setValue(v);
        std::array<float, Block> x{};
        for (float& s : x) s = 0.5f * std::sin(2.0f * 3.14159265f * 220.0f * float(n++ % int64_t(rate)) / rate);
        block(x.data(), x.data());
        for (int32_t i = 0; i < Block; ++i) {
          ASSERT_TRUE(std::isfinite(left[size_t(i)])) << p->id() << " " << v;
          ASSERT_TRUE(std::isfinite(right[size_t(i)])) << p->id() << " " << v;
        }
      }
    }
  }

  // The "Stereo" switch of a stereo effect whose models give one result
  // for both outputs, with a sine of 0.4 at `hz` on the left input alone
  // (the unit fresh): off, it comes out on both sides as both inputs at
  // half level would; on, the silent right side stays silent (within
  // `silence`); switching off while it plays, no output steps further than
  // in a steady stereo run, the right model stops and both sides agree.
  void expectStereoSwitchOnALeftOnlySine(float hz, float rate, float silence = 0.0f) {
    LoneComponent half;
    int64_t n = 0, m = 0;
    const std::array<float, Block> silent{};
    for (int b = 0; b < 20; ++b) {
      const std::array<float, Block> x = sineBlock<Block>(n, 0.4f, hz, rate);
      const std::array<float, Block> h = sineBlock<Block>(m, 0.2f, hz, rate);
      block(x.data(), silent.data());
      half.block(h.data(), h.data());
      EXPECT_EQ(left, right);
      for (int32_t i = 0; i < Block; ++i) ASSERT_NEAR(left[size_t(i)], half.left[size_t(i)], 1e-6f);
    }
    parameter("CASSt").setValue(1.0f);
    float lastLeft = 0.0f, lastRight = 0.0f, steady = 0.0f;
    for (int b = 0; b < 60; ++b) {
      const std::array<float, Block> x = sineBlock<Block>(n, 0.4f, hz, rate);
      block(x.data(), silent.data());
      const float s = stepOf(lastLeft, left);
      stepOf(lastRight, right);
      if (b < 40) continue;
      steady = std::max(steady, s);
      for (const float y : right) ASSERT_LE(std::fabs(y), silence);
    }
    ASSERT_GT(steady, 0.0f);
    parameter("CASSt").setValue(0.0f);
    for (int b = 0; b < 40; ++b) {
      const std::array<float, Block> x = sineBlock<Block>(n, 0.4f, hz, rate);
      block(x.data(), silent.data());
      EXPECT_LE(stepOf(lastLeft, left), steady * 1.05f) << b;
      EXPECT_LE(stepOf(lastRight, right), steady * 1.05f) << b;
    }
    EXPECT_FALSE(pair().right().isProcessing());
    EXPECT_EQ(left, right);
  }

  // "Stereo" switched on and off every 40 blocks under a 110 Hz sine of 0.3
  // on both inputs (the unit fresh): each output's largest step from one
  // sample to the next stays within twice that of a run without the
  // switch.
  void expectStereoSwitchWithoutAClick(float rate = 88200.0f) {
    const auto largestSteps = [rate](bool toggle) {
      LoneComponent a(rate);
      int64_t n = 0;
      float lastL = 0.0f, lastR = 0.0f;
      std::array<float, 2> largest{};
      for (int b = 0; b < 200; ++b) {
        if (toggle && b >= 20 && b % 40 == 0) a.parameter("CASSt").setValue(b % 80 == 40);
        const std::array<float, Block> x = sineBlock<Block>(n, 0.3f, 110.0f, rate);
        a.block(x.data(), x.data());
        const float l = stepOf(lastL, a.left), r = stepOf(lastR, a.right);
        if (b < 10) continue;
        largest[0] = std::max(largest[0], l);
        largest[1] = std::max(largest[1], r);
      }
      return largest;
    };
    const std::array<float, 2> plain = largestSteps(false);
    const std::array<float, 2> switched = largestSteps(true);
    ASSERT_GT(plain[0], 0.0f);
    EXPECT_LE(switched[0], 2.0f * plain[0]);
    EXPECT_LE(switched[1], 2.0f * plain[1]);
  }

  // The component's present state (set it up first) written to XML and to
  // a chunk and read into two fresh units of the same kind: every
  // parameter comes back. Then the chunk cut at every offset and read into
  // a fresh unit: the next block stays finite.
  void expectStatesRestoreAndCutChunksFailCleanly() {
    const std::vector<uint8_t> bytes = chunk();
    LoneComponent fromXml, fromChunk;
    fromXml.readXml(xml());
    ASSERT_TRUE(fromChunk.readChunk(bytes));
    for (const auto& p : audio().parameters()) {
      EXPECT_FLOAT_EQ(fromXml.parameter(p->id().c_str()).asFloat(), p->asFloat()) << p->id();
      EXPECT_FLOAT_EQ(fromChunk.parameter(p->id().c_str()).asFloat(), p->asFloat()) << p->id();
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      LoneComponent cutUnit;
      cutUnit.readChunk(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
      const std::array<float, Block> x{};
      cutUnit.block(x.data(), x.data());
      for (const float y : cutUnit.left) ASSERT_TRUE(std::isfinite(y)) << cut;
    }
  }

  std::string xml() {
    VL::GP::Document doc;
    EXPECT_TRUE(doc.create("root"));
    VL::GP::XmlNode root = doc.rootElement();
    component.writeXml(root);
    return doc.toString();
  }
  void readXml(const std::string& text) {
    VL::GP::Document d;
    ASSERT_TRUE(d.readFromString(text));
    VL::GP::XmlNode element = d.rootElement();
    ASSERT_TRUE(element.firstChildElement());
    component.readXml(element);
  }
  std::vector<uint8_t> chunk() {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
    EXPECT_TRUE(component.writeChunk(stream));
    return stream.writtenBytes();
  }
  bool readChunk(const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return component.readChunk(in);
  }

  static float stepOf(float& last, const std::array<float, Block>& y) {
    float step = 0.0f;
    for (const float v : y) {
      step = std::max(step, std::fabs(v - last));
      last = v;
    }
    return step;
  }

  C component;
  VL::ORA::COMP::ProcessCallback process = nullptr;
  VL::ORA::COMP::RampCallback ramp = nullptr;
  std::array<float, Block> left{}, right{}, own2{}, own3{};
};

// `xml` (a component's state) with a lamp element "L" of value 1 written in
// by hand before the end of its parameters; empty when it has none.
inline std::string withStoredLamp(std::string xml) {
  const size_t at = xml.find("</parameters>");
  if (at == std::string::npos) return {};
  xml.insert(at,
             "<parameter id=\"L\" name=\"Lamp\" value=\"1.000000\">"
             "<base-parameters remote-max=\"1.000000\" remote-min=\"0.000000\"/></parameter>");
  return xml;
}

// The text a parameter's value-text function gives for `v`.
inline std::string valueTextOf(VL::ORA::COMP::ParameterBase& p, float v) {
  std::string out;
  p.valueText()(v, out, nullptr);
  return out;
}

}  // namespace ampora_test
