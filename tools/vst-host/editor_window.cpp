#include "tools/vst-host/editor_window.h"

#include <png.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "tools/vst-host/file_io.h"
#include "tools/vst-host/vst_host.h"

namespace vsthost {

namespace {

using namespace VL::VST2;

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <class T>
struct ReplyFree {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, ReplyFree<T>>;

void waitForServer(xcb_connection_t* c) {
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void drainEvents(xcb_connection_t* c) {
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
}

// The root visual's channel masks and the pixel layout of its depth.
struct PixelFormat {
  uint32_t red = 0, green = 0, blue = 0;
  int bitsPerPixel = 0;
  bool lsbFirst = true;
};

bool pixelFormatOf(xcb_connection_t* c, const xcb_screen_t* screen, PixelFormat& format) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  format.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == screen->root_depth) format.bitsPerPixel = f.data->bits_per_pixel;
  }
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != screen->root_visual) continue;
      format.red = v.data->red_mask;
      format.green = v.data->green_mask;
      format.blue = v.data->blue_mask;
    }
  }
  return (format.bitsPerPixel == 24 || format.bitsPerPixel == 32) && format.red && format.green && format.blue;
}

uint8_t channel(uint32_t pixel, uint32_t mask) {
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const uint32_t max = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

// The window's contents as the screen shows them (children included): the
// root window's pixels under it.
bool grabWindow(xcb_connection_t* c, const xcb_screen_t* screen, xcb_window_t window, RgbImage& image,
                std::string& error) {
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr));
  if (!geometry || !origin) {
    error = "the editor window is gone";
    return false;
  }
  PixelFormat format;
  if (!pixelFormatOf(c, screen, format)) {
    error = "unsupported screen pixel format";
    return false;
  }
  const int32_t width = geometry->width;
  const int32_t height = geometry->height;
  Reply<xcb_get_image_reply_t> grabbed(
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, origin->dst_x, origin->dst_y,
                                        uint16_t(width), uint16_t(height), ~0u),
                          nullptr));
  if (!grabbed) {
    error = "cannot read the window's pixels";
    return false;
  }
  const uint8_t* data = xcb_get_image_data(grabbed.get());
  const int length = xcb_get_image_data_length(grabbed.get());
  const int bytesPerPixel = format.bitsPerPixel / 8;
  // Scan lines are padded to the format's scan-line unit; derive the stride.
  const int stride = height > 0 ? length / height : 0;
  if (stride < width * bytesPerPixel) {
    error = "short image from the X server";
    return false;
  }
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * size_t(height) * 3u, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = data + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + size_t(x) * size_t(bytesPerPixel);
      uint32_t pixel = 0;
      for (int b = 0; b < bytesPerPixel; ++b) {
        const int byte = format.lsbFirst ? b : bytesPerPixel - 1 - b;
        pixel |= uint32_t(p[byte]) << (8 * b);
      }
      uint8_t* out = &image.pixels[(size_t(y) * size_t(width) + size_t(x)) * 3u];
      out[0] = channel(pixel, format.red);
      out[1] = channel(pixel, format.green);
      out[2] = channel(pixel, format.blue);
    }
  }
  return true;
}

}  // namespace

bool runEditor(Instance& instance, const EditorRunOptions& options, EditorRunResult& result, std::string& error) {
  result = EditorRunResult{};
  if (!instance.isOpen()) {
    error = "the plug-in is not open";
    return false;
  }
  if ((instance.effect()->flags & effFlagsHasEditor) == 0) {
    error = "the plug-in has no editor";
    return false;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) {
    error = "no X display (DISPLAY is not set)";
    return false;
  }
  Connection connection(xcb_connect(nullptr, nullptr));
  if (!connection || xcb_connection_has_error(connection.get())) {
    error = std::string("cannot connect to the X display ") + display;
    return false;
  }
  xcb_connection_t* c = connection.get();
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  // The size the editor wants before it is opened.
  ERect* rect = nullptr;
  int32_t width = 640;
  int32_t height = 480;
  if (instance.dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
    result.reportedWidth = rect->right - rect->left;
    result.reportedHeight = rect->bottom - rect->top;
    if (result.reportedWidth > 0 && result.reportedHeight > 0) {
      width = result.reportedWidth;
      height = result.reportedHeight;
    }
  }

  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(width), uint16_t(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  static const char kTitle[] = "vst-host editor";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      uint32_t(sizeof kTitle - 1), kTitle);
  xcb_map_window(c, window);
  waitForServer(c);
  result.window = window;

  const size_t callsBefore = instance.calls().size();
  if (instance.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(window))) == 0) {
    error = "the plug-in did not open its editor";
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return false;
  }

  // The host's user-interface thread: editor-idle calls, window events and
  // the plug-in's size requests.
  size_t seenCalls = callsBefore;
  const auto opened = std::chrono::steady_clock::now();
  const auto until = opened + std::chrono::duration<double>(options.script ? kMaxScriptSeconds : options.seconds);
  char programName[kVstMaxProgNameLen + 1] = {};
  EditorWindowAccess access;
  access.geometry = [c, screen, window](int& x, int& y, int& w, int& h) {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> o(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr));
    x = o ? o->dst_x : 0;
    y = o ? o->dst_y : 0;
    w = g ? g->width : 0;
    h = g ? g->height : 0;
  };
  access.screenshot = [c, screen, window](const std::string& path, std::string& why) {
    RgbImage image;
    return grabWindow(c, screen, window, image, why) && writePng(path, image, why);
  };
  bool scriptFailed = false;
  do {
    if (options.whileOpen)
      options.whileOpen(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count());
    if (options.sendIdle) {
      instance.dispatch(effEditIdle);
      ++result.idleCalls;
    } else {
      instance.dispatch(effGetProgramName, 0, 0, programName);
      ++result.otherCalls;
    }
    const std::vector<HostCall> calls = instance.calls();
    for (; seenCalls < calls.size(); ++seenCalls) {
      const HostCall& call = calls[seenCalls];
      if (call.opcode != audioMasterSizeWindow || call.index <= 0 || call.value <= 0) continue;
      const uint32_t size[] = {uint32_t(call.index), uint32_t(call.value)};
      xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
      ++result.sizeRequests;
    }
    xcb_flush(c);
    drainEvents(c);
    if (options.script) {
      std::string why;
      const double open = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
      if (!options.script(open, access, why)) {
        if (!why.empty()) {
          error = why;
          scriptFailed = true;
        }
        break;
      }
      if (std::chrono::steady_clock::now() >= until) {
        error = "the editor script did not end within " + std::to_string(int(kMaxScriptSeconds)) + " seconds";
        scriptFailed = true;
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(options.idleIntervalMs, 1)));
  } while (std::chrono::steady_clock::now() < until);
  waitForServer(c);

  bool ok = !scriptFailed;
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (geometry) {
    result.windowWidth = geometry->width;
    result.windowHeight = geometry->height;
  }
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (tree) result.childWindows = xcb_query_tree_children_length(tree.get());
  if (ok && !options.screenshot.empty()) {
    RgbImage image;
    ok = grabWindow(c, screen, window, image, error) && writePng(options.screenshot, image, error);
  }

  instance.dispatch(effEditClose);
  // A last idle lets deferred deletions of the closed editor run.
  if (options.sendIdle) instance.dispatch(effEditIdle);
  xcb_destroy_window(c, window);
  waitForServer(c);
  return ok;
}

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height) * 3u) {
    error = "empty or inconsistent image";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = uint32_t(image.width);
  png.height = uint32_t(image.height);
  png.format = PNG_FORMAT_RGB;
  return replaceFile(
      path,
      [&png, &image](const std::string& temporary, std::string& message) {
        if (png_image_write_to_file(&png, temporary.c_str(), 0, image.pixels.data(), 0, nullptr)) return true;
        message = "cannot write " + temporary + ": " + png.message;
        return false;
      },
      error);
}

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = "cannot read " + path + ": " + png.message;
    return false;
  }
  constexpr uint32_t kMaxSide = 16384;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    png_image_free(&png);
    error = path + ": image size out of range";
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  image.width = int32_t(png.width);
  image.height = int32_t(png.height);
  image.pixels.assign(size_t(png.width) * size_t(png.height) * 3u, 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    error = "cannot decode " + path + ": " + png.message;
    image = RgbImage{};
    return false;
  }
  return true;
}

}  // namespace vsthost
