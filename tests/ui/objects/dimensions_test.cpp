// The editor's view size over a real rack document, with the settings store
// in a temporary folder: the scale factor and its text, the height floor,
// stepping through the allowed scales, the browser's width, the restore at
// the plug-in editor's start, and the view-size menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>

#include <climits>
#include <memory>

#include "platform/registry.h"
#include "platform/registry_key.h"
#include "rack/database/ui_database.h"
#include "support/qt_test_main.h"
#include "tests/rack/database/document_fixture.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/shell_settings.h"

namespace {

using vl::ampora::qt::QDimensionsViewModel;

class DimensionsTest : public ampora_test::DocumentTest {
 protected:
  std::unique_ptr<QDimensionsViewModel> make(bool standalone = false) {
    return std::make_unique<QDimensionsViewModel>(db.get(), nullptr, standalone);
  }
  VL::ORA::DB::UIDatabase& ui() { return *db->uiDatabase(); }
  static uint32_t storedDefault() {
    VL::GP::RegistryKey key;
    uint32_t size = 0;
    if (key.open("Software\\Velorine\\Ampora 6", VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User))
      key.readUInt("DefaultViewSize", size);
    return size;
  }
  static QStringList texts(const QMenu& menu) {
    QStringList found;
    for (QAction* item : menu.actions()) found << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return found;
  }
};

TEST_F(DimensionsTest, TheScaleFactorAndItsText) {
  struct Case {
    int percent;
    float factor;
    const char* text;
  };
  const Case cases[] = {{0, 1.0f, "0%"},      {100, 1.0f, "100%"},    {110, 1.1001f, "110%"}, {200, 2.0f, "200%"},
                        {75, 0.7501f, "75%"}, {125, 1.2501f, "125%"}, {1000, 2.0f, "200%"},   {-20, 1.0f, "0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const auto dimensions = make();
    dimensions->setViewScale(c.percent);
    if (c.percent == 0 || c.percent == 100 || c.percent == 200) {
      EXPECT_EQ(dimensions->viewScaleFactor(), c.factor) << "exact";
    } else {
      EXPECT_NEAR(dimensions->viewScaleFactor(), c.factor, 1e-6f);
    }
    EXPECT_EQ(dimensions->viewScaleString(), c.text);
  }
}

TEST_F(DimensionsTest, HeightsHaveAFloorAndACeilingAndAreKeptInTheDocument) {
  const auto dimensions = make();
  QSignalSpy height(dimensions.get(), &QDimensionsViewModel::heightChanged);
  struct Case {
    int written;
    int kept;
  };
  const Case cases[] = {{500, 640}, {641, 641}, {640, 640}, {-5, 640}, {INT_MAX, 16384}, {INT_MIN, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    dimensions->setHeight(c.written);
    EXPECT_EQ(dimensions->height(), c.kept);
    EXPECT_EQ(ui().editorHeight(), c.kept);
  }
  EXPECT_EQ(height.count(), 5) << "640 after 641 changes, 640 after 640 does not";
  EXPECT_TRUE(dimensions->setProperty("height", 700));
  EXPECT_EQ(dimensions->height(), 700);
}

TEST_F(DimensionsTest, StepsStayInsideTheScalesOfTheHost) {
  struct Case {
    bool standalone;
    int from;
    bool larger;
    int to;
  };
  const Case cases[] = {
      {false, 100, true, 110}, {false, 200, true, 200}, {false, 75, false, 75},
      {false, 175, true, 200}, {false, 0, true, 0},     {false, 125, true, 125},
      {true, 110, true, 120},  {true, 120, true, 120},  {true, 100, false, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.larger ? " up" : " down") + (c.standalone ? " standalone" : ""));
    ui().setViewSize(0);
    const auto dimensions = make(c.standalone);
    dimensions->setViewScale(c.from);
    QSignalSpy scale(dimensions.get(), &QDimensionsViewModel::viewScaleFactorChanged);
    dimensions->stepViewScale(c.larger);
    EXPECT_EQ(dimensions->viewScale(), c.to);
    EXPECT_EQ(scale.count(), c.from == c.to ? 0 : 1);
    EXPECT_EQ(ui().viewSize(), c.to);
  }

  // The standalone application asks for the scaled window size.
  const auto standalone = make(true);
  QSignalSpy size(standalone.get(), &QDimensionsViewModel::sizeChanged);
  standalone->setViewScale(110);
  ASSERT_EQ(size.count(), 1);
  EXPECT_EQ(size[0][0].toSize(), QSize(1221, 858));
  const auto plugin = make(false);
  QSignalSpy pluginSize(plugin.get(), &QDimensionsViewModel::sizeChanged);
  plugin->setViewScale(110);
  EXPECT_EQ(pluginSize.count(), 0);
}

TEST_F(DimensionsTest, HidingTheBrowserNarrowsTheEditor) {
  const auto dimensions = make();
  EXPECT_EQ(dimensions->width(), 1110);
  EXPECT_EQ(dimensions->rackWidth() + dimensions->browserWidth(), 1110);
  QSignalSpy visible(dimensions.get(), &QDimensionsViewModel::browserVisibleChanged);
  QSignalSpy width(dimensions.get(), &QDimensionsViewModel::widthChanged);
  dimensions->showHideBrowser();
  EXPECT_EQ(dimensions->width(), 768);
  ASSERT_EQ(visible.count(), 1);
  EXPECT_FALSE(visible[0][0].toBool());
  EXPECT_EQ(width.count(), 1);
  EXPECT_FALSE(ui().browserVisible());
  dimensions->setBrowserVisible(false);
  EXPECT_EQ(visible.count(), 2) << "announced also when unchanged";
  dimensions->showHideBrowser();
  EXPECT_EQ(dimensions->width(), 1110);
}

TEST_F(DimensionsTest, ThePluginEditorRestoresTheDocumentsSizeElseTheStoredDefault) {
  {
    const auto dimensions = make();
    dimensions->restoreViewSize();
    EXPECT_EQ(dimensions->viewScale(), 100) << "an empty store";
    EXPECT_EQ(dimensions->height(), 780);
    EXPECT_TRUE(dimensions->browserVisible());
    EXPECT_EQ(ui().editorHeight(), 780);
  }
  ASSERT_TRUE(vl::ampora::qt::saveDefaultViewSize(150));
  EXPECT_EQ(vl::ampora::qt::startupViewSize(0), 150);
  EXPECT_EQ(vl::ampora::qt::startupViewSize(120), 120) << "a saved size wins over the default";
  ui().setViewSize(0);
  {
    const auto dimensions = make();
    dimensions->restoreViewSize();
    EXPECT_EQ(dimensions->viewScale(), 150);
  }
  ui().setViewSize(130);
  ui().setEditorHeight(900);
  ui().setBrowserVisible(false);
  {
    const auto dimensions = make();
    dimensions->restoreViewSize();
    EXPECT_EQ(dimensions->viewScale(), 130);
    EXPECT_EQ(dimensions->height(), 900);
    EXPECT_FALSE(dimensions->browserVisible());
    EXPECT_EQ(dimensions->width(), 768);
  }
  // Without a document the defaults hold.
  QDimensionsViewModel bare(nullptr, nullptr, false);
  bare.restoreViewSize();
  EXPECT_EQ(bare.viewScale(), 150);
  EXPECT_EQ(bare.height(), 780);
}

TEST_F(DimensionsTest, TheSizeMenuListsTheHostsScalesWithTheCurrentOneChecked) {
  const auto plugin = make(false);
  plugin->setViewScale(110);
  plugin->showViewSizeMenu();  // no editor window: built, not shown
  ASSERT_NE(plugin->viewSizeMenu(), nullptr);
  EXPECT_FALSE(plugin->viewSizeMenu()->isVisible());
  EXPECT_EQ(texts(*plugin->viewSizeMenu()), (QStringList{"75%", "100%", "110%", "120%", "130%", "140%", "150%", "175%",
                                                         "200%", "-", "Save As Default"}));
  QStringList checked;
  for (QAction* item : plugin->viewSizeMenu()->actions())
    if (item->isChecked()) checked << item->text();
  EXPECT_EQ(checked, QStringList{"110%"});
  plugin->viewSizeMenu()->actions().at(6)->trigger();
  EXPECT_EQ(plugin->viewScale(), 150);
  plugin->viewSizeMenu()->actions().last()->trigger();
  EXPECT_EQ(storedDefault(), 150u);
  plugin->updateViewSizeMenu();  // rebuilt: the previous menu goes
  EXPECT_TRUE(plugin->viewSizeMenu()->actions().at(6)->isChecked());

  const auto standalone = make(true);
  standalone->showViewSizeMenu();
  EXPECT_EQ(texts(*standalone->viewSizeMenu()), (QStringList{"75%", "100%", "110%", "120%", "-", "Save As Default"}));
  EXPECT_EQ(vl::ampora::qt::viewSizeMenuTexts(true), (QStringList{"75%", "100%", "110%", "120%"}));
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
