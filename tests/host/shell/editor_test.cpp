#include "host/shell/editor.h"

#include <gtest/gtest.h>

#include <memory>

using VL::AB::Editor;
using VL::AB::EditorController;
using VL::AB::EditorNativeWindow;
using VL::AB::EditorRegion;
using VL::AB::EditorSize;

namespace {

class FakeWindow : public EditorNativeWindow {
 public:
  void resize(int32_t w, int32_t h) override {
    width = w;
    height = h;
    ++resizes;
  }
  void present() override { ++presents; }
  int32_t width = 0, height = 0;
  int resizes = 0, presents = 0;
};

class FakeEditor : public Editor {
 public:
  FakeEditor(int32_t kind) : Editor(nullptr), m_kind(kind) {}
  EditorSize size() const override { return m_size; }
  void setSize(const EditorSize& s) override { m_size = s; }
  int32_t kind() const override { return m_kind; }
  void setScale(float s) override { scale = s; }
  void draw(EditorNativeWindow*, const EditorRegion& region, int32_t mode) override {
    drawnRegion = region;
    drawMode = mode;
  }
  bool hasWindow() const override { return true; }
  void resizeWindow(int32_t w, int32_t h) override { windowSize = {w, h}; }
  void updateWindow() override { ++updates; }
  bool embedInto(EditorNativeWindow*) override { return embedded = true; }
  void releaseFromWindow(EditorNativeWindow*) override { embedded = false; }

  EditorSize m_size;
  float scale = 1.0f;
  EditorRegion drawnRegion;
  int32_t drawMode = -1;
  EditorSize windowSize;
  int updates = 0;
  bool embedded = false;

 private:
  int32_t m_kind;
};

class FakeController : public EditorController {
 public:
  using EditorController::EditorController;
  EditorNativeWindow* window() const override { return const_cast<FakeWindow*>(&win); }
  FakeWindow win;
};

}  // namespace

TEST(EditorController, BindsTheEditorAndForgetsItOnEitherSidesEnd) {
  auto editor = std::make_unique<FakeEditor>(Editor::kDrawn);
  {
    FakeController controller(editor.get());
    EXPECT_EQ(editor->controller(), &controller);
    EXPECT_EQ(controller.scale(), 1.0f);
    EXPECT_EQ(controller.size(), EditorSize{});
    EXPECT_EQ(editor->viewValue(), 0);
  }
  EXPECT_EQ(editor->controller(), nullptr);
  FakeController controller(editor.get());
  editor.reset();
  EXPECT_EQ(controller.editor(), nullptr);
  controller.setSize({10, 10});  // no editor: stored only
  EXPECT_EQ(controller.win.resizes, 0);
}

TEST(EditorController, DrawnEditorsGetTheirWindowScaledAndRedrawn) {
  FakeEditor editor(Editor::kDrawn);
  FakeController controller(&editor);
  controller.open({640, 480}, 1.5f);
  EXPECT_EQ(controller.win.width, 960);
  EXPECT_EQ(controller.win.height, 720);
  EXPECT_EQ(editor.scale, 1.5f);
  EXPECT_EQ(editor.size(), (EditorSize{640, 480}));
  EXPECT_EQ(editor.drawMode, Editor::kDrawMode);
  ASSERT_EQ(editor.drawnRegion.rects.size(), 1u);
  EXPECT_EQ(editor.drawnRegion.rects[0].right, 640);
  EXPECT_GE(controller.win.presents, 1);

  const int before = controller.win.resizes;
  controller.setStoredSize({0, 300});  // stored, not applied
  EXPECT_EQ(controller.size(), (EditorSize{0, 300}));
  EXPECT_EQ(controller.win.resizes, before);
  controller.setScale(2.0f);
  EXPECT_EQ(controller.win.resizes, before);
}

TEST(EditorController, QtWindowEditorsAreResizedAndEmbedded) {
  FakeEditor editor(Editor::kQtWindow);
  FakeController controller(&editor);
  controller.open({800, 600}, 1.25f);
  EXPECT_TRUE(editor.embedded);
  EXPECT_EQ(editor.windowSize, (EditorSize{800, 600}));
  controller.setSize({1024, 700});
  EXPECT_EQ(editor.windowSize, (EditorSize{1024, 700}));
  EXPECT_EQ(controller.win.resizes, 0);  // the native window is the host's
  controller.redraw();
  EXPECT_EQ(editor.updates, 1);
  controller.close();
  EXPECT_FALSE(editor.embedded);
}
