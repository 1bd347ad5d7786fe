#pragma once

// The test host's editor script (--editor-script FILE): pointer and key
// input sent to the X server through XTest while the editor is open, the
// host's parameter calls, screenshots and output measurements, each at its
// time.
//
// One command a line; blank lines and lines starting with '#' are skipped.
// A line is the time in seconds since the editor opened (never earlier
// than the line before), the command and its arguments; an argument with
// blanks is quoted with "..." or '...'. A command starts at its time or
// when the one before has finished, whichever is later.
//
//   T move X Y                    the pointer to (X, Y) of the editor window
//   T press [left|middle|right]   a button down (default left) ...
//   T release [left|middle|right] ... and up
//   T click [X Y] [button]        press and release (at the pointer without X Y)
//   T drag X1 Y1 X2 Y2 [button]   press at 1, move to 2 in relative steps of
//                                 at most 2 px (one step a pass), release
//   T key SEQUENCE                "ctrl+shift+F8", "b", "Return", "KP_Add"
//   T menu "A/B/C"                hovers A and B of the open menu, clicks C
//   T control PANEL ID            the pointer onto the tagged control's centre
//   T move-by DX DY               the pointer by (DX, DY) in relative steps of
//                                 at most 2 px (one a pass); held buttons stay
//                                 held, so press, move-by, release drags; on a
//                                 control that freezes the pointer each step
//                                 waits until the control put it back
//   T row INDEX [DX DY]           the pointer onto the rack row INDEX of the
//                                 trace: its centre, or its top-left corner
//                                 plus (DX, DY)
//   T set-parameter INDEX VALUE   the host sets parameter INDEX (0..1)
//   T expect-parameter INDEX VALUE [TOLERANCE]   stops the run when the
//                                 plug-in's value differs (default 0.001)
//   T screenshot FILE             the editor window as a PNG file
//   T measure SECONDS             prints the output's RMS over the next span
//   T wait SECONDS                does nothing for that long from its start
//                                 (a pause that later lines cannot eat up)
//   T edits                       prints how many edit gestures the plug-in
//                                 began and ended with the host so far
//
// `menu`, `control` and `row` read the editor's trace (the file that
// AMPORA_EDITOR_TRACE names), waiting up to kTraceWaitSeconds for what they
// look for. Points are window coordinates; a point off the window stops the
// run with a message, as do a missing entry or control and a failed
// expectation. A malformed script is refused before the editor opens,
// naming the line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vsthost {

struct ScriptCommand {
  int line = 0;
  double time = 0.0;
  std::string name;
  std::vector<std::string> args;
};

// Parses a script; false with "line N: reason" for the first bad line.
bool parseEditorScript(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error);

// One snapshot of the editor's trace.
struct TraceSnapshot {
  struct Row {
    int index = 0;
    std::string panel;
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Control {
    std::string panel, id;
    int automation = -1;
    int x = 0, y = 0;
  };
  struct Entry {
    std::string path;
    bool enabled = false;
    bool checked = false;
    int x = 0, y = 0, width = 0, height = 0;
  };
  int tick = 0;
  std::vector<Row> rows;
  std::vector<Control> controls;
  std::vector<Entry> entries;
};

// The last complete snapshot of a trace text; false when there is none.
bool lastTraceSnapshot(const std::string& text, TraceSnapshot& snapshot);

// What the script needs of the host and of the editor window.
struct ScriptHost {
  std::function<void(int32_t index, float value)> setParameter;
  std::function<float(int32_t index)> getParameter;
  // Starts collecting the next `seconds` of output (exactly that many
  // frames); `read` gives the RMS of each output channel over what was
  // collected, and the frame count.
  std::function<void(double seconds)> startMeasure;
  std::function<void(std::vector<double>& rms, size_t& frames)> readMeasure;
  // The editor window's screen origin and size.
  std::function<void(int& x, int& y, int& width, int& height)> windowGeometry;
  std::function<bool(const std::string& path, std::string& error)> screenshot;
  // How often the plug-in called audioMasterBeginEdit and audioMasterEndEdit.
  std::function<void(int& begins, int& ends)> editCounts;
  // The trace file.
  std::string tracePath;
};

class EditorScriptRunner {
 public:
  static constexpr double kTraceWaitSeconds = 5.0;
  enum class State { Running, Done, Failed };

  EditorScriptRunner(std::vector<ScriptCommand> commands, ScriptHost host);
  ~EditorScriptRunner();
  // Opens the X display for XTest; false with a reason.
  bool start(std::string& error);
  // One pass of the host's loop at `seconds` since the editor opened.
  State step(double seconds, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vsthost
