#include "app/monitor_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VL::UIA;

namespace {

MonitorInfo monitor(int32_t l, int32_t t, int32_t r, int32_t b) {
  return MonitorInfo{PixelRect(l, t, r, b), PixelRect(l, t, r, b)};
}

struct ListCase {
  const char* name;
  std::vector<MonitorInfo> enumerated;
  std::vector<PixelRect> sortedBounds;
  PixelRect box;
  bool stacked;
};

TEST(MonitorList, BuildFromRectangles) {
  const ListCase cases[] = {
      {"side by side, enumerated right first",
       {monitor(1920, 0, 3840, 1080), monitor(0, 0, 1920, 1080)},
       {PixelRect(0, 0, 1920, 1080), PixelRect(1920, 0, 3840, 1080)},
       PixelRect(0, 0, 3840, 1080),
       false},
      {"stacked, upper one second",
       {monitor(0, 0, 1920, 1080), monitor(0, -1080, 1920, 0)},
       {PixelRect(0, -1080, 1920, 0), PixelRect(0, 0, 1920, 1080)},
       PixelRect(0, -1080, 1920, 1080),
       true},
      // The box covers exactly the monitors, also left of and above 0.
      {"single monitor at negative x",
       {monitor(-1920, 0, 0, 1080)},
       {PixelRect(-1920, 0, 0, 1080)},
       PixelRect(-1920, 0, 0, 1080),
       true},
      {"left monitor at negative coordinates",
       {monitor(0, 0, 2560, 1440), monitor(-1920, -200, 0, 880)},
       {PixelRect(-1920, -200, 0, 880), PixelRect(0, 0, 2560, 1440)},
       PixelRect(-1920, -200, 2560, 1440),
       false},
      {"three in a row, middle enumerated first",
       {monitor(1920, 0, 3840, 1080), monitor(3840, 0, 5760, 1080), monitor(0, 0, 1920, 1080)},
       {PixelRect(0, 0, 1920, 1080), PixelRect(1920, 0, 3840, 1080), PixelRect(3840, 0, 5760, 1080)},
       PixelRect(0, 0, 5760, 1080),
       false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MonitorList list = buildMonitorList(c.enumerated);
    ASSERT_EQ(list.monitors.size(), c.sortedBounds.size());
    for (std::size_t i = 0; i < c.sortedBounds.size(); ++i)
      EXPECT_EQ(list.monitors[i].bounds, c.sortedBounds[i]) << "entry " << i;
    EXPECT_EQ(list.boundingBox, c.box);
    EXPECT_EQ(list.stackedVertically, c.stacked);
  }
}

TEST(MonitorList, ArrangementRule) {
  // The centre of the first monitor (960) lies inside the second one.
  EXPECT_TRUE(monitorsStackedVertically({monitor(0, 0, 1920, 1080), monitor(0, -1080, 1920, 0)}));
  EXPECT_FALSE(monitorsStackedVertically({monitor(0, 0, 1920, 1080), monitor(1920, 0, 3840, 1080)}));
  // The running centre starts at -1: a first monitor reaching to x = -1
  // already counts as stacked; one ending at x = -2 does not.
  EXPECT_TRUE(monitorsStackedVertically({monitor(-100, 0, -1, 100)}));
  EXPECT_FALSE(monitorsStackedVertically({monitor(-100, 0, -2, 100)}));
  // Centres are floored: (0 + 5 / 2) = 2 lies in [2, 10].
  EXPECT_TRUE(monitorsStackedVertically({monitor(0, 0, 5, 5), monitor(2, 5, 10, 10)}));
  EXPECT_FALSE(monitorsStackedVertically({monitor(0, 0, 5, 5), monitor(3, 5, 10, 10)}));
  EXPECT_FALSE(monitorsStackedVertically({}));
}

TEST(MonitorList, DesktopFallback) {
  DesktopInfo desktop;
  desktop.desktopRect = PixelRect(0, 0, 1920, 1080);
  desktop.taskbarRect = PixelRect(-2, 1040, 1922, 1082);
  MonitorList list = buildMonitorList({}, desktop);
  ASSERT_EQ(list.monitors.size(), 1u);
  EXPECT_EQ(list.monitors[0].bounds, PixelRect(0, 0, 1920, 1080));
  EXPECT_EQ(list.monitors[0].workArea, PixelRect(0, 0, 1920, 1040));
  EXPECT_EQ(list.boundingBox, PixelRect(0, 0, 1920, 1080));

  // A bar spanning the full height on the left.
  desktop.taskbarRect = PixelRect(-2, -2, 60, 1082);
  EXPECT_EQ(desktopFallbackMonitor(desktop).workArea, PixelRect(60, 0, 1920, 1080));
  // A bar spanning the full width at the top.
  desktop.taskbarRect = PixelRect(-2, -2, 1922, 40);
  EXPECT_EQ(desktopFallbackMonitor(desktop).workArea, PixelRect(0, 40, 1920, 1080));

  // The task bar service's rectangle: a bar at the bottom, then on the left.
  desktop.taskbarRect.reset();
  desktop.appBarRect = PixelRect(0, 1040, 1920, 1080);
  EXPECT_EQ(desktopFallbackMonitor(desktop).workArea, PixelRect(0, 0, 1920, 1040));
  desktop.appBarRect = PixelRect(0, 0, 60, 1080);
  EXPECT_EQ(desktopFallbackMonitor(desktop).workArea, PixelRect(60, 0, 1920, 1080));

  // Nothing known: the maximised size less 8.
  DesktopInfo nothing;
  nothing.screenWidth = 1280;
  nothing.screenHeight = 1024;
  nothing.maximizedWidth = 1288;
  nothing.maximizedHeight = 1000;
  const MonitorInfo fallback = desktopFallbackMonitor(nothing);
  EXPECT_EQ(fallback.bounds, PixelRect(0, 0, 1280, 1024));
  EXPECT_EQ(fallback.workArea, PixelRect(0, 0, 1280, 992));
}

TEST(MonitorList, BuiltOnceUntilDiscarded) {
  discardMonitorList();
  ASSERT_FALSE(monitorList().valid);
  // Without a GUI application there are no screens: the desktop fallback.
  EXPECT_TRUE(buildMonitorListOnce());
  EXPECT_TRUE(monitorList().valid);
  ASSERT_EQ(monitorList().monitors.size(), 1u);

  // While valid, a refresh from other rectangles replaces the content and
  // buildMonitorListOnce leaves it alone.
  refreshMonitorListFrom({monitor(0, 0, 800, 600), monitor(800, 0, 1600, 600)});
  EXPECT_TRUE(buildMonitorListOnce());
  EXPECT_EQ(monitorList().monitors.size(), 2u);
  EXPECT_EQ(monitorList().boundingBox, PixelRect(0, 0, 1600, 600));

  discardMonitorList();
  EXPECT_FALSE(monitorList().valid);
  EXPECT_TRUE(monitorList().monitors.empty());
}

}  // namespace
