#include "host/shell/editor.h"

#include <cmath>

namespace VL::AB {

Editor::~Editor() {
  if (m_controller != nullptr) m_controller->detachEditor();
}

EditorController::EditorController(Editor* editor) : m_editor(editor) {
  if (m_editor != nullptr) m_editor->m_controller = this;
}

EditorController::~EditorController() {
  if (m_editor != nullptr && m_editor->m_controller == this) m_editor->m_controller = nullptr;
}

void EditorController::detachEditor() { m_editor = nullptr; }

void EditorController::applySize() {
  if (m_editor == nullptr || !m_size.positive()) return;
  if (m_editor->kind() == Editor::kQtWindow) {
    m_editor->resizeWindow(m_size.width, m_size.height);
    return;
  }
  if (EditorNativeWindow* w = window()) {
    w->resize(int32_t(std::lround(double(m_size.width) * m_scale)),
              int32_t(std::lround(double(m_size.height) * m_scale)));
    redraw();
  }
}

bool EditorController::open(const EditorSize& size, float scale) {
  m_scale = scale;
  m_size = size;
  if (m_editor == nullptr) return false;
  if (m_editor->kind() == Editor::kDrawn) {
    m_editor->setScale(scale);
    applySize();
    if (m_editor->size() != size) m_editor->setSize(size);
    const bool opened = m_editor->open();
    if (EditorNativeWindow* w = window()) w->show();
    return opened;
  }
  const bool opened = m_editor->open();
  EditorNativeWindow* w = window();
  if (w != nullptr && m_editor->hasWindow()) {
    m_editor->resizeWindow(size.width, size.height);
    m_editor->embedInto(w);
    w->show();
  }
  return opened;
}

void EditorController::close() {
  if (m_editor == nullptr) return;
  m_editor->close();
  if (m_editor->kind() == Editor::kQtWindow) m_editor->releaseFromWindow(window());
}

void EditorController::setSize(const EditorSize& size) {
  if (m_editor != nullptr) m_editor->setSize(size);
  m_size = size;
  applySize();
}

void EditorController::setStoredSize(const EditorSize& size) {
  m_size = size;
  applySize();
}

void EditorController::windowResized(const EditorSize& size) {
  m_size = size;
  if (m_editor != nullptr) m_editor->setSize(size);
}

void EditorController::setScale(float scale) {
  m_scale = scale;
  if (m_editor != nullptr && m_editor->kind() == Editor::kDrawn) m_editor->setScale(scale);
  applySize();
}

void EditorController::redraw() {
  if (m_editor == nullptr) return;
  if (m_editor->kind() == Editor::kQtWindow) {
    m_editor->updateWindow();
    return;
  }
  EditorNativeWindow* w = window();
  if (w == nullptr) return;
  EditorRegion region;
  m_editor->regionToRedraw(region);
  region.clear();
  if (m_size.positive()) region.rects.push_back(EditorRect{0, 0, m_size.width, m_size.height});
  m_editor->draw(w, region, Editor::kDrawMode);
  w->present();
}

void EditorController::redrawRegion() {
  if (m_editor == nullptr || m_editor->kind() != Editor::kDrawn) return;
  EditorNativeWindow* w = window();
  if (w == nullptr) return;
  EditorRegion region;
  m_editor->regionToRedraw(region);
  if (!region.empty()) {
    m_editor->draw(w, region, Editor::kDrawMode);
    w->present();
  }
}

void EditorController::invalidateRect(const EditorRect& rect) {
  if (EditorNativeWindow* w = window()) w->invalidateRect(rect);
}

void EditorController::invalidateRegion(const EditorRegion& region) {
  if (EditorNativeWindow* w = window()) w->invalidateRegion(region);
}

}  // namespace VL::AB
