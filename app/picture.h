#pragma once

// The UI layer's own 32-bit bitmap: pixels 0xAARRGGBB (bytes blue, green,
// red, alpha in memory, the layout of QImage::Format_ARGB32 on x86-64),
// drawing primitives with clipping and an origin, frame strips and nine-slice
// composition, PNG decoding and painting through a QPainter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QRect>

class QImage;
class QPainter;

namespace VL::GP {
class Stream;
}

namespace VL::UIA {

// A pixel rectangle; right and bottom are exclusive.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr PixelRect() = default;
  constexpr PixelRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  // Left/right and top/bottom swapped where reversed.
  PixelRect normalised() const;
  // The overlapping part, or all four values 0 when the two do not overlap.
  PixelRect intersected(const PixelRect& other) const;

  friend constexpr bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend constexpr bool operator!=(const PixelRect& a, const PixelRect& b) { return !(a == b); }
};

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Drawing properties of a picture, saved to and loaded from streams.
class PictureProperties {
 public:
  enum BorderFlag : uint32_t { TopBottomBorders = 1u, LeftRightBorders = 2u };

  bool hasAlpha = false;
  uint32_t orientation = 1;  // 1: frames stacked vertically; otherwise side by side
  uint32_t frameCount = 0;   // 0 and 1: one frame
  uint32_t borderFlags = 0;
  int32_t topBorder = 0;
  int32_t bottomBorder = 0;
  int32_t leftBorder = 0;
  int32_t rightBorder = 0;
};

class Picture : public PictureProperties {
 public:
  // Largest side and pixel count accepted from decoded image data (checked
  // before the pixels are allocated); pictures are interface skins.
  static constexpr int32_t kMaxDecodedSide = 16384;
  static constexpr int64_t kMaxDecodedPixels = int64_t(16) * 1024 * 1024;

  Picture();
  virtual ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  virtual void setHasAlpha(bool value);
  virtual void setHorizontal(bool horizontal);
  virtual void setOrientation(uint32_t value);
  virtual void setFrameCount(uint32_t value);
  virtual void setTopBottomBorders(bool value);
  virtual void setLeftRightBorders(bool value);
  virtual void setTopBorder(int32_t value);
  virtual void setBottomBorder(int32_t value);
  virtual void setLeftBorder(int32_t value);
  virtual void setRightBorder(int32_t value);
  // The property record: u32 version (1), u8 hasAlpha, u32 orientation,
  // u32 frameCount, u32 borderFlags, i32 top, bottom, left, right borders.
  // A record that the stream cannot deliver in full leaves the properties
  // unchanged and answers false.
  virtual bool readProperties(GP::Stream& stream);
  virtual bool writeProperties(GP::Stream& stream);
  virtual void propertiesChanged();
  // Makes the block hold width x height pixels (see the .cpp for when it
  // reallocates). Negative sizes and sizes beyond the address space raise
  // std::bad_alloc like an allocation failure. Does not change the size.
  virtual bool allocatePixels(int32_t width, int32_t height, bool force);

  // allocatePixels, then the new size, origin 0 0 and no clip.
  bool resize(int32_t width, int32_t height, bool force);

  // Decodes PNG data read through the stream's storage. False for data
  // that is not a readable PNG of a supported kind, or too large.
  bool readPng(GP::Stream& stream, bool detectAlpha);
  // Same, from bytes in memory.
  bool readPng(const void* data, std::size_t size, bool detectAlpha);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint32_t* pixels() { return pixels_; }
  const uint32_t* pixels() const { return pixels_; }
  uint32_t* row(int32_t y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
  const uint32_t* row(int32_t y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
  std::size_t blockSize() const { return blockBytes_; }
  // The pixel of the block at (x, y), without origin; callers stay inside.
  uint32_t pixelAt(int32_t x, int32_t y) const { return row(y)[x]; }

  bool softwareBlending() const { return softwareBlending_; }
  void setSoftwareBlending(bool value) { softwareBlending_ = value; }

  bool clipActive() const { return clipActive_; }
  const PixelRect& clipRect() const { return clipRect_; }
  void setClipRect(const PixelRect& rect);
  void resetClip();

  PixelPoint origin() const { return origin_; }
  void setOrigin(int32_t x, int32_t y);

  std::vector<uint32_t>& frameMasks() { return frameMasks_; }
  const std::vector<uint32_t>& frameMasks() const { return frameMasks_; }

  void drawHorizontalLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
  void drawVerticalLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
  void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
  // Four one-pixel lines without the corner pixels.
  void drawFrame(const PixelRect& rect, uint32_t colour);
  // Copies (or, for a source with alpha, composes) width x height pixels from
  // the source at (sx, sy) to (dx, dy), both through their origins. Ignores
  // the clip; parts outside either pixel block are left out.
  void copyRect(int32_t dx, int32_t dy, int32_t width, int32_t height, const Picture& source, int32_t sx, int32_t sy);

  // The picture's extent in drawing coordinates (through the origin).
  PixelRect drawingExtent() const;

 private:
  friend class PictureClipScope;

  // Composes `colour` onto the pixels of a rectangle given in drawing
  // coordinates, after clipping it.
  void composeColour(PixelRect rect, uint32_t colour);
  void releaseBlock();

  uint32_t* block_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::size_t blockBytes_ = 0;
  bool softwareBlending_ = false;
  bool clipActive_ = false;
  PixelRect clipRect_;
  PixelPoint origin_;
  std::vector<uint32_t> frameMasks_;
};

// Sets a picture's clip for one scope and restores origin and clip after it.
class PictureClipScope {
 public:
  PictureClipScope(Picture& picture, const PixelRect& rect);
  ~PictureClipScope();
  PictureClipScope(const PictureClipScope&) = delete;
  PictureClipScope& operator=(const PictureClipScope&) = delete;

 private:
  Picture& picture_;
  PixelPoint origin_;
  bool clipActive_;
  PixelRect clipRect_;
};

namespace PictureCombinerFunctors {
// The source's pixels are copied, or composed source-over when it has alpha.
struct CopySource {};
}  // namespace PictureCombinerFunctors

template <class Functor>
class PictureCombiner;

// Draws one picture into another: single frames and nine-slice composition.
template <>
class PictureCombiner<PictureCombinerFunctors::CopySource> {
 public:
  // One frame unscaled at (x, y); with `sourceRect` that part of the frame.
  void drawPictureFrame(Picture& destination, int32_t x, int32_t y, const Picture& source, uint32_t frameIndex,
                        const PixelRect* sourceRect = nullptr);
  // Nine-slice drawing of one frame into `destinationRect`: corners copied,
  // edges and centre tiled without scaling; `clipRect` limits the drawing.
  void drawPictureSliced(Picture& destination, const PixelRect& destinationRect, const Picture& source,
                         uint32_t frameIndex, const PixelRect* clipRect = nullptr);

  // Copy honouring the destination's clip.
  static void clippedCopy(Picture& destination, int32_t dx, int32_t dy, int32_t width, int32_t height,
                          const Picture& source, int32_t sx, int32_t sy);
  // Fills `rect` with repeated copies of the source tile at (tx, ty), tw x th.
  static void clippedTile(Picture& destination, const PixelRect& rect, const Picture& source, int32_t tx, int32_t ty,
                          int32_t tw, int32_t th);
};

using PictureCopier = PictureCombiner<PictureCombinerFunctors::CopySource>;

// A QImage over the picture's pixels, without a copy (valid while the picture
// keeps its pixel block and size): ARGB32 when the picture has alpha, else
// RGB32. The null image for a picture without pixels.
QImage pictureImage(const Picture& picture);

// Where the UI layer paints pictures.
class DeviceContext {
 public:
  virtual ~DeviceContext() = default;
  virtual void drawPicture(const Picture& picture) = 0;
  virtual float devicePixelRatio() const = 0;
};

namespace DETAIL {

// Paints pictures into a QPainter, one device pixel per picture pixel.
class DeviceContextQtQuick : public DeviceContext {
 public:
  explicit DeviceContextQtQuick(QPainter* painter);
  DeviceContextQtQuick(const DeviceContextQtQuick&) = delete;
  DeviceContextQtQuick& operator=(const DeviceContextQtQuick&) = delete;

  void drawPicture(const Picture& picture) override;
  float devicePixelRatio() const override;

  // Stored as the QRect (left, top, right - 1, bottom - 1).
  void setClipRect(const PixelRect& rect);
  const QRect& clipRect() const { return clip_; }

 private:
  QPainter* painter_;
  QRect clip_;  // null (0, 0, -1, -1) until set
};

}  // namespace DETAIL

}  // namespace VL::UIA
