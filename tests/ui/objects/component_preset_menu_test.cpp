// The preset menu of a panel over the component presets of a rack document:
// order of the list, the menu's items and submenus, stepping around the
// ends, the actions of its items and the popup it keeps.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"

namespace {

using ampora_test::PanelTest;
using vl::ampora::qt::PresetMenuItem;
using vl::ampora::qt::QComponentPresetMenu;
using vl::ampora::qt::QComponentUI;

// The menu as lines: "Save", "-", "[Bank]" for a submenu with its items
// indented, "*" before a checked item.
std::vector<std::string> lines(const std::vector<PresetMenuItem>& items, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const PresetMenuItem& item : items) {
    if (item.kind == PresetMenuItem::kSeparator) {
      out.push_back(indent + "-");
    } else if (item.kind == PresetMenuItem::kSubmenu) {
      out.push_back(indent + "[" + item.text.toStdString() + "]");
      for (std::string& line : lines(item.children, indent + "  ")) out.push_back(std::move(line));
    } else {
      out.push_back(indent + (item.checked ? "*" : "") + item.text.toStdString());
    }
  }
  return out;
}

class PresetMenuTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    amp = addVeDor();
    panel = std::make_unique<QComponentUI>(amp);
  }
  void TearDown() override {
    panel.reset();
    PanelTest::TearDown();
  }
  void save(const char* name, const char* bank) {
    ASSERT_EQ(panel->saveComponentPresetAs(name, bank), QComponentUI::NoError) << name;
  }
  QComponentPresetMenu& menu() { return panel->presetMenu(); }

  VL::ORA::COMP::AC30* amp = nullptr;
  std::unique_ptr<QComponentUI> panel;
};

TEST_F(PresetMenuTest, OneBankListsItsPresetsAtTheTopWithInitFirst) {
  save("Zed", "User");
  save("Rock & Roll", "User");
  save("INIT", "User");
  save("Init", "User");
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines(menu().buildMenu()), (Lines{"Save", "Save As", "-", "INIT", "Zed", "Rock && Roll", "*Init"}))
      << "\"Init\" is sorted like any other; the current preset is checked";
}

TEST_F(PresetMenuTest, TwoBanksGetSubmenusAndTheCurrentBankAlsoTheTop) {
  save("Clean", "User");
  save("Crunch", "User");
  save("Lead", "Rock & Roll");
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines(menu().buildMenu()), (Lines{"Save", "Save As", "-", "[Rock && Roll]", "  *Lead", "[User]", "  Clean",
                                              "  Crunch", "-", "*Lead"}));

  // A factory preset offers no "Save".
  amp->setTemplateNames("Lead", "Rock & Roll", VL::ORA::COMP::kPackFactory);
  EXPECT_EQ(lines(menu().buildMenu()).front(), "Save As");
}

TEST_F(PresetMenuTest, SteppingWrapsAroundTheEnds) {
  save("A", "User");
  save("B", "User");
  save("C", "Other");
  menu().clearCache();
  // The list: C (Other), A, B (User); the current preset is C.
  panel->selectNextPreset();
  EXPECT_EQ(panel->presetName(), "A");
  panel->selectNextPreset();
  EXPECT_EQ(panel->presetName(), "B");
  panel->selectNextPreset();
  EXPECT_EQ(panel->presetName(), "C") << "next from the last is the first";
  EXPECT_EQ(panel->presetBankName(), "Other");
  panel->selectPreviousPreset();
  EXPECT_EQ(panel->presetName(), "B") << "previous from the first is the last";

  panel->setPresetName("Unlisted");
  panel->selectPreviousPreset();
  EXPECT_EQ(panel->presetName(), "B");
  panel->setPresetName("Unlisted");
  panel->selectNextPreset();
  EXPECT_EQ(panel->presetName(), "C");
}

TEST_F(PresetMenuTest, ItemsRunTheirActionsAndOnlyOnePopupIsKept) {
  save("Warm", "User");
  parameter(amp, "Tb").setValue(0.9f);
  save("Bright", "User");

  std::vector<QPointer<QObject>> popups;
  QObject* editor = nullptr;
  menu().setPopupFactory([&](QComponentPresetMenu& shown, QObject* parent, const std::vector<PresetMenuItem>& items) {
    EXPECT_EQ(&shown, &menu());
    editor = parent;
    EXPECT_FALSE(items.empty());
    auto popup = std::make_unique<QObject>();
    popups.emplace_back(popup.get());
    return popup;
  });
  QObject window;
  panel->showMenu(&window);
  panel->showMenu(&window);
  ASSERT_EQ(popups.size(), 2u);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popups[0].isNull()) << "a showing deletes the popup before it";
  EXPECT_EQ(menu().popup(), popups[1].data());
  EXPECT_EQ(editor, &window);

  const auto& items = menu().shownMenu();
  auto warm = std::find_if(items.begin(), items.end(), [](const PresetMenuItem& i) { return i.text == "Warm"; });
  ASSERT_NE(warm, items.end());
  menu().trigger(*warm);
  EXPECT_EQ(panel->presetName(), "Warm");
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), 0.5f);

  QSignalSpy overlay(panel.get(), &QComponentUI::showComponentPresetSaveAsOverlay);
  menu().trigger(items[1]);
  EXPECT_EQ(overlay.count(), 1) << "\"Save As\" asks QML for the overlay";

  // "Save" writes over the current user preset.
  parameter(amp, "Tb").setValue(0.1f);
  menu().trigger(items[0]);
  parameter(amp, "Tb").setValue(0.7f);
  panel->loadComponentPreset("Warm", "User");
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), 0.1f);
}

TEST_F(PanelTest, WithoutPresetsTheMenuOffersOnlySaveAsAndSteppingLoadsNothing) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::ORA::COMP::AC30 amp;
  amp.configure();
  QComponentUI panel(&amp);
  EXPECT_EQ(lines(panel.presetMenu().buildMenu()), (std::vector<std::string>{"Save As", "-"}));
  panel.selectNextPreset();
  EXPECT_TRUE(panel.presetMenu().entries().empty());
  panel.showMenu(nullptr);
  EXPECT_EQ(panel.presetMenu().popup(), nullptr) << "no popup without an editor window";
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
