#include "app/monitor_list.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

namespace VL::UIA {

namespace {

MonitorList& theList() {
  static MonitorList list;
  return list;
}

int32_t floorHalf(int32_t value) {
  // Floor division by 2, also for negative widths of malformed rectangles.
  return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

PixelRect fromQRect(const QRect& r) { return PixelRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

}  // namespace

const MonitorList& monitorList() { return theList(); }

bool monitorsStackedVertically(const std::vector<MonitorInfo>& monitors) {
  int64_t centre = -1;
  for (const MonitorInfo& m : monitors) {
    const int64_t l = m.bounds.left;
    const int64_t r = m.bounds.right;
    if (l <= centre && centre <= r) return true;
    centre = l + floorHalf(m.bounds.right - m.bounds.left);
  }
  return false;
}

MonitorInfo desktopFallbackMonitor(const DesktopInfo& desktop) {
  PixelRect rect = desktop.desktopRect.value_or(PixelRect(0, 0, desktop.screenWidth, desktop.screenHeight));
  if (desktop.taskbarRect) {
    // A task bar window: a bar spanning the full height cuts the left or
    // the right edge; otherwise a bar spanning the full width cuts the top
    // or the bottom edge.
    const PixelRect& t = *desktop.taskbarRect;
    bool moved = false;
    if (t.top < 0 && t.bottom > rect.bottom) {
      if (t.left < rect.left) {
        rect.left = t.right;
        moved = true;
      } else if (t.right > rect.right) {
        rect.right = t.left;
        moved = true;
      }
    }
    if (!moved && t.left < 0 && t.right > rect.right) {
      if (t.top < rect.top)
        rect.top = t.bottom;
      else if (t.bottom > rect.bottom)
        rect.bottom = t.top;
    }
  } else if (desktop.appBarRect) {
    // The task bar's position as the task bar service reports it.
    const PixelRect& r = *desktop.appBarRect;
    if (r.left == r.top) {
      // The bar starts at the top-left corner.
      if (r.right < r.bottom) rect.left = r.right;
      if (r.bottom < r.right) rect.top = r.bottom;
      if (r.right == r.bottom) rect.right = r.left;
    } else if (r.left < r.top) {
      rect.bottom = r.top;
    } else {
      rect.right = r.left;
    }
  } else if (desktop.workArea) {
    rect = *desktop.workArea;
  } else {
    rect = PixelRect(0, 0, desktop.maximizedWidth - 8, desktop.maximizedHeight - 8);
  }
  MonitorInfo info;
  info.bounds = PixelRect(0, 0, desktop.screenWidth, desktop.screenHeight);
  info.workArea = rect;
  return info;
}

MonitorList buildMonitorList(const std::vector<MonitorInfo>& enumerated, const DesktopInfo& desktop) {
  MonitorList list;
  if (enumerated.empty()) {
    list.monitors.push_back(desktopFallbackMonitor(desktop));
    list.boundingBox = list.monitors.front().bounds;
    return list;
  }
  list.monitors = enumerated;
  PixelRect box = enumerated.front().bounds;
  for (const MonitorInfo& m : enumerated) {
    box.left = std::min(box.left, m.bounds.left);
    box.top = std::min(box.top, m.bounds.top);
    box.right = std::max(box.right, m.bounds.right);
    box.bottom = std::max(box.bottom, m.bounds.bottom);
  }
  list.boundingBox = box;
  list.stackedVertically = monitorsStackedVertically(list.monitors);
  if (list.stackedVertically)
    std::stable_sort(list.monitors.begin(), list.monitors.end(),
                     [](const MonitorInfo& a, const MonitorInfo& b) { return a.bounds.top < b.bounds.top; });
  else
    std::stable_sort(list.monitors.begin(), list.monitors.end(),
                     [](const MonitorInfo& a, const MonitorInfo& b) { return a.bounds.left < b.bounds.left; });
  return list;
}

void refreshMonitorListFrom(const std::vector<MonitorInfo>& enumerated, const DesktopInfo& desktop) {
  MonitorList& list = theList();
  const bool valid = list.valid;
  list = buildMonitorList(enumerated, desktop);
  list.valid = valid;
}

std::vector<MonitorInfo> enumerateMonitors() {
  std::vector<MonitorInfo> monitors;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return monitors;
  const QList<QScreen*> screens = QGuiApplication::screens();
  monitors.reserve(static_cast<std::size_t>(screens.size()));
  for (const QScreen* screen : screens) {
    if (!screen) continue;
    MonitorInfo info;
    info.bounds = fromQRect(screen->geometry());
    info.workArea = fromQRect(screen->availableGeometry());
    monitors.push_back(info);
  }
  return monitors;
}

void refreshMonitorList() { refreshMonitorListFrom(enumerateMonitors()); }

bool buildMonitorListOnce() {
  MonitorList& list = theList();
  if (!list.valid) {
    list.valid = true;
    refreshMonitorList();
  }
  return !list.monitors.empty();
}

void discardMonitorList() {
  MonitorList& list = theList();
  if (!list.valid) return;
  list = MonitorList();
}

void decideMonitorArrangement() {
  MonitorList& list = theList();
  list.stackedVertically = monitorsStackedVertically(list.monitors);
}

}  // namespace VL::UIA
