#include "host/shell/vst/editor_controller.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <QByteArray>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include "host/shell/editor.h"

namespace VL::VST2 {

namespace {

int16_t toRectCoordinate(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, 0, std::numeric_limits<int16_t>::max()));
}

// The extra width of a parent beyond its child above which the chain is no
// longer a set of frames around the editor.
constexpr int32_t kMaxFrameExtra = 80;

xcb_connection_t* qtConnection() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  return static_cast<xcb_connection_t*>(native->nativeResourceForIntegration(QByteArrayLiteral("connection")));
}

}  // namespace

// ---------------------------------------------------------------------------
// AbstractEditorController

AbstractEditorController::AbstractEditorController(AudioEffect* effect, bool hostCanSizeWindow, VL::AB::Editor* editor)
    : AEffEditor(effect), m_editor(editor), m_hostCanSizeWindow(hostCanSizeWindow) {}

AbstractEditorController::~AbstractEditorController() = default;

void AbstractEditorController::setRect(int32_t width, int32_t height) {
  m_rect.top = 0;
  m_rect.left = 0;
  m_rect.bottom = toRectCoordinate(height);
  m_rect.right = toRectCoordinate(width);
}

bool AbstractEditorController::giveRect(ERect** rect, int32_t width, int32_t height) {
  if (rect == nullptr) return false;
  setRect(width, height);
  *rect = &m_rect;
  return true;
}

bool AbstractEditorController::askHostToSizeWindow(int32_t width, int32_t height) {
  auto* effectX = dynamic_cast<AudioEffectX*>(effect);
  if (effectX == nullptr) return false;
  return effectX->sizeWindow(width, height);
}

// ---------------------------------------------------------------------------
// The X server's window tree

uintptr_t X11HostWindowTree::parent(uintptr_t window) {
  xcb_connection_t* c = qtConnection();
  if (c == nullptr || window == 0) return 0;
  xcb_query_tree_reply_t* reply =
      xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(window)), nullptr);
  if (reply == nullptr) return 0;
  const uintptr_t result = reply->parent == reply->root ? 0 : reply->parent;
  std::free(reply);
  return result;
}

std::string X11HostWindowTree::className(uintptr_t window) {
  xcb_connection_t* c = qtConnection();
  if (c == nullptr || window == 0) return std::string();
  // WM_CLASS holds the instance name and the class name, each terminated.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
      nullptr);
  if (reply == nullptr) return std::string();
  std::string result;
  const int length = xcb_get_property_value_length(reply);
  if (reply->format == 8 && length > 0) {
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    const std::string both(value, static_cast<size_t>(length));
    const size_t split = both.find('\0');
    if (split != std::string::npos && split + 1 < both.size()) result = both.substr(split + 1);
    const size_t end = result.find('\0');
    if (end != std::string::npos) result.resize(end);
  }
  std::free(reply);
  return result;
}

bool X11HostWindowTree::geometry(uintptr_t window, Geometry& geometry) {
  xcb_connection_t* c = qtConnection();
  if (c == nullptr || window == 0) return false;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(window)), nullptr);
  if (reply == nullptr) return false;
  geometry.x = reply->x;
  geometry.y = reply->y;
  geometry.width = reply->width;
  geometry.height = reply->height;
  std::free(reply);
  return true;
}

void X11HostWindowTree::resize(uintptr_t window, int32_t width, int32_t height) {
  xcb_connection_t* c = qtConnection();
  if (c == nullptr || window == 0 || width <= 0 || height <= 0) return;
  const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(c, static_cast<xcb_window_t>(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
}

void X11HostWindowTree::move(uintptr_t window, int32_t x, int32_t y) {
  xcb_connection_t* c = qtConnection();
  if (c == nullptr || window == 0) return;
  const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(c, static_cast<xcb_window_t>(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  xcb_flush(c);
}

// ---------------------------------------------------------------------------
// resizeHostWindowChain

int32_t hostWindowFrameAllowance() {
  static const int32_t allowance = 0;
  return allowance;
}

void resizeHostWindowChain(HostWindowTree& tree, int32_t frameAllowance, int32_t width, int32_t height,
                           uintptr_t window) {
  if (window == 0) return;
  auto isBoundary = [&tree](uintptr_t parent) { return parent == 0 || tree.className(parent) == "MDIClient"; };

  // 1. The window that must stay in place: the outermost of the tight
  //    frames around the editor.
  uintptr_t anchor = window;
  {
    int32_t sum = 0;
    while (sum != frameAllowance) {
      const uintptr_t parent = tree.parent(anchor);
      if (isBoundary(parent)) break;
      HostWindowTree::Geometry child;
      HostWindowTree::Geometry outer;
      if (!tree.geometry(anchor, child) || !tree.geometry(parent, outer)) break;
      sum += outer.width - child.width;
      anchor = parent;
    }
  }
  HostWindowTree::Geometry anchorGeometry;
  const bool anchorKnown = tree.geometry(anchor, anchorGeometry);

  // 2. Resize the chain from the given window outwards.
  uintptr_t current = window;
  int32_t extraWidth = 0;
  int32_t extraHeight = 0;
  bool resizeLast = true;
  while (extraWidth != frameAllowance) {
    const uintptr_t parent = tree.parent(current);
    if (isBoundary(parent)) break;
    HostWindowTree::Geometry child;
    HostWindowTree::Geometry outer;
    if (!tree.geometry(current, child) || !tree.geometry(parent, outer)) {
      resizeLast = false;
      break;
    }
    tree.resize(current, width + extraWidth, height + extraHeight);
    extraWidth += outer.width - child.width;
    extraHeight += outer.height - child.height;
    if (extraWidth > kMaxFrameExtra || extraHeight > kMaxFrameExtra) {
      resizeLast = false;
      break;
    }
    extraWidth = std::max(extraWidth, 0);
    extraHeight = std::max(extraHeight, 0);
    current = parent;
  }

  // 3. The window the climb ended at takes the content size plus the frames.
  if (resizeLast && current != 0) tree.resize(current, width + extraWidth, height + extraHeight);

  // 4. The anchor goes back to where it was.
  if (anchorKnown) tree.move(anchor, anchorGeometry.x, anchorGeometry.y);
}

void resizeHostWindowChain(int32_t width, int32_t height, uintptr_t window) {
  X11HostWindowTree tree;
  resizeHostWindowChain(tree, hostWindowFrameAllowance(), width, height, window);
}

}  // namespace VL::VST2
