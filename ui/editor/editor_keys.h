#pragma once

// The editor's keyboard shortcuts and key routing (AmporaEditor's members
// in editor_keys.cpp).
//
// The shortcut table, registered in this order with the keyboard handler:
//   "Show / Hide Info Pane"          I                (help id 29)
//   "Show / Hide Browser"            Ctrl+B           (help id 30)
//   "Increase View Size"             Ctrl+=
//   "Decrease View Size"             Ctrl+-
//   "Increase View Size (shift)"     Ctrl+Shift++
//   "Decrease View Size (shift)"     Ctrl+Shift+_
//   "Increase View Size (keypad)"    Ctrl+keypad +
//   "Decrease View Size (keypad)"    Ctrl+keypad -
//   "Toggle Sound Design Mode"       Ctrl+Shift+F8    (developer switch 0 only)
// In the plug-in the handler is passive (the keyboard is the host's): the
// entries are registered all the same, so the context help names their
// keys.
//
// Routing: the editor filters its window's events; a key press reaches the
// keyboard handler unless a text input has the focus, and a press the
// handler consumes goes no further. The standalone application's window
// grabs the keyboard for good; the plug-in's grabs it only while a text
// input has the focus, so typing there does not reach the host's own
// shortcuts.

namespace vl::ampora::gui {

// The developer switch that registers the sound-design shortcut.
constexpr int kSoundDesignDeveloperSwitch = 0;

}  // namespace vl::ampora::gui
