#pragma once

// The editor controller for editors that are Qt windows (the product's QML
// editor): embeds the editor's Qt Quick window into the window the host
// gives, tells the host the editor's size and follows its size changes, and
// turns the keys the host hands over into Qt key events.
//
// Embedding: the host's window is an X11 window id; it becomes a foreign
// QWindow (xcb platform) that is the parent of the editor's window while the
// editor is open. Sizes: a host that answers the "sizeWindow" can-do gets
// audioMasterSizeWindow with the editor's size at open and at every change;
// for any other host the host's window is resized (resizeHostWindowChain).
// Sizes given to the host are in X11 pixels (the window's size times its
// device pixel ratio, which is 1 unless Qt scales).
//
// Keys: a key the host hands over is sent to the editor's window with its
// forwarding to the parent switched off for the time of the call, so it is
// never sent back to the host.
//
// Host user-interface thread only.

#include <cstdint>
#include <memory>

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QSize>

#include "app/embedded_quick_window.h"
#include "host/shell/vst/editor_controller.h"

class QWindow;

namespace VL::AB {
class Editor;
class EditorQt;
}  // namespace VL::AB

namespace VL::VST2 {

// The Qt key event for a VST key code: press or release by `type`, not
// accepted, no auto-repeat, count 1. Virtual keys map by table; any other
// key is taken from the character's low byte. The modifier byte adds a Qt
// modifier only when it holds exactly one flag.
std::unique_ptr<QKeyEvent> vstKeyToQtKeyEvent(QEvent::Type type, const VstKeyCode& key);

class EditorControllerQt : public AbstractEditorController {
 public:
  // Takes the editor (owned from here on; it must report the Qt kind). A
  // foreign parent given here is owned as well.
  EditorControllerQt(AudioEffect* effect, bool hostCanSizeWindow, VL::AB::Editor* editor,
                     QWindow* foreignParent = nullptr);
  // As close when the editor still exists; then a remaining foreign parent
  // goes.
  ~EditorControllerQt() override;

  // The editor window's size (X11 pixels); false without a rectangle
  // pointer or without a window.
  bool getRect(ERect** rect) override;
  // Follows the editor's size, embeds its window into the host's window (an
  // X11 window id) and shows it. False for a null window, an editor
  // without a window, or Qt not running on xcb.
  bool open(void* window) override;
  // Deletes the foreign parent (and with it the editor's window), then the
  // editor (which releases its QML engine).
  void close() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;

  // The editor's size (device-independent pixels) to the host: sizeWindow
  // when the host can, else the host's window chain.
  void applyEditorSize(const QSize& size);

  // The editor's window; null without one.
  QWindow* editorWindow() const;
  // The foreign parent made from the host's window; null while closed.
  QWindow* foreignParent() const { return m_foreignParent.window.data(); }

 private:
  bool sendKey(QEvent::Type type, const VstKeyCode& key);
  QSize toHostPixels(const QSize& size) const;

  VL::AB::EditorQt* m_editorQt = nullptr;
  vl::qt::ForeignWindowHolder m_foreignParent;
  QMetaObject::Connection m_sizeConnection;
};

}  // namespace VL::VST2
