// The matched cabinet's panel on the M1 rack's cabinet: its bindings and
// range, the cabinet names, stepping with wrap-around, names missing from
// the list, the cabinet menu, changes made by automation, and the output
// peaks its meters take from the audio half.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>
#include <string>
#include <vector>

#include "rack/components/rurudoz_azaruzu_rur.h"
#include "rack/tables/amp_name_lists.h"
#include "support/qt_test_main.h"
#include "tests/ui/panels/m1_rack_fixture.h"
#include "ui/panels/matched_cabinet_qui.h"

namespace {

using ampora_test::M1RackTest;
using vl::ampora::qt::QMatchedCabinetComponentUI;
using vl::ampora::qt::QMatchedCabinetMenu;
using vl::ampora::qt::RurudozAzaruzuRurQUI;

// A cabinet panel that offers only some cabinets (one of them nameless).
class SparseCabinetQUI : public QMatchedCabinetComponentUI {
 public:
  explicit SparseCabinetQUI(VL::ORA::COMP::RurudozAzaruzuRur* component) : QMatchedCabinetComponentUI(component) {
    addIntParameter("Cab");
    setUpCabinets(22, {0, 5, 9, 30}, {{0, "Zero"}, {5, "Five"}, {9, "Nine"}});
  }
  QString name() const override { return QStringLiteral("SparseCabinet"); }
};

class MatchedCabinetTest : public M1RackTest {
 protected:
  void SetUp() override {
    M1RackTest::SetUp();
    if (HasFatalFailure()) return;
    model = dynamic_cast<VL::ORA::COMP::RurudozAzaruzuRur*>(cabinet);
    ASSERT_NE(model, nullptr);
    panel = dynamic_cast<RurudozAzaruzuRurQUI*>(cabinet->panel());
    ASSERT_NE(panel, nullptr) << "the table makes the cabinet's panel";
  }
  void setCab(int value) { model->audio()->findParameter("Cab")->setValue(float(value)); }

  VL::ORA::COMP::RurudozAzaruzuRur* model = nullptr;
  RurudozAzaruzuRurQUI* panel = nullptr;
};

TEST_F(MatchedCabinetTest, BindingsRangeNamesAndStepping) {
  std::vector<std::string> ids;
  for (const auto& object : panel->parameterObjects()) ids.push_back(object->parameter().id());
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "MV", "LL", "c", "st", "V", "Cab"}));
  auto* cab = qobject_cast<vl::ampora::qt::QIntParameterUI*>(panel->parameters().value("Cab").value<QObject*>());
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->minimumValue(), 0);
  EXPECT_EQ(cab->maximumValue(), 22);
  ASSERT_EQ(panel->cabinetNames().size(), 23u);
  EXPECT_EQ(panel->name(), "RurudozAzaruzuRur");

  const struct {
    int from;
    bool next;
    int to;
  } steps[] = {{22, true, 0}, {0, false, 22}, {5, true, 6}, {5, false, 4}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.from << (s.next ? " next" : " previous"));
    panel->selectCabinet(s.from);
    ASSERT_EQ(panel->currentCabinet(), s.from);
    QSignalSpy changed(panel, &QMatchedCabinetComponentUI::cabinetChanged);
    s.next ? panel->nextCabinet() : panel->prevCabinet();
    EXPECT_EQ(panel->currentCabinet(), s.to);
    EXPECT_EQ(cab->value(), s.to);
    EXPECT_EQ(panel->cabinet(), QString::fromUtf8(VL::ORA::ampDisplayNames().at(s.to).c_str()));
    EXPECT_GE(changed.count(), 1);
  }
}

TEST_F(MatchedCabinetTest, NamelessCabinetsReadEmptyAndStepToTheEnds) {
  SparseCabinetQUI sparse(model);
  EXPECT_EQ(sparse.cabinetNames().size(), 3u) << "the index without a name is left out";
  EXPECT_TRUE(log.join('\n').contains("cabinet 30 has no name")) << log.join('\n').toStdString();
  const struct {
    bool next;
    int to;
  } cases[] = {{true, 0}, {false, 9}};
  for (const auto& c : cases) {
    setCab(3);
    sparse.updateFromEngine();
    sparse.updateContainerNesting();
    EXPECT_EQ(sparse.cabinet(), QString());
    c.next ? sparse.nextCabinet() : sparse.prevCabinet();
    EXPECT_EQ(sparse.currentCabinet(), c.to);
  }
}

TEST_F(MatchedCabinetTest, MenuListsTheCabinetsAndTheCheckedOneChangesNothing) {
  panel->selectCabinet(7);
  const std::vector<QMatchedCabinetMenu::Entry> entries = panel->cabinetMenu().entries();
  ASSERT_EQ(entries.size(), 23u);
  for (const auto& e : entries) EXPECT_EQ(e.checked, e.index == 7) << e.index;
  std::vector<QMatchedCabinetMenu::Entry> shown;
  panel->cabinetMenu().setPopupFactory([&](QMatchedCabinetMenu&, QObject*, const auto& list) {
    shown = list;
    return nullptr;
  });
  panel->showCabinetMenu(nullptr);
  EXPECT_EQ(shown.size(), 23u);

  QSignalSpy changed(panel, &QMatchedCabinetComponentUI::cabinetChanged);
  panel->cabinetMenu().choose(7);
  EXPECT_EQ(changed.count(), 0);
  panel->cabinetMenu().choose(8);
  EXPECT_EQ(panel->currentCabinet(), 8);
  EXPECT_GE(changed.count(), 1);
}

TEST_F(MatchedCabinetTest, AutomationReachesTheNameAtTheNextPoll) {
  panel->selectCabinet(1);
  panel->updateFromEngine();
  QSignalSpy changed(panel, &QMatchedCabinetComponentUI::cabinetChanged);
  setCab(12);
  EXPECT_EQ(changed.count(), 0) << "nothing is pushed";
  panel->updateFromEngine();
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(panel->cabinet(), QString::fromUtf8(VL::ORA::ampDisplayNames().at(12).c_str()));
}

TEST_F(MatchedCabinetTest, MetersTakeTheOutputPeaksOnce) {
  std::vector<float> left(64, 0.25f);
  std::vector<float> right(64, -0.5f);
  right[10] = -0.75f;
  float* channels[2] = {left.data(), right.data()};
  model->cabinetAudio()->ownDsp().publishOutputPeaks(channels, 64);
  EXPECT_EQ(panel->levels(), std::make_pair(0.25f, 0.75f));
  EXPECT_EQ(panel->levels(), std::make_pair(0.0f, 0.0f)) << "taken and reset";
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
