// The texts of the tempo-synced delays, one table: tempo-division steps,
// the shared formatters and the components' own texts, in the C locale and
// again under a German LC_NUMERIC (which writes decimal commas in printf):
// the texts must not change.

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/decklane.h"
#include "rack/components/quad_delay.h"
#include "rack/components/twin_delay.h"
#include "rack/tables/tempo_division_texts.h"

namespace {

using namespace VL::ORA::COMP;

template <class C>
struct Made {
  Made() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    component.configure();
    component.audio()->initializeParameters();
    component.audio()->prepare(88200.0f, 128);
  }
  std::string text(const char* id, float x) {
    std::string out;
    component.audio()->findParameter(id)->valueText()(x, out, &component);
    return out;
  }
  C component;
};

struct Row {
  const char* what;
  std::function<std::string()> text;
  const char* expected;
};

std::vector<Row> rows() {
  auto twin = std::make_shared<Made<DualDelay>>();
  auto quad = std::make_shared<Made<TonarxDelay>>();
  auto quadSynced = std::make_shared<Made<TonarxDelay>>();
  quadSynced->component.audio()->findParameter("TS")->setValue(true);
  auto deck = std::make_shared<Made<DK3Delay>>();
  auto deckFree = std::make_shared<Made<DK3Delay>>();
  deckFree->component.audio()->findParameter("F4")->setValue(true);
  deckFree->component.audio()->findParameter("R0")->setValue(1.0f);
  auto verb = std::make_shared<Made<DK3Reverb>>();
  auto step = [](const VL::ORA::StepTexts& list, float v) { return [&list, v] { return std::string(list.at(v)); }; };
  return {
      {"beat length 0.0625", step(VL::ORA::beatLengthTexts(), 0.0625f), "4/4"},
      {"beat length 0.1875", step(VL::ORA::beatLengthTexts(), 0.1875f), "2/4"},
      {"beat length 1.2", step(VL::ORA::beatLengthTexts(), 1.2f), "1/32"},
      {"beat length -0.1", step(VL::ORA::beatLengthTexts(), -0.1f), "4/4"},
      {"synced delay 0.5", step(VL::ORA::syncedDelayTimeTexts(), 0.5f), "3/16"},
      {"gate rate 0", step(VL::ORA::syncedGateRateTexts(), 0.0f), "OFF"},
      {"gate rate 1", step(VL::ORA::syncedGateRateTexts(), 1.0f), "1/32"},
      {"slicer pattern 1", step(VL::ORA::slicerPatternTexts(), 1.0f), "P5"},
      {"Decklane Time 0", [deck] { return deck->text("R0", 0.0f); }, "4/4"},
      {"Decklane Time 0.5", [deck] { return deck->text("R0", 0.5f); }, "3/16"},
      {"Decklane Time 1", [deck] { return deck->text("R0", 1.0f); }, "1/32"},
      {"Decklane Time free", [deckFree] { return deckFree->text("R0", 1.0f); }, "   5 ms"},
      {"Decklane Filter 0.5", [deck] { return deck->text("F2", 0.5f); }, "Off"},
      {"Decklane Filter 0.25", [deck] { return deck->text("F2", 0.25f); }, " 50 %"},
      {"Decklane Filter 0.75", [deck] { return deck->text("F2", 0.75f); }, " 50 %"},
      {"Decklane Filter 0", [deck] { return deck->text("F2", 0.0f); }, "100 %"},
      {"Decklane Mix 0.5", [deck] { return deck->text("D3", 0.5f); }, " 50"},
      {"Decklane Reverb Size 0.25", [verb] { return verb->text("S0", 0.25f); }, " 25"},
      {"Quad Bass 0", [quad] { return quad->text("LP", 0.0f); }, "8372 Hz"},
      {"Quad Bass 1", [quad] { return quad->text("LP", 1.0f); }, "  82 Hz"},
      {"Quad Treble 0", [quad] { return quad->text("HP", 0.0f); }, "   8 Hz"},
      {"Quad Treble 1", [quad] { return quad->text("HP", 1.0f); }, "8372 Hz"},
      {"Quad Rate 0", [quad] { return quad->text("MRt", 0.0f); }, "0.26 Hz"},
      {"Quad Rate 1", [quad] { return quad->text("MRt", 1.0f); }, "25.96 Hz"},
      {"Quad Time free 0", [quad] { return quad->text("T", 0.0f); }, "   5 ms"},
      {"Quad Time synced 0", [quadSynced] { return quadSynced->text("T", 0.0f); }, "1/128"},
      {"Quad Mix 0.5", [quad] { return quad->text("W", 0.5f); }, "50.0 %"},
      {"Twin Width 0", [twin] { return twin->text("w", 0.0f); }, "-1.00"},
      {"Twin Width 0.5", [twin] { return twin->text("w", 0.5f); }, "+0.00"},
      {"Twin Width 1", [twin] { return twin->text("w", 1.0f); }, "+1.00"},
      {"Twin Level 0.25", [twin] { return twin->text("ll", 0.25f); }, "25.0 %"},
      {"Twin Time 0.5", [twin] { return twin->text("tl", 0.5f); }, " 501 ms"},
  };
}

void checkAll(const char* locale) {
  for (const Row& row : rows()) EXPECT_EQ(row.text(), row.expected) << row.what << " (" << locale << ")";
}

}  // namespace

TEST(DelayValueTexts, OneTableInTheCLocaleAndUnderAGermanNumericLocale) {
  checkAll("C");
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "no German locale installed";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  EXPECT_STREQ(probe, "0,5") << "the locale writes decimal commas";
  checkAll("de_DE");
  std::setlocale(LC_NUMERIC, saved.c_str());
}
