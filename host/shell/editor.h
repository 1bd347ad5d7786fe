#pragma once

// Editor window glue: the abstract plug-in editor and the controller that
// places it inside the window the host gives.
//
// An editor is of one of two kinds: kind 0 draws itself into a native
// window through the drawing operations below; kind 1 has a window of its
// own (a Qt window, supplied by the Qt layer through the window operations
// below) that is embedded into the native window. Nothing here runs on the
// audio thread.

#include <cstdint>
#include <vector>

namespace VL::AB {

class IInstrument;
class EditorController;

struct EditorSize {
  int32_t width = 0;
  int32_t height = 0;

  bool positive() const { return width > 0 && height > 0; }
  friend bool operator==(const EditorSize& a, const EditorSize& b) {
    return a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const EditorSize& a, const EditorSize& b) { return !(a == b); }
};

struct EditorRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Area to redraw: a list of rectangles.
struct EditorRegion {
  std::vector<EditorRect> rects;

  bool empty() const { return rects.empty(); }
  void clear() { rects.clear(); }
};

// The native window an editor is shown in, as the controller uses it; the
// window layer implements it.
class EditorNativeWindow {
 public:
  virtual ~EditorNativeWindow() = default;
  virtual void resize(int32_t width, int32_t height) = 0;
  virtual void show() {}
  // Presents what a drawn editor drew, when the window asks for that.
  virtual void present() {}
  virtual void invalidateRect(const EditorRect& rect) { (void)rect; }
  virtual void invalidateRegion(const EditorRegion& region) { (void)region; }
};

class Editor {
 public:
  enum Kind : int32_t { kDrawn = 0, kQtWindow = 1 };
  // Drawing mode the controller uses.
  static constexpr int32_t kDrawMode = 3;

  explicit Editor(IInstrument* instrument) : m_instrument(instrument) {}
  virtual ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Creates the editor's view (base: nothing).
  virtual bool open() { return true; }
  virtual void close() {}
  virtual void setSize(const EditorSize& size) { (void)size; }
  virtual EditorSize size() const = 0;
  virtual bool minimumSize(EditorSize& size) const {
    (void)size;
    return false;
  }
  virtual bool maximumSize(EditorSize& size) const {
    (void)size;
    return false;
  }
  virtual bool preferredSize(EditorSize& size) const {
    (void)size;
    return false;
  }
  virtual int32_t kind() const = 0;
  virtual void setViewValue(int32_t value) { m_viewValue = value; }
  // Host parameter under a point of the view; -1 for none.
  virtual int32_t parameterAt(int32_t x, int32_t y) const {
    (void)x;
    (void)y;
    return -1;
  }
  virtual void idle() {}

  // Drawn editors.
  virtual bool regionToRedraw(EditorRegion& region) {
    (void)region;
    return false;
  }
  virtual void draw(EditorNativeWindow* window, const EditorRegion& region, int32_t mode) {
    (void)window;
    (void)region;
    (void)mode;
  }
  virtual void setScale(float scale) { (void)scale; }

  // Editors with a window of their own.
  virtual bool hasWindow() const { return false; }
  virtual void resizeWindow(int32_t width, int32_t height) {
    (void)width;
    (void)height;
  }
  virtual void updateWindow() {}
  virtual bool embedInto(EditorNativeWindow* window) {
    (void)window;
    return false;
  }
  virtual void releaseFromWindow(EditorNativeWindow* window) { (void)window; }

  IInstrument* instrument() const { return m_instrument; }
  EditorController* controller() const { return m_controller; }
  int32_t viewValue() const { return m_viewValue; }

 private:
  friend class EditorController;
  IInstrument* m_instrument;
  EditorController* m_controller = nullptr;
  int32_t m_viewValue = 0;
};

class EditorController {
 public:
  // Binds the editor (not owned) to this controller.
  explicit EditorController(Editor* editor);
  virtual ~EditorController();
  EditorController(const EditorController&) = delete;
  EditorController& operator=(const EditorController&) = delete;

  // Stores size and scale and opens the editor into the window.
  virtual bool open(const EditorSize& size, float scale);
  virtual void close();
  // Gives the editor the size, stores it and applies it.
  virtual void setSize(const EditorSize& size);
  // Redraws what a drawn editor reports as needing it.
  virtual void redrawRegion();
  // The native window (null before there is one).
  virtual EditorNativeWindow* window() const = 0;

  // The window's client area changed: store it and tell the editor.
  void windowResized(const EditorSize& size);
  // Stores the size and applies it without telling the editor.
  void setStoredSize(const EditorSize& size);
  void setScale(float scale);
  // Resizes the window to the stored size (times the scale for a drawn
  // editor); nothing without an editor or for a size not above 0 x 0.
  void applySize();
  // Redraws the whole editor.
  void redraw();
  void invalidateRect(const EditorRect& rect);
  void invalidateRegion(const EditorRegion& region);

  Editor* editor() const { return m_editor; }
  const EditorSize& size() const { return m_size; }
  float scale() const { return m_scale; }
  void detachEditor();

 protected:
  Editor* m_editor;
  EditorSize m_size;
  float m_scale = 1.0f;
};

}  // namespace VL::AB
