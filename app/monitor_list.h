#pragma once

// The process-wide list of monitors and the rectangle that bounds them.
//
// Window placement keeps window sizes within the bounding box, and the usage
// statistics report the screens from the list. The application builds the
// list when it initialises and discards it when it deinitialises; monitors
// plugged in or removed in between are seen at the next initialise.
//
// The monitors come from Qt's screens (QScreen geometry and available
// geometry, in device-independent pixels). The list is built from plain
// rectangles, so the rules below can be exercised without real screens.
//
// User-interface thread only; no lock.

#include <optional>
#include <vector>

#include "app/picture.h"

namespace VL::UIA {

// One monitor: its bounds and its work area in virtual-screen coordinates,
// right and bottom exclusive.
struct MonitorInfo {
  PixelRect bounds;
  PixelRect workArea;

  friend bool operator==(const MonitorInfo& a, const MonitorInfo& b) {
    return a.bounds == b.bounds && a.workArea == b.workArea;
  }
};

struct MonitorList {
  // Sorted by the top edge when the monitors are stacked, by the left edge
  // otherwise (stable: monitors with equal keys keep enumeration order).
  std::vector<MonitorInfo> monitors;
  bool valid = false;
  // Smallest left and top, largest right and bottom of the monitors: it
  // covers exactly the monitors (the bounds of the single fallback entry
  // when none was enumerated).
  PixelRect boundingBox;
  // True when the monitors are stacked vertically (see
  // monitorsStackedVertically).
  bool stackedVertically = false;
};

// What is known of the desktop when no monitor could be enumerated. The
// fields stand for what a window system may tell; each is optional.
struct DesktopInfo {
  // The desktop's rectangle; when unknown, (0, 0, screenWidth, screenHeight).
  std::optional<PixelRect> desktopRect;
  int32_t screenWidth = 1920;
  int32_t screenHeight = 1080;
  // The rectangle of a task bar window, when one is found.
  std::optional<PixelRect> taskbarRect;
  // The task bar rectangle as a task bar service reports it, when the
  // window was not found.
  std::optional<PixelRect> appBarRect;
  // The work area the system reports, when neither of the above is known.
  std::optional<PixelRect> workArea;
  // The size of a maximised window, the last resort for the work area.
  int32_t maximizedWidth = 1920;
  int32_t maximizedHeight = 1080;
};

// The process-wide list.
const MonitorList& monitorList();

// When the list is not valid: marks it valid and refreshes it. Answers
// whether the list holds at least one monitor.
bool buildMonitorListOnce();
// Rebuilds the list from the screens Qt knows.
void refreshMonitorList();
// Rebuilds the list from monitors in enumeration order, or from the desktop
// when the enumeration found none. Keeps the valid flag as it is.
void refreshMonitorListFrom(const std::vector<MonitorInfo>& enumerated, const DesktopInfo& desktop = {});
// When the list is valid: empties it and marks it not valid.
void discardMonitorList();
// Sets the arrangement flag from the current list.
void decideMonitorArrangement();

// The list built from monitors in enumeration order (valid flag clear).
MonitorList buildMonitorList(const std::vector<MonitorInfo>& enumerated, const DesktopInfo& desktop = {});
// The arrangement rule: walking the monitors in order with a running centre
// that starts at -1, the monitors are stacked as soon as a monitor's
// horizontal extent (left to right, both included) contains the centre of
// the monitor before it; each monitor that does not moves the centre to
// left + floor((right - left) / 2).
bool monitorsStackedVertically(const std::vector<MonitorInfo>& monitors);
// The single entry made from the desktop when no monitor was enumerated:
// bounds (0, 0, screen width, screen height), work area the desktop cut down
// by the task bar (see the .cpp).
MonitorInfo desktopFallbackMonitor(const DesktopInfo& desktop);

// The screens of the running QGuiApplication in Qt's enumeration order (the
// primary screen first); empty without a QGuiApplication.
std::vector<MonitorInfo> enumerateMonitors();

}  // namespace VL::UIA
