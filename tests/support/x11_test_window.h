#pragma once

// A top-level X11 window of the test's own connection that stands for the
// window a plug-in host hands an editor: tests embed into it and read back
// what Qt did to it (its children, its size, the events it received).
// Needs an X server; without one ok() is false.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QSize>

#include "app/embedded_quick_window.h"

namespace ampora_test {

class X11TestWindow {
 public:
  // A mapped 400 x 300 window at 0, 0 that receives the events of
  // `eventMask`.
  explicit X11TestWindow(uint32_t eventMask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t events[] = {eventMask};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, events);
    xcb_map_window(connection_, window_);
    sync();
  }
  ~X11TestWindow() {
    if (window_) xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
  }
  X11TestWindow(const X11TestWindow&) = delete;
  X11TestWindow& operator=(const X11TestWindow&) = delete;

  bool ok() const { return window_ != 0 && !xcb_connection_has_error(connection_); }
  xcb_window_t id() const { return window_; }
  // The window as a host passes it to an editor.
  void* handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }

  // Waits until the server has handled Qt's requests and ours.
  void sync() {
    vl::qt::x11::sync();
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  std::vector<xcb_window_t> children() {
    sync();
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr);
    if (!reply) return out;
    const xcb_window_t* kids = xcb_query_tree_children(reply);
    out.assign(kids, kids + xcb_query_tree_children_length(reply));
    std::free(reply);
    return out;
  }

  // A mapped child window at 10, 10 (a host's area for the editor inside
  // its top-level window); destroyed with this window.
  xcb_window_t addChild(int width, int height) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t child = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, child, window_, 10, 10, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, child);
    sync();
    return child;
  }

  // The WM_TRANSIENT_FOR property of any window; 0 when it has none.
  xcb_window_t transientFor(xcb_window_t window) {
    sync();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t value = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      value = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
  }

  QSize size() {
    sync();
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
    if (!reply) return QSize();
    const QSize s(reply->width, reply->height);
    std::free(reply);
    return s;
  }

  // After a sync, hands every event waiting on the connection to
  // `handle(const xcb_generic_event_t&)`.
  template <typename Handler>
  void drainEvents(Handler handle) {
    sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      handle(*event);
      std::free(event);
    }
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
};

}  // namespace ampora_test
