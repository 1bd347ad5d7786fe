#include "app/picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <new>

#include <png.h>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include "platform/storage.h"
#include "platform/stream.h"

namespace VL::UIA {

namespace {

// The flags with `flag` set or cleared.
uint32_t withFlag(uint32_t flags, uint32_t flag, bool on) { return on ? (flags | flag) : (flags & ~flag); }

int32_t clampToInt32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

PixelRect makeRect(int64_t l, int64_t t, int64_t r, int64_t b) {
  return PixelRect(clampToInt32(l), clampToInt32(t), clampToInt32(r), clampToInt32(b));
}

inline uint32_t alphaOf(uint32_t c) { return c >> 24; }

// Porter-Duff source-over of a non-premultiplied source pixel onto a
// non-premultiplied destination pixel, with rounding. Over an opaque
// destination this is d + (s - d) * a / 255 per channel and stays opaque.
inline uint32_t sourceOver(uint32_t s, uint32_t d) {
  const uint32_t as = s >> 24;
  if (as == 255) return s;
  if (as == 0) return d;
  const uint32_t ad = d >> 24;
  const uint32_t inv = 255 - as;
  const uint32_t aOut255 = as * 255 + ad * inv;  // alpha scaled by 255, > 0
  uint32_t out = ((aOut255 + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t cs = (s >> shift) & 0xFFu;
    const uint32_t cd = (d >> shift) & 0xFFu;
    const uint32_t c = (cs * as * 255 + cd * ad * inv + aOut255 / 2) / aOut255;
    out |= std::min<uint32_t>(c, 255) << shift;
  }
  return out;
}

// Lines and fills with software blending: (a * c + (256 - a) * d) >> 8 per
// colour channel, alpha byte 0.
inline uint32_t softwareBlendColour(uint32_t c, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t cc = (c >> shift) & 0xFFu;
    const uint32_t dc = (d >> shift) & 0xFFu;
    out |= (((a * cc + (256 - a) * dc) >> 8) & 0xFFu) << shift;
  }
  return out;
}

// Copies with software blending: (e * s + (255 - e) * d) >> 8 per colour
// channel, the source's alpha byte.
inline uint32_t softwareBlendCopy(uint32_t s, uint32_t d) {
  const uint32_t e = s >> 24;
  if (e == 255) return s;
  if (e == 0) return d;
  const uint32_t f = 255 - e;
  uint32_t out = s & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t sc = (s >> shift) & 0xFFu;
    const uint32_t dc = (d >> shift) & 0xFFu;
    out |= (((e * sc + f * dc) >> 8) & 0xFFu) << shift;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// PixelRect

PixelRect PixelRect::normalised() const {
  PixelRect r = *this;
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
  const PixelRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
  if (r.isEmpty()) return PixelRect();
  return r;
}

// ---------------------------------------------------------------------------
// Picture: properties

Picture::Picture() = default;

Picture::~Picture() { releaseBlock(); }

void Picture::releaseBlock() {
  delete[] block_;
  block_ = nullptr;
  pixels_ = nullptr;
  blockBytes_ = 0;
}

void Picture::setHasAlpha(bool value) {
  hasAlpha = value;
  propertiesChanged();
}

void Picture::setHorizontal(bool horizontal) {
  orientation = horizontal ? 2u : 1u;
  propertiesChanged();
}

void Picture::setOrientation(uint32_t value) {
  orientation = value;
  propertiesChanged();
}

void Picture::setFrameCount(uint32_t value) {
  frameCount = value;
  propertiesChanged();
}

void Picture::setTopBottomBorders(bool value) {
  borderFlags = withFlag(borderFlags, TopBottomBorders, value);
  propertiesChanged();
}

void Picture::setLeftRightBorders(bool value) {
  borderFlags = withFlag(borderFlags, LeftRightBorders, value);
  propertiesChanged();
}

void Picture::setTopBorder(int32_t value) {
  topBorder = value;
  propertiesChanged();
}

void Picture::setBottomBorder(int32_t value) {
  bottomBorder = value;
  propertiesChanged();
}

void Picture::setLeftBorder(int32_t value) {
  leftBorder = value;
  propertiesChanged();
}

void Picture::setRightBorder(int32_t value) {
  rightBorder = value;
  propertiesChanged();
}

void Picture::propertiesChanged() {}

bool Picture::readProperties(GP::Stream& stream) {
  PictureProperties p;
  (void)stream.readUInt32();  // version: ignored
  p.hasAlpha = stream.readUInt8() != 0;
  p.orientation = stream.readUInt32();
  p.frameCount = stream.readUInt32();
  p.borderFlags = stream.readUInt32();
  p.topBorder = stream.readInt32();
  p.bottomBorder = stream.readInt32();
  p.leftBorder = stream.readInt32();
  p.rightBorder = stream.readInt32();
  if (!stream.good()) return false;
  static_cast<PictureProperties&>(*this) = p;
  propertiesChanged();
  return true;
}

bool Picture::writeProperties(GP::Stream& stream) {
  stream.writeUInt32(1);
  stream.writeUInt8(hasAlpha ? 1 : 0);
  stream.writeUInt32(orientation);
  stream.writeUInt32(frameCount);
  stream.writeUInt32(borderFlags);
  stream.writeInt32(topBorder);
  stream.writeInt32(bottomBorder);
  stream.writeInt32(leftBorder);
  stream.writeInt32(rightBorder);
  return true;
}

// ---------------------------------------------------------------------------
// Picture: pixel block

bool Picture::allocatePixels(int32_t width, int32_t height, bool force) {
  if (width < 0 || height < 0) throw std::bad_alloc();
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (count > static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(uint32_t))
    throw std::bad_alloc();
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(uint32_t);
  if (bytes == blockBytes_) return true;
  if (bytes < blockBytes_ && !force) return true;  // a smaller picture keeps the block
  uint32_t* fresh = bytes ? new uint32_t[static_cast<std::size_t>(count)]() : nullptr;
  releaseBlock();
  block_ = fresh;
  pixels_ = fresh;
  blockBytes_ = bytes;
  return true;
}

bool Picture::resize(int32_t width, int32_t height, bool force) {
  if (!allocatePixels(width, height, force)) return false;
  width_ = width;
  height_ = height;
  origin_ = PixelPoint{};
  clipActive_ = false;
  clipRect_ = PixelRect(0, 0, width, height);
  return true;
}

// ---------------------------------------------------------------------------
// Picture: clip and origin

PixelRect Picture::drawingExtent() const {
  return makeRect(-int64_t(origin_.x), -int64_t(origin_.y), int64_t(width_) - origin_.x, int64_t(height_) - origin_.y);
}

void Picture::setClipRect(const PixelRect& rect) {
  PixelRect extent = drawingExtent();
  if (extent.isEmpty()) {
    clipRect_ = PixelRect();
  } else {
    extent.left = std::max(extent.left, 0);
    extent.top = std::max(extent.top, 0);
    clipRect_ = extent.isEmpty() ? PixelRect() : extent.intersected(rect);
  }
  clipActive_ = true;
}

void Picture::resetClip() {
  clipActive_ = false;
  clipRect_ = PixelRect(0, 0, width_, height_);
}

void Picture::setOrigin(int32_t x, int32_t y) {
  if (!clipActive_) {
    origin_ = PixelPoint{x, y};
    return;
  }
  const int64_t mx = int64_t(origin_.x) - x;
  const int64_t my = int64_t(origin_.y) - y;
  const PixelRect moved =
      makeRect(clipRect_.left + mx, clipRect_.top + my, clipRect_.right + mx, clipRect_.bottom + my);
  origin_ = PixelPoint{x, y};
  setClipRect(moved);
}

PictureClipScope::PictureClipScope(Picture& picture, const PixelRect& rect)
    : picture_(picture), origin_(picture.origin()), clipActive_(picture.clipActive()), clipRect_(picture.clipRect()) {
  PixelRect r = rect;
  if (picture.clipActive()) r = r.intersected(picture.clipRect());
  picture.setClipRect(r);
}

PictureClipScope::~PictureClipScope() {
  picture_.origin_ = origin_;
  picture_.clipActive_ = clipActive_;
  picture_.clipRect_ = clipRect_;
}

// ---------------------------------------------------------------------------
// Picture: primitives

void Picture::composeColour(PixelRect rect, uint32_t colour) {
  const uint32_t a = alphaOf(colour);
  if (a == 0) return;
  rect = rect.normalised();
  // With a clip the primitive keeps inside it; without one it still never
  // leaves the pixel block.
  rect = rect.intersected(clipActive_ ? clipRect_ : drawingExtent());
  rect = rect.intersected(drawingExtent());
  if (rect.isEmpty() || !pixels_) return;
  const int32_t x0 = rect.left + origin_.x;
  const int32_t y0 = rect.top + origin_.y;
  const int32_t w = rect.width();
  const int32_t h = rect.height();

  if (a == 255) {
    if (h < 2 || w == width_) {
      uint32_t* p = row(y0) + x0;
      std::fill(p, p + static_cast<std::ptrdiff_t>(w) * h, colour);
    } else {
      for (int32_t y = 0; y < h; ++y) {
        uint32_t* p = row(y0 + y) + x0;
        std::fill(p, p + w, colour);
      }
    }
    return;
  }

  for (int32_t y = 0; y < h; ++y) {
    uint32_t* p = row(y0 + y) + x0;
    if (softwareBlending_) {
      for (int32_t x = 0; x < w; ++x) p[x] = softwareBlendColour(colour, p[x], a);
    } else {
      for (int32_t x = 0; x < w; ++x) p[x] = sourceOver(colour, p[x]);
    }
  }
}

void Picture::drawHorizontalLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  composeColour(makeRect(x, y, int64_t(x) + length, int64_t(y) + 1), colour);
}

void Picture::drawVerticalLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  composeColour(makeRect(x, y, int64_t(x) + 1, int64_t(y) + length), colour);
}

void Picture::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  composeColour(makeRect(x, y, int64_t(x) + width, int64_t(y) + height), colour);
}

void Picture::drawFrame(const PixelRect& r, uint32_t colour) {
  const int64_t w = int64_t(r.right) - r.left;
  const int64_t h = int64_t(r.bottom) - r.top;
  if (w < 2 || h < 2) return;
  const int32_t lw = clampToInt32(w - 2);
  const int32_t lh = clampToInt32(h - 2);
  drawHorizontalLine(clampToInt32(int64_t(r.left) + 1), r.top, lw, colour);
  drawHorizontalLine(clampToInt32(int64_t(r.left) + 1), clampToInt32(int64_t(r.bottom) - 1), lw, colour);
  drawVerticalLine(r.left, clampToInt32(int64_t(r.top) + 1), lh, colour);
  drawVerticalLine(clampToInt32(int64_t(r.right) - 1), clampToInt32(int64_t(r.top) + 1), lh, colour);
}

void Picture::copyRect(int32_t dx, int32_t dy, int32_t width, int32_t height, const Picture& source, int32_t sx,
                       int32_t sy) {
  if (width <= 0 || height <= 0 || !pixels_ || !source.pixels_) return;
  // Block coordinates of both corners; keep the copy inside both blocks.
  int64_t bdx = int64_t(dx) + origin_.x;
  int64_t bdy = int64_t(dy) + origin_.y;
  int64_t bsx = int64_t(sx) + source.origin_.x;
  int64_t bsy = int64_t(sy) + source.origin_.y;
  int64_t w = width;
  int64_t h = height;
  const int64_t shiftX = std::max<int64_t>({0, -bdx, -bsx});
  const int64_t shiftY = std::max<int64_t>({0, -bdy, -bsy});
  bdx += shiftX;
  bsx += shiftX;
  w -= shiftX;
  bdy += shiftY;
  bsy += shiftY;
  h -= shiftY;
  w = std::min({w, int64_t(width_) - bdx, int64_t(source.width_) - bsx});
  h = std::min({h, int64_t(height_) - bdy, int64_t(source.height_) - bsy});
  if (w <= 0 || h <= 0) return;

  const int32_t W = static_cast<int32_t>(w);
  const int32_t H = static_cast<int32_t>(h);
  const bool blend = source.hasAlpha;
  const bool software = softwareBlending_ || source.softwareBlending_;
  // Copying within one picture downwards: go bottom-up so rows are read
  // before they are overwritten.
  const bool bottomUp = (&source == this) && bdy > bsy;
  for (int32_t i = 0; i < H; ++i) {
    const int32_t yy = bottomUp ? H - 1 - i : i;
    uint32_t* d = row(static_cast<int32_t>(bdy) + yy) + bdx;
    const uint32_t* s = source.row(static_cast<int32_t>(bsy) + yy) + bsx;
    if (!blend) {
      std::memmove(d, s, static_cast<std::size_t>(W) * sizeof(uint32_t));
    } else if (software) {
      for (int32_t x = 0; x < W; ++x) d[x] = softwareBlendCopy(s[x], d[x]);
    } else {
      for (int32_t x = 0; x < W; ++x) d[x] = sourceOver(s[x], d[x]);
    }
  }
}

// ---------------------------------------------------------------------------
// PNG decoding

namespace {

struct PngInput {
  std::size_t (*read)(void* context, uint8_t* out, std::size_t n);
  void* context;
};

void pngReadData(png_structp png, png_bytep out, png_size_t n) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  bool ok = false;
  try {
    ok = input->read(input->context, out, n) == n;
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "short read");
}

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWarning(png_structp, png_const_charp) {}

struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int colourType;
  bool transparency;
};

// The header and the transformations to 8-bit BGRA. Only plain data lives in
// this frame: libpng errors long-jump back to its setjmp.
bool pngReadHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int bitDepth = 0;
  int colourType = 0;
  png_get_IHDR(png, info, &header->width, &header->height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  header->colourType = colourType;
  header->transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (header->transparency) png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_RGB:
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_PALETTE:
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_palette_to_rgb(png);
      png_set_bgr(png);
      break;
    default:
      return false;
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4) return false;
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header->width) * 4u) return false;
  return true;
}

bool pngReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

struct PngReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadGuard() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

bool decodePng(Picture& picture, PngInput& input, bool detectAlpha) {
  PngReadGuard guard;
  guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!guard.png) return false;
  guard.info = png_create_info_struct(guard.png);
  if (!guard.info) return false;
  png_set_read_fn(guard.png, &input, pngReadData);
  png_set_user_limits(guard.png, Picture::kMaxDecodedSide, Picture::kMaxDecodedSide);
  png_set_chunk_malloc_max(guard.png, 8u * 1024u * 1024u);

  PngHeader header{};
  if (!pngReadHeader(guard.png, guard.info, &header)) return false;
  if (header.width == 0 || header.height == 0 || header.width > uint32_t(Picture::kMaxDecodedSide) ||
      header.height > uint32_t(Picture::kMaxDecodedSide) ||
      int64_t(header.width) * int64_t(header.height) > Picture::kMaxDecodedPixels)
    return false;

  const auto w = static_cast<int32_t>(header.width);
  const auto h = static_cast<int32_t>(header.height);
  std::vector<png_bytep> rows;
  try {
    picture.resize(w, h, true);
    rows.resize(static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(picture.row(y));
  if (!pngReadRows(guard.png, guard.info, rows.data())) return false;

  bool alpha = false;
  const bool mayHaveAlpha = header.colourType == PNG_COLOR_TYPE_PALETTE ||
                            header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                            header.colourType == PNG_COLOR_TYPE_RGB_ALPHA || header.transparency;
  if (detectAlpha && mayHaveAlpha) {
    const uint32_t* p = picture.pixels();
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < n && !alpha; ++i) alpha = (p[i] >> 24) != 255;
  }
  picture.setHasAlpha(alpha);
  return true;
}

struct MemoryInput {
  const uint8_t* data;
  std::size_t size;
  std::size_t position;
};

std::size_t readFromMemory(void* context, uint8_t* out, std::size_t n) {
  auto* m = static_cast<MemoryInput*>(context);
  const std::size_t take = std::min(n, m->size - m->position);
  if (take) std::memcpy(out, m->data + m->position, take);
  m->position += take;
  return take;
}

std::size_t readFromStorage(void* context, uint8_t* out, std::size_t n) {
  auto* storage = static_cast<GP::IStorage*>(context);
  return static_cast<std::size_t>(storage->read(out, static_cast<uint64_t>(n)));
}

}  // namespace

bool Picture::readPng(GP::Stream& stream, bool detectAlpha) {
  GP::IStorage* storage = stream.storage();
  if (!storage) return false;
  PngInput input{readFromStorage, storage};
  return decodePng(*this, input, detectAlpha);
}

bool Picture::readPng(const void* data, std::size_t size, bool detectAlpha) {
  if (!data && size) return false;
  MemoryInput memory{static_cast<const uint8_t*>(data), size, 0};
  PngInput input{readFromMemory, &memory};
  return decodePng(*this, input, detectAlpha);
}

// ---------------------------------------------------------------------------
// Combiner

void PictureCopier::clippedCopy(Picture& destination, int32_t dx, int32_t dy, int32_t width, int32_t height,
                                const Picture& source, int32_t sx, int32_t sy) {
  if (width <= 0 || height <= 0) return;
  if (destination.clipActive()) {
    const PixelRect want = makeRect(dx, dy, int64_t(dx) + width, int64_t(dy) + height);
    const PixelRect r = want.intersected(destination.clipRect());
    if (r.isEmpty()) return;
    sx = clampToInt32(int64_t(sx) + (int64_t(r.left) - dx));
    sy = clampToInt32(int64_t(sy) + (int64_t(r.top) - dy));
    dx = r.left;
    dy = r.top;
    width = r.width();
    height = r.height();
  }
  destination.copyRect(dx, dy, width, height, source, sx, sy);
}

void PictureCopier::clippedTile(Picture& destination, const PixelRect& rect, const Picture& source, int32_t tx,
                                int32_t ty, int32_t tw, int32_t th) {
  if (tw <= 0 || th <= 0) return;
  PixelRect r = rect;
  if (r.isEmpty()) return;
  int64_t phaseX = 0;
  int64_t phaseY = 0;
  if (destination.clipActive()) {
    const PixelRect c = r.intersected(destination.clipRect());
    if (c.isEmpty()) return;
    phaseX = (int64_t(c.left) - r.left) % tw;
    phaseY = (int64_t(c.top) - r.top) % th;
    r = c;
  }
  int64_t y = r.top;
  int64_t offY = phaseY;
  while (y < r.bottom) {
    const int64_t hh = std::min<int64_t>(th - offY, int64_t(r.bottom) - y);
    int64_t x = r.left;
    int64_t offX = phaseX;
    while (x < r.right) {
      const int64_t ww = std::min<int64_t>(tw - offX, int64_t(r.right) - x);
      destination.copyRect(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(ww),
                           static_cast<int32_t>(hh), source, clampToInt32(tx + offX), clampToInt32(ty + offY));
      x += ww;
      offX = 0;
    }
    y += hh;
    offY = 0;
  }
}

namespace {

struct FrameGeometry {
  int32_t x, y, w, h;
  bool visible;
};

// The frame's rectangle in the source picture (block coordinates).
FrameGeometry frameGeometry(const Picture& source, uint32_t frameIndex, const PixelRect* sourceRect) {
  FrameGeometry g{0, 0, source.width(), source.height(), true};
  if (sourceRect) {
    g.x = sourceRect->left;
    g.y = sourceRect->top;
    g.w = sourceRect->width();
    g.h = sourceRect->height();
  }
  if (source.frameCount > 1) {
    const uint32_t index = std::min(frameIndex, source.frameCount - 1);
    if (source.orientation == 1) {
      const int64_t step = source.height() / int64_t(source.frameCount);
      g.y = clampToInt32(int64_t(g.y) + int64_t(index) * step);
      if (!sourceRect) g.h = static_cast<int32_t>(step);
    } else {
      const int64_t step = source.width() / int64_t(source.frameCount);
      g.x = clampToInt32(int64_t(g.x) + int64_t(index) * step);
      if (!sourceRect) g.w = static_cast<int32_t>(step);
    }
    if (g.x >= source.width() || g.y >= source.height()) g.visible = false;
  }
  return g;
}

}  // namespace

void PictureCopier::drawPictureFrame(Picture& destination, int32_t x, int32_t y, const Picture& source,
                                     uint32_t frameIndex, const PixelRect* sourceRect) {
  const FrameGeometry g = frameGeometry(source, frameIndex, sourceRect);
  if (!g.visible) return;
  // Source coordinates are block coordinates: undo the source's origin.
  clippedCopy(destination, x, y, g.w, g.h, source, clampToInt32(int64_t(g.x) - source.origin().x),
              clampToInt32(int64_t(g.y) - source.origin().y));
}

void PictureCopier::drawPictureSliced(Picture& destination, const PixelRect& d, const Picture& source,
                                      uint32_t frameIndex, const PixelRect* clipRect) {
  const bool topBottom = (source.borderFlags & PictureProperties::TopBottomBorders) != 0;
  const bool leftRight = (source.borderFlags & PictureProperties::LeftRightBorders) != 0;
  if (!topBottom && !leftRight) {
    if (clipRect) {
      PictureClipScope scope(destination, *clipRect);
      drawPictureFrame(destination, d.left, d.top, source, frameIndex);
    } else {
      drawPictureFrame(destination, d.left, d.top, source, frameIndex);
    }
    return;
  }

  const FrameGeometry g = frameGeometry(source, frameIndex, nullptr);
  if (!g.visible) return;
  const int32_t L = leftRight ? source.leftBorder : 0;
  const int32_t R = leftRight ? source.rightBorder : 0;
  const int32_t T = topBottom ? source.topBorder : 0;
  const int32_t B = topBottom ? source.bottomBorder : 0;
  // Borders come from stored properties: refuse ones that do not fit.
  if (L < 0 || R < 0 || T < 0 || B < 0) return;
  const int64_t cw = int64_t(g.w) - L - R;
  const int64_t ch = int64_t(g.h) - T - B;
  if (cw <= 0 || ch <= 0) return;
  uint32_t mask = 0;
  if (frameIndex < source.frameMasks().size()) mask = source.frameMasks()[frameIndex];

  // Source positions in drawing coordinates of the source.
  const int32_t fx = clampToInt32(int64_t(g.x) - source.origin().x);
  const int32_t fy = clampToInt32(int64_t(g.y) - source.origin().y);
  const int32_t cW = static_cast<int32_t>(cw);
  const int32_t cH = static_cast<int32_t>(ch);
  const auto skip = [mask](int part) { return (mask >> part) & 1u; };

  PictureClipScope scope(destination, clipRect ? *clipRect : d);
  const int32_t x0 = d.left;
  const int32_t x1 = clampToInt32(int64_t(d.right) - R);
  int32_t y0 = d.top;
  const int32_t y1 = clampToInt32(int64_t(d.bottom) - B);
  const int32_t xl = clampToInt32(int64_t(x0) + L);
  const int32_t sxR = clampToInt32(int64_t(fx) + g.w - R);

  if (T > 0) {
    if (L > 0 && !skip(0)) clippedCopy(destination, x0, y0, L, T, source, fx, fy);
    if (!skip(1))
      clippedTile(destination, PixelRect(xl, y0, x1, clampToInt32(int64_t(y0) + T)), source, fx + L, fy, cW, T);
    if (R > 0 && !skip(2)) clippedCopy(destination, x1, y0, R, T, source, sxR, fy);
    y0 = clampToInt32(int64_t(y0) + T);
  }
  if (L > 0 && !skip(3)) clippedTile(destination, PixelRect(x0, y0, xl, y1), source, fx, fy + T, L, cH);
  if (!skip(4)) clippedTile(destination, PixelRect(xl, y0, x1, y1), source, fx + L, fy + T, cW, cH);
  if (R > 0 && !skip(5))
    clippedTile(destination, PixelRect(x1, y0, clampToInt32(int64_t(x1) + R), y1), source, sxR, fy + T, R, cH);
  if (B > 0) {
    const int32_t sy = clampToInt32(int64_t(fy) + T + cH);
    if (L > 0 && !skip(6)) clippedCopy(destination, x0, y1, L, B, source, fx, sy);
    if (!skip(7))
      clippedTile(destination, PixelRect(xl, y1, x1, clampToInt32(int64_t(y1) + B)), source, fx + L, sy, cW, B);
    if (R > 0 && !skip(8)) clippedCopy(destination, x1, y1, R, B, source, sxR, sy);
  }
}

// ---------------------------------------------------------------------------
// Device context

QImage pictureImage(const Picture& picture) {
  if (!picture.pixels() || picture.width() <= 0 || picture.height() <= 0) return QImage();
  return QImage(reinterpret_cast<const uchar*>(picture.pixels()), picture.width(), picture.height(),
                picture.width() * 4, picture.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

namespace DETAIL {

DeviceContextQtQuick::DeviceContextQtQuick(QPainter* painter) : painter_(painter) {}

void DeviceContextQtQuick::setClipRect(const PixelRect& rect) {
  clip_ = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

void DeviceContextQtQuick::drawPicture(const Picture& picture) {
  if (!painter_) return;
  const QImage image = pictureImage(picture);
  if (image.isNull()) return;
  const QRect area = clip_.intersected(image.rect());
  if (area.isEmpty()) return;
  painter_->drawImage(area, image, area);
}

float DeviceContextQtQuick::devicePixelRatio() const {
  if (!painter_ || !painter_->device()) return 1.0f;
  return static_cast<float>(painter_->device()->devicePixelRatioF());
}

}  // namespace DETAIL

}  // namespace VL::UIA
