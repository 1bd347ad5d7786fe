#pragma once

// The editor controller for editors shown through the UI layer's own
// windows: a UI-layer window (a Qt Quick window delegate) is created as the
// child of the host's window, which the UI layer wraps as an attached
// window, and the editor is bound to it through an editor controller. Native
// editors (kind 0) draw into a picture that the window paints; Qt-window
// editors (kind 1) have their window refreshed on request. Keys the host
// hands over become the UI layer's key and text events.
//
// The product's editor is a Qt window and goes through EditorControllerQt;
// this controller serves editors of the native kind.
//
// Host user-interface thread only.

#include <cstdint>
#include <memory>

#include "app/event_target.h"
#include "app/picture.h"
#include "app/window.h"
#include "host/shell/editor.h"
#include "host/shell/vst/editor_controller.h"

namespace VL::AB {

// A UI-layer window that is also the editor controller binding an editor to
// it: the controller's window operations act on the window, and the window's
// events drive the controller. Every window operation does nothing without a
// window implementation.
template <class W>
class EditorWindow : public W, public EditorController, public EditorNativeWindow {
 public:
  // The period of a native editor's refresh timer.
  static constexpr int kRefreshPeriodMs = 40;

  explicit EditorWindow(Editor* editor) : EditorController(editor) {}
  ~EditorWindow() override;

  // EditorController: this window.
  EditorNativeWindow* window() const override { return const_cast<EditorWindow*>(this); }

  // EditorNativeWindow.
  void resize(int32_t width, int32_t height) override { setClientSize(width, height); }
  void show() override;
  void present() override;
  void invalidateRect(const EditorRect& rect) override;
  void invalidateRegion(const EditorRegion& region) override;

  // The client size; 0 x 0 without implementation.
  EditorSize clientSize() const;
  // Sets the client size when it differs.
  virtual void setClientSize(int32_t width, int32_t height);
  // Takes or gives up the keyboard focus.
  void setKeyboardFocus(bool take);

  // The picture a native editor draws into; null for other editors.
  VL::UIA::Picture* picture() const { return m_picture.get(); }
  void setPicture(std::unique_ptr<VL::UIA::Picture> picture) { m_picture = std::move(picture); }
  bool hasRefreshTimer() const { return m_timer != nullptr; }

  bool handleEvent(int id, void* data, int extra) override;

 protected:
  bool isNative() const { return m_editor != nullptr && m_editor->kind() == Editor::kDrawn; }
  void stopRefreshTimer();

  std::unique_ptr<VL::UIA::Picture> m_picture;
  VL::UIA::EventTimer* m_timer = nullptr;
};

}  // namespace VL::AB

namespace VL::VST2 {

// The UI layer's key code for a VST key code (0: no key), with the
// modifier bits of shift, alternate and control added to a key.
uint32_t vstKeyToUiaKey(const VstKeyCode& key);

class EditorControllerUIA : public AbstractEditorController {
 public:
  // The window of an editor controller; its resizing follows the host's
  // abilities (see setClientSize).
  class Window : public VL::AB::EditorWindow<VL::UIA::Window> {
   public:
    Window(EditorControllerUIA& owner, VL::AB::Editor* editor);
    // When the host can size windows and accepts the size, the client size
    // is set; otherwise the host's windows around this one are resized
    // first. Nothing when the size is the present one.
    void setClientSize(int32_t width, int32_t height) override;

   private:
    EditorControllerUIA& m_owner;
  };

  // Takes the editor (owned). Editors of the native kind get a picture to
  // draw into.
  EditorControllerUIA(AudioEffect* effect, bool hostCanSizeWindow, VL::AB::Editor* editor);
  // Closes when open; deletes the editor.
  ~EditorControllerUIA() override;

  // The editor's size; false without a rectangle pointer.
  bool getRect(ERect** rect) override;
  // Attaches to the host's window (an X11 window id), creates the editor's
  // window as its child, sends it the create event and shows it. False for
  // a null window or Qt not running on xcb.
  bool open(void* window) override;
  void close() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;

  Window& editorWindow() { return *m_window; }
  VL::UIA::AttachedWindow& attachedWindow() { return m_attached; }

 private:
  std::unique_ptr<Window> m_window;
  VL::UIA::AttachedWindow m_attached;
};

}  // namespace VL::VST2
