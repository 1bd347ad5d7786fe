#pragma once

// What both editor controllers of the VST 2.4 editor hosting share: the
// editor object the dispatcher's editor opcodes talk to (AEffEditor), the
// rectangle handed to the host, whether the host sizes its window itself
// ("sizeWindow" can-do), and the resizing of the host's windows for hosts
// that do not.
//
// Host user-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "host/shell/vst/audio_effect.h"
#include "host/shell/vst/vst2_abi.h"

namespace VL::AB {
class Editor;
}

namespace VL::VST2 {

class AbstractEditorController : public AEffEditor {
 public:
  // Takes the editor (owned from here on; may be null).
  AbstractEditorController(AudioEffect* effect, bool hostCanSizeWindow, VL::AB::Editor* editor);
  ~AbstractEditorController() override;

  // The editor being hosted; null once it is gone.
  VL::AB::Editor* editor() const { return m_editor.get(); }

  bool hostCanSizeWindow() const { return m_hostCanSizeWindow; }
  // The rectangle getRect hands out (owned here, valid while this lives).
  const ERect& rect() const { return m_rect; }
  // The host's window while open (null otherwise).
  void* hostWindow() const { return systemWindow; }

 protected:
  // Sets the rectangle to 0, 0, height, width (cut to the 16-bit range).
  void setRect(int32_t width, int32_t height);
  // audioMasterSizeWindow through the effect; false without an effect that
  // can ask its host.
  bool askHostToSizeWindow(int32_t width, int32_t height);

  // Hands the host the rectangle of an editor of the given size: false
  // without a rectangle pointer.
  bool giveRect(ERect** rect, int32_t width, int32_t height);

  // The editor; the controllers delete it when they close (or go).
  std::unique_ptr<VL::AB::Editor> m_editor;
  ERect m_rect{};
  bool m_hostCanSizeWindow = false;
};

// ---------------------------------------------------------------------------
// Resizing the host's windows

// The window tree resizeHostWindowChain works on: the X server here; tests
// use a tree of their own. Windows are X11 ids, 0 is none.
class HostWindowTree {
 public:
  struct Geometry {
    int32_t x = 0;  // top-left corner in the parent's coordinates
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  virtual ~HostWindowTree() = default;
  // The parent window; 0 for a top-level window (or the root) and on
  // failure.
  virtual uintptr_t parent(uintptr_t window) = 0;
  // The window's class name (empty when it has none).
  virtual std::string className(uintptr_t window) = 0;
  virtual bool geometry(uintptr_t window, Geometry& geometry) = 0;
  virtual void resize(uintptr_t window, int32_t width, int32_t height) = 0;
  virtual void move(uintptr_t window, int32_t x, int32_t y) = 0;
};

// The X server through Qt's connection (xcb platform); every query fails
// and every change does nothing elsewhere.
class X11HostWindowTree : public HostWindowTree {
 public:
  uintptr_t parent(uintptr_t window) override;
  std::string className(uintptr_t window) override;
  bool geometry(uintptr_t window, Geometry& geometry) override;
  void resize(uintptr_t window, int32_t width, int32_t height) override;
  void move(uintptr_t window, int32_t x, int32_t y) override;
};

// The frame allowance of this platform: twice the height of the frame the
// system draws around a dialog inside the host's windows. X11 windows of a
// host carry no such frame (the window manager's decorations lie outside
// the host's top-level window), so it is 0 here: only the given window is
// resized.
int32_t hostWindowFrameAllowance();

// Makes the host's windows around the editor fit a content size when the
// host cannot size its window itself. Climbs from `window` through its
// parents while the parents are tight around their child (their extra
// width, summed up, has not reached the frame allowance), resizing each to
// the content size plus the extras collected so far, stops at a window
// manager's boundary (no parent) or an "MDIClient" parent, and gives up once
// an extra exceeds 80 pixels. The outermost window that would move (the
// anchor) is put back where it was. Sizes are in the tree's pixels.
void resizeHostWindowChain(HostWindowTree& tree, int32_t frameAllowance, int32_t width, int32_t height,
                           uintptr_t window);
// The same on the X server with this platform's frame allowance.
void resizeHostWindowChain(int32_t width, int32_t height, uintptr_t window);

}  // namespace VL::VST2
