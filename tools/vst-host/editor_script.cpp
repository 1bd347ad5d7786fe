#include "tools/vst-host/editor_script.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace vsthost {

namespace {

// Splits a line into words; "..." and '...' keep blanks inside. False for
// an unclosed quote.
bool splitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"' || line[i] == '\'') {
      const char quote = line[i++];
      const size_t end = line.find(quote, i);
      if (end == std::string::npos) return false;
      word = line.substr(i, end - i);
      i = end + 1;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

bool number(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool integer(const std::string& text, int& out, int lo, int hi) {
  double value = 0.0;
  if (!number(text, value) || value != std::floor(value) || value < lo || value > hi) return false;
  out = int(value);
  return true;
}

int buttonOf(const std::string& name) {
  if (name == "left") return 1;
  if (name == "middle") return 2;
  if (name == "right") return 3;
  return 0;
}

// Checks one command's arguments; the reason when they are bad.
std::string checkArguments(const ScriptCommand& c) {
  const std::vector<std::string>& a = c.args;
  int n = 0;
  double v = 0.0;
  auto points = [&](size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!integer(a[i], n, -100000, 100000)) return false;
    return true;
  };
  if (c.name == "move") return a.size() == 2 && points(2) ? "" : "move X Y";
  if (c.name == "press" || c.name == "release")
    return a.size() <= 1 && (a.empty() || buttonOf(a[0]) != 0) ? "" : c.name + " [left|middle|right]";
  if (c.name == "click") {
    if (a.size() == 0 || (a.size() == 1 && buttonOf(a[0]) != 0)) return "";
    if ((a.size() == 2 || a.size() == 3) && points(2) && (a.size() == 2 || buttonOf(a[2]) != 0)) return "";
    return "click [X Y] [left|middle|right]";
  }
  if (c.name == "drag")
    return (a.size() == 4 || a.size() == 5) && points(4) && (a.size() == 4 || buttonOf(a[4]) != 0)
               ? ""
               : "drag X1 Y1 X2 Y2 [left|middle|right]";
  if (c.name == "key") return a.size() == 1 && !a[0].empty() ? "" : "key SEQUENCE";
  if (c.name == "menu") return a.size() == 1 && !a[0].empty() ? "" : "menu \"A/B/C\"";
  if (c.name == "control") return a.size() == 2 ? "" : "control PANEL ID";
  if (c.name == "move-by") return a.size() == 2 && points(2) ? "" : "move-by DX DY";
  if (c.name == "row")
    return (a.size() == 1 || a.size() == 3) && integer(a[0], n, 0, 100000) &&
                   (a.size() == 1 || (integer(a[1], n, -100000, 100000) && integer(a[2], n, -100000, 100000)))
               ? ""
               : "row INDEX [DX DY]";
  if (c.name == "set-parameter")
    return a.size() == 2 && integer(a[0], n, 0, 1 << 20) && number(a[1], v) && v >= 0.0 && v <= 1.0
               ? ""
               : "set-parameter INDEX VALUE (0..1)";
  if (c.name == "expect-parameter")
    return (a.size() == 2 || a.size() == 3) && integer(a[0], n, 0, 1 << 20) && number(a[1], v) &&
                   (a.size() == 2 || (number(a[2], v) && v >= 0.0))
               ? ""
               : "expect-parameter INDEX VALUE [TOLERANCE]";
  if (c.name == "screenshot") return a.size() == 1 && !a[0].empty() ? "" : "screenshot FILE";
  if (c.name == "measure") return a.size() == 1 && number(a[0], v) && v > 0.0 && v <= 3600.0 ? "" : "measure SECONDS";
  if (c.name == "edits") return a.empty() ? "" : "edits";
  if (c.name == "wait") return a.size() == 1 && number(a[0], v) && v > 0.0 && v <= 60.0 ? "" : "wait SECONDS";
  return "unknown command \"" + c.name + "\"";
}

std::string decibels(double rms) {
  if (rms <= 0.0) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(rms));
  return text;
}

}  // namespace

bool parseEditorScript(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
  commands.clear();
  std::istringstream in(text);
  std::string line;
  int number_ = 0;
  double last = 0.0;
  while (std::getline(in, line)) {
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    const auto reason = [&](const std::string& why) {
      error = "line " + std::to_string(number_) + ": " + why + " (\"" + line + "\")";
      return false;
    };
    if (!splitWords(line, words)) return reason("unclosed quote");
    if (words.empty() || words[0][0] == '#') continue;
    ScriptCommand command;
    command.line = number_;
    if (!number(words[0], command.time) || command.time < 0.0 || command.time > 3600.0)
      return reason("no time in seconds (0..3600) at its start");
    if (command.time < last) return reason("earlier than the line before");
    last = command.time;
    if (words.size() < 2) return reason("no command");
    command.name = words[1];
    command.args.assign(words.begin() + 2, words.end());
    const std::string bad = checkArguments(command);
    if (!bad.empty()) return reason(bad);
    commands.push_back(std::move(command));
  }
  return true;
}

bool lastTraceSnapshot(const std::string& text, TraceSnapshot& snapshot) {
  std::istringstream in(text);
  std::string line;
  TraceSnapshot current;
  bool open = false, found = false;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) f.push_back(field);
    if (f.empty()) continue;
    auto num = [&](size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : 0; };
    if (f[0] == "snapshot") {
      current = TraceSnapshot{};
      current.tick = num(1);
      open = true;
    } else if (f[0] == "end") {
      if (open) {
        snapshot = current;
        found = true;
      }
      open = false;
    } else if (!open) {
      continue;
    } else if (f[0] == "row" && f.size() >= 7) {
      current.rows.push_back({num(1), f[2], num(3), num(4), num(5), num(6)});
    } else if (f[0] == "control" && f.size() >= 6) {
      current.controls.push_back({f[1], f[2], num(3), num(4), num(5)});
    } else if (f[0] == "entry" && f.size() >= 8) {
      current.entries.push_back({f[1], num(2) != 0, num(3) != 0, num(4), num(5), num(6), num(7)});
    }
  }
  return found;
}

struct EditorScriptRunner::Impl {
  std::vector<ScriptCommand> commands;
  ScriptHost host;
  Display* display = nullptr;
  size_t next = 0;
  bool active = false;
  double stageStarted = 0.0;
  // The pointer in window coordinates, as the script last put it.
  int pointerX = 0, pointerY = 0;
  // A drag in progress: what is left to move and the button.
  int remainingX = 0, remainingY = 0, dragButton = 1;
  // A `row` command found its row and glides the pointer there.
  bool gliding = false;
  // A control that freezes the pointer while it is dragged reads how far the
  // pointer moved and warps it back; a step sent before that warp would be
  // undone by it. After each step the next one waits until the pointer is no
  // longer where the step left it. A movement whose first step the pointer
  // stays after for a few passes is not frozen and its steps go on without
  // waiting; once the pointer came back, each step waits for that, up to
  // kFrozenStepSeconds (a busy editor answers late, not never).
  bool stepPending = false;
  int stepRootX = 0, stepRootY = 0, stepWaits = 0;
  double stepAt = 0.0;
  enum class Pointer { Unknown, Frozen, Free } pointerMode = Pointer::Unknown;
  static constexpr double kFrozenStepSeconds = 0.5;
  // A `wait` command ends at this time.
  double waitUntil = 0.0;
  // A menu in progress: the path's parts and the level being looked for.
  std::vector<std::string> menuParts;
  size_t menuLevel = 0;
  bool menuHovered = false;
  // The entry was clicked: the command ends once the menus have closed.
  bool menuChosen = false;
  double hoveredAt = 0.0;
  int hoverMoves = 0;
  double measureUntil = 0.0;

  const ScriptCommand& current() const { return commands[next]; }

  std::string where() const { return "line " + std::to_string(current().line) + ": "; }

  bool screenPoint(int x, int y, int& sx, int& sy, std::string& error) const {
    int ox = 0, oy = 0, w = 0, h = 0;
    host.windowGeometry(ox, oy, w, h);
    if (x < 0 || y < 0 || x >= w || y >= h) {
      error = where() + "point (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the window (" +
              std::to_string(w) + " x " + std::to_string(h) + ")";
      return false;
    }
    sx = ox + x;
    sy = oy + y;
    return true;
  }

  bool moveTo(int x, int y, std::string& error) {
    int sx = 0, sy = 0;
    if (!screenPoint(x, y, sx, sy, error)) return false;
    XTestFakeMotionEvent(display, DefaultScreen(display), sx, sy, CurrentTime);
    XSync(display, False);
    pointerX = x;
    pointerY = y;
    return true;
  }

  void moveToScreen(int sx, int sy) {
    XTestFakeMotionEvent(display, DefaultScreen(display), sx, sy, CurrentTime);
    XSync(display, False);
    int ox = 0, oy = 0, w = 0, h = 0;
    host.windowGeometry(ox, oy, w, h);
    pointerX = sx - ox;
    pointerY = sy - oy;
  }

  void button(int number, bool down) {
    XTestFakeButtonEvent(display, unsigned(number), down ? True : False, CurrentTime);
    XSync(display, False);
  }

  bool key(const std::string& sequence, std::string& error) {
    std::vector<std::string> parts;
    std::stringstream in(sequence);
    std::string part;
    while (std::getline(in, part, '+')) parts.push_back(part);
    if (parts.empty() || parts.back().empty()) {
      error = where() + "bad key sequence \"" + sequence + "\"";
      return false;
    }
    static const std::map<std::string, KeySym> kModifiers = {
        {"ctrl", XK_Control_L}, {"shift", XK_Shift_L}, {"alt", XK_Alt_L}, {"meta", XK_Super_L}};
    std::vector<KeyCode> modifiers;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      std::string name = parts[i];
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      const auto it = kModifiers.find(name);
      if (it == kModifiers.end()) {
        error = where() + "unknown modifier \"" + parts[i] + "\"";
        return false;
      }
      modifiers.push_back(XKeysymToKeycode(display, it->second));
    }
    KeySym symbol = XStringToKeysym(parts.back().c_str());
    if (symbol == NoSymbol && parts.back().size() == 1)
      symbol = XStringToKeysym(std::string(1, char(std::tolower(static_cast<unsigned char>(parts.back()[0])))).c_str());
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0) {
      error = where() + "unknown key \"" + parts.back() + "\"";
      return false;
    }
    for (KeyCode m : modifiers) XTestFakeKeyEvent(display, m, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) XTestFakeKeyEvent(display, *m, False, CurrentTime);
    XSync(display, False);
    return true;
  }

  bool snapshot(TraceSnapshot& out) const {
    std::ifstream file(host.tracePath, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return lastTraceSnapshot(text.str(), out);
  }

  // Starts the current command; true when it finished at once.
  bool begin(double seconds, std::string& error, bool& failed) {
    const ScriptCommand& c = current();
    const std::vector<std::string>& a = c.args;
    failed = false;
    stageStarted = seconds;
    pointerMode = Pointer::Unknown;
    stepPending = false;
    auto fail = [&] {
      failed = true;
      return true;
    };
    if (c.name == "move") {
      if (!moveTo(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()), error)) return fail();
    } else if (c.name == "press" || c.name == "release") {
      button(a.empty() ? 1 : buttonOf(a[0]), c.name == "press");
    } else if (c.name == "click") {
      int b = 1;
      if (a.size() >= 2) {
        if (!moveTo(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()), error)) return fail();
        if (a.size() == 3) b = buttonOf(a[2]);
      } else if (a.size() == 1) {
        b = buttonOf(a[0]);
      }
      button(b, true);
      button(b, false);
    } else if (c.name == "drag") {
      const int x2 = std::atoi(a[2].c_str()), y2 = std::atoi(a[3].c_str());
      int sx = 0, sy = 0;
      if (!screenPoint(x2, y2, sx, sy, error)) return fail();
      if (!moveTo(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()), error)) return fail();
      dragButton = a.size() == 5 ? buttonOf(a[4]) : 1;
      remainingX = x2 - pointerX;
      remainingY = y2 - pointerY;
      button(dragButton, true);
      return false;
    } else if (c.name == "key") {
      if (!key(a[0], error)) return fail();
    } else if (c.name == "menu") {
      menuParts.clear();
      std::stringstream in(a[0]);
      std::string part;
      while (std::getline(in, part, '/')) menuParts.push_back(part);
      menuLevel = 0;
      menuHovered = false;
      menuChosen = false;
      return false;
    } else if (c.name == "control" || c.name == "row") {
      gliding = false;
      return false;
    } else if (c.name == "move-by") {
      remainingX = std::atoi(a[0].c_str());
      remainingY = std::atoi(a[1].c_str());
      int sx = 0, sy = 0;
      if (!screenPoint(pointerX + remainingX, pointerY + remainingY, sx, sy, error)) return fail();
      return false;
    } else if (c.name == "set-parameter") {
      host.setParameter(std::atoi(a[0].c_str()), float(std::atof(a[1].c_str())));
    } else if (c.name == "expect-parameter") {
      const int index = std::atoi(a[0].c_str());
      const double expected = std::atof(a[1].c_str());
      const double tolerance = a.size() == 3 ? std::atof(a[2].c_str()) : 0.001;
      const double value = host.getParameter(index);
      if (!(std::fabs(value - expected) <= tolerance)) {
        char text[160];
        std::snprintf(text, sizeof text, "parameter %d is %.6f, expected %.6f (within %g)", index, value, expected,
                      tolerance);
        error = where() + text;
        return fail();
      }
    } else if (c.name == "screenshot") {
      std::string why;
      if (!host.screenshot(a[0], why)) {
        error = where() + why;
        return fail();
      }
    } else if (c.name == "wait") {
      waitUntil = seconds + std::atof(a[0].c_str());
      return false;
    } else if (c.name == "edits") {
      int begins = 0, ends = 0;
      if (host.editCounts) host.editCounts(begins, ends);
      std::printf("edits (line %d): %d begin, %d end\n", c.line, begins, ends);
      std::fflush(stdout);
    } else if (c.name == "measure") {
      host.startMeasure(std::atof(a[0].c_str()));
      measureUntil = seconds + std::atof(a[0].c_str());
      return false;
    }
    return true;
  }

  // Where the pointer is on the root window.
  bool rootPointer(int& x, int& y) {
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask) == True;
  }

  // Goes on with a command that takes time; true when it finished.
  bool proceed(double seconds, std::string& error, bool& failed) {
    const ScriptCommand& c = current();
    failed = false;
    if (c.name == "drag" || c.name == "move-by" || gliding) {
      if (remainingX == 0 && remainingY == 0) {
        stepPending = false;
        if (c.name == "drag") button(dragButton, false);
        gliding = false;
        return true;
      }
      int rootX = 0, rootY = 0;
      if (stepPending) {
        constexpr int kMostWaits = 3;
        const bool stayed = rootPointer(rootX, rootY) && rootX == stepRootX && rootY == stepRootY;
        if (!stayed) {
          pointerMode = Pointer::Frozen;
        } else if (pointerMode == Pointer::Frozen) {
          if (seconds - stepAt < kFrozenStepSeconds) return false;
        } else if (++stepWaits < kMostWaits) {
          return false;
        } else {
          pointerMode = Pointer::Free;
        }
        stepPending = false;
      }
      const int dx = std::clamp(remainingX, -2, 2);
      const int dy = std::clamp(remainingY, -2, 2);
      XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
      XSync(display, False);
      if (pointerMode != Pointer::Free && rootPointer(stepRootX, stepRootY)) {
        stepPending = true;
        stepWaits = 0;
        stepAt = seconds;
      }
      remainingX -= dx;
      remainingY -= dy;
      pointerX += dx;
      pointerY += dy;
      return false;
    }
    if (c.name == "wait") return seconds >= waitUntil;
    if (c.name == "measure") {
      if (seconds < measureUntil) return false;
      std::vector<double> rms;
      size_t frames = 0;
      host.readMeasure(rms, frames);
      std::printf("measure (line %d): %s s, %zu frames, rms", c.line, c.args[0].c_str(), frames);
      for (double r : rms) std::printf(" %s", decibels(r).c_str());
      std::printf("\n");
      std::fflush(stdout);
      return true;
    }
    TraceSnapshot shot;
    const bool haveShot = snapshot(shot);
    const bool late = seconds - stageStarted > kTraceWaitSeconds;
    if (c.name == "control") {
      if (haveShot)
        for (const TraceSnapshot::Control& control : shot.controls)
          if (control.panel == c.args[0] && control.id == c.args[1]) {
            if (!moveTo(control.x, control.y, error)) failed = true;
            return true;
          }
      if (late) {
        error = where() + "no control " + c.args[1] + " of the panel \"" + c.args[0] + "\" in the editor's trace";
        failed = true;
        return true;
      }
      return false;
    }
    if (c.name == "row") {
      const int index = std::atoi(c.args[0].c_str());
      if (haveShot)
        for (const TraceSnapshot::Row& row : shot.rows)
          if (row.index == index && row.width > 0 && row.height > 0) {
            const int x = c.args.size() == 3 ? row.x + std::atoi(c.args[1].c_str()) : row.x + row.width / 2;
            const int y = c.args.size() == 3 ? row.y + std::atoi(c.args[2].c_str()) : row.y + row.height / 2;
            int sx = 0, sy = 0;
            if (!screenPoint(x, y, sx, sy, error)) {
              failed = true;
              return true;
            }
            // Glides there like move-by, so that a held button drags.
            remainingX = x - pointerX;
            remainingY = y - pointerY;
            gliding = true;
            return false;
          }
      if (late) {
        error = where() + "no row " + c.args[0] + " on the window in the editor's trace";
        failed = true;
        return true;
      }
      return false;
    }
    if (c.name == "menu") {
      // A busy machine may close the menu after the next command's time:
      // a click then would only close it, so the choice counts as made
      // once the trace shows no menu open.
      if (menuChosen) {
        if (haveShot && shot.entries.empty()) return true;
        if (late) {
          error = where() + "the menu did not close after its entry was chosen";
          failed = true;
          return true;
        }
        return false;
      }
      std::string path;
      for (size_t i = 0; i <= menuLevel; ++i) path += (i > 0 ? "/" : "") + menuParts[i];
      const TraceSnapshot::Entry* entry = nullptr;
      if (haveShot)
        for (const TraceSnapshot::Entry& e : shot.entries)
          if (e.path == path) entry = &e;
      if (entry == nullptr || !entry->enabled) {
        if (late) {
          std::string shown;
          if (haveShot)
            for (const TraceSnapshot::Entry& e : shot.entries)
              shown += "\n  " + e.path + (e.enabled ? "" : " (disabled)");
          error = where() + "no enabled menu entry \"" + path +
                  "\"; the open menus show:" + (shown.empty() ? std::string(" nothing") : shown);
          failed = true;
          return true;
        }
        return false;
      }
      const int cx = entry->x + entry->width / 2, cy = entry->y + entry->height / 2;
      if (menuLevel + 1 < menuParts.size()) {
        const std::string prefix = path + "/";
        for (const TraceSnapshot::Entry& e : shot.entries)
          if (e.path.compare(0, prefix.size(), prefix) == 0) {
            ++menuLevel;
            menuHovered = false;
            stageStarted = seconds;
            return false;
          }
        if (late) {
          error = where() + "the submenu \"" + path + "\" did not open";
          failed = true;
          return true;
        }
        // Hover the entry as a hand does: moves a pass apart (the window
        // system merges moves that arrive together, and a menu takes the
        // pointer's first move after it opened for no choice), on and on
        // until the submenu is in the trace.
        if (!menuHovered || seconds - hoveredAt > 0.15) {
          moveToScreen(cx - ((hoverMoves++ % 2) == 0 ? 4 : 0), cy);
          menuHovered = true;
          hoveredAt = seconds;
        }
        return false;
      }
      // The entry itself: reached in two moves a pass apart, then clicked.
      if (!menuHovered) {
        moveToScreen(cx - 4, cy);
        menuHovered = true;
        hoveredAt = seconds;
        return false;
      }
      if (seconds - hoveredAt < 0.1) return false;
      moveToScreen(cx, cy);
      button(1, true);
      button(1, false);
      menuChosen = true;
      stageStarted = seconds;
      return false;
    }
    return true;
  }
};

EditorScriptRunner::EditorScriptRunner(std::vector<ScriptCommand> commands, ScriptHost host)
    : impl_(std::make_unique<Impl>()) {
  impl_->commands = std::move(commands);
  impl_->host = std::move(host);
}

EditorScriptRunner::~EditorScriptRunner() {
  if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

bool EditorScriptRunner::start(std::string& error) {
  impl_->display = XOpenDisplay(nullptr);
  if (impl_->display == nullptr) {
    error = "the script cannot open the X display";
    return false;
  }
  int event = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(impl_->display, &event, &errorBase, &major, &minor)) {
    error = "the X server has no XTest extension";
    return false;
  }
  return true;
}

EditorScriptRunner::State EditorScriptRunner::step(double seconds, std::string& error) {
  Impl& s = *impl_;
  if (s.display == nullptr) {
    error = "the script was not started";
    return State::Failed;
  }
  bool failed = false;
  if (!s.active) {
    if (s.next >= s.commands.size()) return State::Done;
    if (seconds < s.current().time) return State::Running;
    const bool finished = s.begin(seconds, error, failed);
    if (failed) return State::Failed;
    if (finished) {
      ++s.next;
      return s.next >= s.commands.size() ? State::Done : State::Running;
    }
    s.active = true;
    return State::Running;
  }
  const bool finished = s.proceed(seconds, error, failed);
  if (failed) return State::Failed;
  if (finished) {
    s.active = false;
    ++s.next;
  }
  return s.next >= s.commands.size() && !s.active ? State::Done : State::Running;
}

}  // namespace vsthost
