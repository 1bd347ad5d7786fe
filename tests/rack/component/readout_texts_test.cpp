#include "rack/component/readout_texts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

using namespace VL::ORA::COMP;

namespace {

struct Row {
  const char* what;
  std::function<std::string()> text;
  const char* expected;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"detune 0.5", [] { return detuneCentsText(0.5f); }, " 0 ct"},
      {"detune 0.51", [] { return detuneCentsText(0.51f); }, "+1 ct"},
      {"detune 0.49", [] { return detuneCentsText(0.49f); }, "-1 ct"},
      {"semitone 0.5", [] { return semitoneText(0.5f); }, " 0"},
      {"semitone 1", [] { return semitoneText(1.0f); }, "+12"},
      {"key 0.5", [] { return transposeKeyText(0.5f); }, "+ 0"},
      {"key 0", [] { return transposeKeyText(0.0f); }, "-60"},
      {"key 1", [] { return transposeKeyText(1.0f); }, "+12"},
      {"cabinet 1", [] { return cabinetModelText(1.0f); }, "D.I.-BOX"},
      {"cabinet 0", [] { return cabinetModelText(0.0f); }, "1x12 TWEED ALNICO"},
      {"cabinet 2", [] { return cabinetModelText(2.0f); }, ""},
      {"graphic max 1", [] { return graphicMaxFrequencyText(1.0f); }, "14.9k"},
      {"graphic min 0", [] { return graphicMinFrequencyText(0.0f); }, "  26"},
      {"notch steps 0", [] { return notchStepText(0.0f); }, "2"},
      {"notch steps 1", [] { return notchStepText(1.0f); }, "8"},
      {"notch count 1", [] { return notchCountText(1.0f); }, "5"},
      {"gater synced 0", [] { return gaterRateText(0.0f, false); }, "OFF"},
      {"gater free 1", [] { return gaterRateText(1.0f, true); }, "400 BPM"},
      {"gain 20 0.75", [] { return gain20DbText(0.75f); }, "+10.0dB"},
      {"gain 15 0", [] { return gain15DbText(0.0f); }, "-15.0dB"},
      {"range 1", [] { return graphicRangeText(1.0f); }, " 30.0dB"},
      {"distance 1", [] { return distanceText(1.0f); }, "5.00 m"},
      {"cabinet size 0", [] { return cabinetSizeText(0.0f); }, "-30.0%"},
      {"mix 0.5", [] { return mixPercentText(0.5f); }, " 50%"},
      {"dry/wet 0.25", [] { return dryWetSplitText(0.25f); }, " 75 % /  25 %"},
      {"am/rm 1", [] { return amRmText(1.0f); }, "  0 % AM / 100 % RM"},
      {"gate 0.25", [] { return gateText(0.25f); }, " 50"},
      {"gate 0.75", [] { return gateText(0.75f); }, "G 50"},
      {"rotate 1", [] { return rotateText(1.0f); }, "+180 deg"},
      {"synth rate 0", [] { return synthRateText(0.0f); }, "0.080 s"},
      {"synth thresh 1", [] { return synthThresholdText(1.0f); }, "0.0100"},
      {"stereo time 1", [] { return stereoTimeText(1.0f); }, "0.50"},
      {"peak filter 0", [] { return peakFilterFrequencyText(0.0f); }, "   70 Hz"},
      {"ring pitch 1", [] { return ringModPitchText(1.0f); }, "523.25 Hz"},
      {"parametric 0", [] { return parametricFrequencyText(0.0f); }, "  20 Hz"},
      {"shelf low 1", [] { return shelfLowFrequencyText(1.0f); }, "2000 Hz"},
      {"tone eq 0", [] { return toneEqFrequencyText(0.0f); }, "82 Hz"},
  };
  return table;
}

void checkAll(const char* locale) {
  for (const Row& row : rows()) EXPECT_EQ(row.text(), row.expected) << row.what << " (" << locale << ")";
}

}  // namespace

TEST(ReadoutTexts, OneTableInTheCLocaleAndUnderAGermanNumericLocale) {
  checkAll("C");
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "no German locale installed";
  checkAll("de_DE");
  std::setlocale(LC_NUMERIC, saved.c_str());
}
