#include "app/picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "platform/stream.h"

using VL::UIA::Picture;
using VL::UIA::PictureClipScope;
using VL::UIA::PictureCopier;
using VL::UIA::PixelRect;

namespace {

std::vector<uint8_t> readData(const std::string& name) {
  std::ifstream in(std::string(AMPORA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void fill(Picture& p, uint32_t colour) {
  for (int32_t y = 0; y < p.height(); ++y)
    for (int32_t x = 0; x < p.width(); ++x) p.row(y)[x] = colour;
}

int countPixels(const Picture& p, uint32_t colour) {
  int n = 0;
  for (int32_t y = 0; y < p.height(); ++y)
    for (int32_t x = 0; x < p.width(); ++x) n += p.pixelAt(x, y) == colour;
  return n;
}

// ---------------------------------------------------------------------------
// Properties and pixel block

TEST(PictureProperties, RecordRoundTripsAndShortRecordChangesNothing) {
  Picture a;
  a.setHasAlpha(true);
  a.setHorizontal(true);
  a.setFrameCount(5);
  a.setTopBottomBorders(true);
  a.setLeftRightBorders(true);
  a.setLeftRightBorders(false);
  a.setTopBorder(3);
  a.setBottomBorder(-4);
  a.setLeftBorder(5);
  a.setRightBorder(6);

  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 64);
  ASSERT_TRUE(a.writeProperties(out));
  const std::vector<uint8_t> bytes = out.writtenBytes();
  ASSERT_EQ(bytes.size(), 33u);  // u32 version, u8 alpha, 7 x 32-bit
  EXPECT_EQ(bytes[0], 1u);
  EXPECT_EQ(bytes[4], 1u);
  EXPECT_EQ(bytes[5], 2u);  // orientation 2, little-endian

  Picture b;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, bytes.data(), bytes.size());
  ASSERT_TRUE(b.readProperties(in));
  EXPECT_TRUE(b.hasAlpha);
  EXPECT_EQ(b.orientation, 2u);
  EXPECT_EQ(b.frameCount, 5u);
  EXPECT_EQ(b.borderFlags, 1u);
  EXPECT_EQ(b.topBorder, 3);
  EXPECT_EQ(b.bottomBorder, -4);
  EXPECT_EQ(b.leftBorder, 5);
  EXPECT_EQ(b.rightBorder, 6);

  Picture c;
  VL::GP::MemoryStream shortIn;
  shortIn.attach(VL::GP::StorageMode::Read, bytes.data(), bytes.size() - 1);
  EXPECT_FALSE(c.readProperties(shortIn));
  EXPECT_FALSE(c.hasAlpha);
  EXPECT_EQ(c.orientation, 1u);
  EXPECT_EQ(c.frameCount, 0u);
}

TEST(PicturePixels, AllocationKeepsOrReplacesTheBlock) {
  Picture p;
  ASSERT_TRUE(p.resize(10, 10, false));
  EXPECT_EQ(p.blockSize(), 400u);
  const uint32_t* block = p.pixels();
  p.setOrigin(3, 4);
  p.setClipRect(PixelRect(0, 0, 2, 2));

  ASSERT_TRUE(p.resize(5, 5, false));  // smaller without force keeps the block
  EXPECT_EQ(p.pixels(), block);
  EXPECT_EQ(p.blockSize(), 400u);
  EXPECT_EQ(p.width(), 5);
  EXPECT_EQ(p.origin().x, 0);
  EXPECT_FALSE(p.clipActive());
  EXPECT_EQ(p.clipRect(), PixelRect(0, 0, 5, 5));

  ASSERT_TRUE(p.resize(5, 5, true));  // force makes it fit
  EXPECT_EQ(p.blockSize(), 100u);

  EXPECT_THROW(p.resize(-1, 5, true), std::bad_alloc);
  EXPECT_THROW(p.resize(0x7FFFFFFF, 0x7FFFFFFF, true), std::bad_alloc);
  EXPECT_EQ(p.width(), 5);  // unchanged after the failure
  EXPECT_EQ(p.blockSize(), 100u);
}

// ---------------------------------------------------------------------------
// Primitives and clipping

TEST(PicturePrimitives, FillAndFrame) {
  Picture p;
  p.resize(6, 6, true);
  fill(p, 0xFF112233u);

  p.fillRect(0, 0, 6, 6, 0x00FFFFFFu);  // alpha 0: nothing
  EXPECT_EQ(countPixels(p, 0xFF112233u), 36);
  p.fillRect(1, 1, 2, 2, 0xFF000000u);  // opaque black incl. the alpha byte
  EXPECT_EQ(p.pixelAt(1, 1), 0xFF000000u);
  EXPECT_EQ(p.pixelAt(2, 2), 0xFF000000u);
  EXPECT_EQ(countPixels(p, 0xFF000000u), 4);

  fill(p, 0);
  p.drawFrame(PixelRect(0, 0, 2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(countPixels(p, 0xFFFFFFFFu), 0);
  p.drawFrame(PixelRect(1, 1, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(countPixels(p, 0xFFFFFFFFu), 4);
  EXPECT_EQ(p.pixelAt(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(p.pixelAt(2, 3), 0xFFFFFFFFu);
  EXPECT_EQ(p.pixelAt(1, 2), 0xFFFFFFFFu);
  EXPECT_EQ(p.pixelAt(3, 2), 0xFFFFFFFFu);
  EXPECT_EQ(p.pixelAt(1, 1), 0u);  // corners stay
}

TEST(PicturePrimitives, Blending) {
  Picture p;
  p.resize(4, 1, true);

  // Software blending of lines: (a * c + (256 - a) * d) >> 8, alpha byte 0.
  fill(p, 0xFF000000u);
  p.setSoftwareBlending(true);
  p.drawHorizontalLine(0, 0, 2, 0x80FFFFFFu);
  EXPECT_EQ(p.pixelAt(0, 0), 0x007F7F7Fu);
  EXPECT_EQ(p.pixelAt(1, 0), 0x007F7F7Fu);
  EXPECT_EQ(p.pixelAt(2, 0), 0xFF000000u);

  // Source-over: over an opaque pixel the result stays opaque.
  p.setSoftwareBlending(false);
  fill(p, 0xFF000000u);
  p.drawVerticalLine(0, 0, 1, 0x80FFFFFFu);
  EXPECT_EQ(p.pixelAt(0, 0), 0xFF808080u);

  // Source-over onto a translucent pixel, non-premultiplied.
  fill(p, 0x800000FFu);
  p.fillRect(0, 0, 1, 1, 0x80FF0000u);
  EXPECT_EQ(p.pixelAt(0, 0), 0xC0AA0055u);
}

TEST(PicturePrimitives, CopyRectCopiesOrComposes) {
  Picture src;
  src.resize(2, 1, true);
  src.row(0)[0] = 0x80FFFFFFu;
  src.row(0)[1] = 0x00123456u;
  Picture dst;
  dst.resize(3, 1, true);

  fill(dst, 0xFF000000u);
  dst.copyRect(1, 0, 2, 1, src, 0, 0);  // no alpha flag: plain copy
  EXPECT_EQ(dst.pixelAt(1, 0), 0x80FFFFFFu);
  EXPECT_EQ(dst.pixelAt(2, 0), 0x00123456u);

  src.setHasAlpha(true);
  fill(dst, 0xFF000000u);
  dst.copyRect(1, 0, 2, 1, src, 0, 0);
  EXPECT_EQ(dst.pixelAt(1, 0), 0xFF808080u);
  EXPECT_EQ(dst.pixelAt(2, 0), 0xFF000000u);  // alpha 0 leaves the pixel

  src.setSoftwareBlending(true);  // either picture's flag selects the formula
  fill(dst, 0xFF000000u);
  dst.copyRect(1, 0, 2, 1, src, 0, 0);
  EXPECT_EQ(dst.pixelAt(1, 0), 0x807F7F7Fu);
  EXPECT_EQ(dst.pixelAt(2, 0), 0xFF000000u);
}

TEST(PicturePrimitives, NothingIsWrittenOutsideThePixelBlock) {
  Picture p;
  p.resize(4, 4, true);
  Picture src;
  src.resize(4, 4, true);
  fill(src, 0xFFFFFFFFu);
  // No clip: calls that reach past the block are cut to it.
  p.fillRect(-100, -100, 1000, 1000, 0xFF0000FFu);
  EXPECT_EQ(countPixels(p, 0xFF0000FFu), 16);
  fill(p, 0);
  p.copyRect(2, 2, 100, 100, src, -1, 1);
  EXPECT_EQ(countPixels(p, 0xFFFFFFFFu), 2);  // only (3, 2) and (3, 3) have source pixels
  p.drawHorizontalLine(0x7FFFFFF0, 0, 0x7FFFFFFF, 0xFFFFFFFFu);
  p.copyRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF, src, 0x7FFFFFFF, 0);
  EXPECT_EQ(countPixels(p, 0xFFFFFFFFu), 2);
}

TEST(PictureClip, OriginAndClipRect) {
  Picture p;
  p.resize(20, 20, true);
  p.setOrigin(10, 0);
  p.setClipRect(PixelRect(-5, 0, 5, 5));
  EXPECT_TRUE(p.clipActive());
  EXPECT_EQ(p.clipRect(), PixelRect(0, 0, 5, 5));

  // Moving the origin keeps the clip on the same pixels.
  p.setOrigin(12, 2);
  EXPECT_EQ(p.clipRect(), PixelRect(0, 0, 3, 3));
  p.setOrigin(10, 0);
  EXPECT_EQ(p.clipRect(), PixelRect(2, 2, 5, 5));  // the pixels cut off at (12, 2) stay off
  p.fillRect(-100, -100, 200, 200, 0xFFFFFFFFu);
  EXPECT_EQ(countPixels(p, 0xFFFFFFFFu), 9);
  EXPECT_EQ(p.pixelAt(12, 2), 0xFFFFFFFFu);  // drawing (2, 2) through the origin
  EXPECT_EQ(p.pixelAt(10, 0), 0u);           // drawing (0, 0) lies outside the clip

  {
    PictureClipScope scope(p, PixelRect(3, 1, 100, 100));
    EXPECT_EQ(p.clipRect(), PixelRect(3, 2, 5, 5));
    p.setOrigin(0, 0);
    PictureClipScope empty(p, PixelRect(50, 50, 60, 60));
    EXPECT_TRUE(p.clipRect().isEmpty());
  }
  EXPECT_EQ(p.origin().x, 10);
  EXPECT_EQ(p.clipRect(), PixelRect(2, 2, 5, 5));
  p.resetClip();
  EXPECT_FALSE(p.clipActive());
  EXPECT_EQ(p.clipRect(), PixelRect(0, 0, 20, 20));
}

// ---------------------------------------------------------------------------
// Frames and nine-slice drawing

TEST(PictureCombiner, FramesOfAStrip) {
  Picture strip;
  strip.resize(4, 3, true);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) strip.row(y)[x] = 0xFF000000u | uint32_t(y + 1);
  strip.setFrameCount(3);

  Picture dst;
  dst.resize(4, 1, true);
  PictureCopier combiner;
  combiner.drawPictureFrame(dst, 0, 0, strip, 2);
  EXPECT_EQ(countPixels(dst, 0xFF000003u), 4);  // frame 2 starts at row 2
  fill(dst, 0);
  combiner.drawPictureFrame(dst, 0, 0, strip, 7);  // limited to the last frame
  EXPECT_EQ(countPixels(dst, 0xFF000003u), 4);

  // Side by side: 2 frames of 2 columns.
  strip.setHorizontal(true);
  strip.setFrameCount(2);
  Picture col;
  col.resize(2, 3, true);
  strip.row(0)[2] = 0xFFABCDEFu;
  combiner.drawPictureFrame(col, 0, 0, strip, 1);
  EXPECT_EQ(col.pixelAt(0, 0), 0xFFABCDEFu);
}

// A 12 x 12 source with 4-pixel borders; part k holds colour 0xFF0000k0 plus
// the pixel's position inside the part, so tiles can be told apart.
void makeSlicedSource(Picture& s) {
  s.resize(12, 12, true);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const uint32_t part = uint32_t((y / 4) * 3 + (x / 4));
      s.row(y)[x] = 0xFF000000u | (part << 16) | uint32_t((y % 4) << 8) | uint32_t(x % 4);
    }
  s.setTopBottomBorders(true);
  s.setLeftRightBorders(true);
  s.setTopBorder(4);
  s.setBottomBorder(4);
  s.setLeftBorder(4);
  s.setRightBorder(4);
}

uint32_t partOf(uint32_t px) { return (px >> 16) & 0xFFu; }

TEST(PictureCombiner, NineSliceGeometry) {
  Picture src;
  makeSlicedSource(src);
  Picture dst;
  dst.resize(100, 40, true);
  PictureCopier combiner;
  combiner.drawPictureSliced(dst, PixelRect(0, 0, 100, 40), src, 0);

  EXPECT_EQ(partOf(dst.pixelAt(0, 0)), 0u);
  EXPECT_EQ(partOf(dst.pixelAt(95, 0)), 1u);
  EXPECT_EQ(partOf(dst.pixelAt(96, 0)), 2u);  // the right column starts at 96
  EXPECT_EQ(dst.pixelAt(96, 0), src.pixelAt(8, 0));
  EXPECT_EQ(partOf(dst.pixelAt(0, 35)), 3u);
  EXPECT_EQ(partOf(dst.pixelAt(0, 36)), 6u);
  EXPECT_EQ(dst.pixelAt(99, 39), src.pixelAt(11, 11));
  // The centre repeats its 4 x 4 tile without scaling.
  for (int32_t y = 4; y < 36; ++y)
    for (int32_t x = 4; x < 96; ++x)
      ASSERT_EQ(dst.pixelAt(x, y), src.pixelAt(4 + (x - 4) % 4, 4 + (y - 4) % 4)) << x << "," << y;
  // Edges repeat along their length only.
  EXPECT_EQ(dst.pixelAt(50, 2), src.pixelAt(4 + (50 - 4) % 4, 2));
  EXPECT_EQ(dst.pixelAt(97, 21), src.pixelAt(9, 4 + (21 - 4) % 4));
}

TEST(PictureCombiner, ClippedNineSliceMatchesTheUnclippedOne) {
  Picture src;
  makeSlicedSource(src);
  PictureCopier combiner;
  Picture full;
  full.resize(60, 30, true);
  combiner.drawPictureSliced(full, PixelRect(5, 3, 55, 29), src, 0);

  Picture clipped;
  clipped.resize(60, 30, true);
  fill(clipped, 0xFF777777u);
  const PixelRect k(11, 6, 38, 27);
  combiner.drawPictureSliced(clipped, PixelRect(5, 3, 55, 29), src, 0, &k);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const bool inside = x >= k.left && x < k.right && y >= k.top && y < k.bottom;
      ASSERT_EQ(clipped.pixelAt(x, y), inside ? full.pixelAt(x, y) : 0xFF777777u) << x << "," << y;
    }
  EXPECT_FALSE(clipped.clipActive());  // the scope is closed again
}

TEST(PictureCombiner, FrameMaskSkipsParts) {
  Picture src;
  makeSlicedSource(src);
  src.frameMasks() = {1u << 4};
  Picture dst;
  dst.resize(20, 20, true);
  PictureCopier().drawPictureSliced(dst, PixelRect(0, 0, 20, 20), src, 0);
  EXPECT_EQ(dst.pixelAt(10, 10), 0u);  // centre undrawn
  EXPECT_EQ(partOf(dst.pixelAt(1, 10)), 3u);
  EXPECT_EQ(partOf(dst.pixelAt(10, 1)), 1u);
}

TEST(PictureCombiner, StoredBordersThatDoNotFitDrawNothing) {
  for (const auto& borders : {std::vector<int32_t>{-4, 4, 4, 4}, std::vector<int32_t>{4, 4, 6, 6},
                              std::vector<int32_t>{0x7FFFFFFF, 0x7FFFFFFF, 1, 1}}) {
    Picture src;
    makeSlicedSource(src);
    src.setLeftBorder(borders[0]);
    src.setRightBorder(borders[1]);
    src.setTopBorder(borders[2]);
    src.setBottomBorder(borders[3]);
    Picture dst;
    dst.resize(30, 30, true);
    PictureCopier().drawPictureSliced(dst, PixelRect(0, 0, 30, 30), src, 0);
    EXPECT_EQ(countPixels(dst, 0), 900);
  }
}

// ---------------------------------------------------------------------------
// PNG decoding

struct PngCase {
  const char* file;
  bool detect;
  int32_t width, height;
  bool hasAlpha;
  std::vector<uint32_t> firstPixels;
};

TEST(PicturePng, DecodesEveryColourTypeToBgra) {
  const std::vector<PngCase> cases = {
      {"palette_trns.png", true, 4, 2, true, {0xFFFF0000u, 0x0000FF00u, 0x800000FFu, 0xFF0A141Eu}},
      {"palette_trns.png", false, 4, 2, false, {0xFFFF0000u, 0x0000FF00u, 0x800000FFu, 0xFF0A141Eu}},
      {"palette_opaque.png", true, 4, 2, false, {0xFFFF0000u, 0xFF00FF00u}},
      {"rgba.png", true, 2, 2, true, {0x04010203u, 0xFF050607u, 0x00090A0Bu, 0xC80D0E0Fu}},
      {"rgba_opaque.png", true, 2, 2, false, {0xFF010203u}},
      {"rgb.png", true, 3, 1, false, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}},
      {"gray16.png", true, 2, 1, false, {0xFF121212u, 0xFFFFFFFFu}},
      {"gray1.png", true, 8, 1, false, {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}},
      {"gray_alpha.png", true, 2, 1, true, {0x32646464u, 0xFFC8C8C8u}},
      {"rgb_trns.png", true, 3, 1, true, {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = readData(c.file);
    ASSERT_FALSE(bytes.empty());
    Picture p;
    p.setHasAlpha(!c.hasAlpha);  // must be overwritten
    ASSERT_TRUE(p.readPng(bytes.data(), bytes.size(), c.detect));
    EXPECT_EQ(p.width(), c.width);
    EXPECT_EQ(p.height(), c.height);
    EXPECT_EQ(p.hasAlpha, c.hasAlpha);
    for (size_t i = 0; i < c.firstPixels.size(); ++i) EXPECT_EQ(p.pixels()[i], c.firstPixels[i]) << i;
  }
}

TEST(PicturePng, InterlacedThroughAStream) {
  const auto bytes = readData("interlaced.png");
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, bytes.data(), bytes.size());
  Picture p;
  ASSERT_TRUE(p.readPng(in, true));
  ASSERT_EQ(p.width(), 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(p.pixelAt(x, y), 0xFF000007u | uint32_t(x * 40) << 16 | uint32_t(y * 40) << 8);
}

TEST(PicturePng, BrokenDataIsACleanFailure) {
  for (const char* name :
       {"truncated.png", "bad_crc.png", "bad_idat.png", "huge.png", "too_many_pixels.png", "not_png.png"}) {
    SCOPED_TRACE(name);
    const auto bytes = readData(name);
    ASSERT_FALSE(bytes.empty());
    Picture p;
    EXPECT_FALSE(p.readPng(bytes.data(), bytes.size(), true));
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, bytes.data(), bytes.size());
    EXPECT_FALSE(p.readPng(in, true));
  }
  Picture p;
  EXPECT_FALSE(p.readPng(nullptr, 0, true));
  VL::GP::Stream noStorage;
  EXPECT_FALSE(p.readPng(noStorage, true));
  // Every prefix of a good file fails cleanly.
  const auto good = readData("palette_trns.png");
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(p.readPng(good.data(), n, true)) << n;
}

// ---------------------------------------------------------------------------
// Painting through Qt

TEST(DeviceContext, PaintsTheClipAreaOnly) {
  Picture p;
  p.resize(8, 8, true);
  fill(p, 0xFF00FF00u);
  QImage target(8, 8, QImage::Format_ARGB32);
  target.fill(0xFF000000u);
  {
    QPainter painter(&target);
    VL::UIA::DETAIL::DeviceContextQtQuick dc(&painter);
    EXPECT_FLOAT_EQ(dc.devicePixelRatio(), 1.0f);
    dc.drawPicture(p);  // null clip: nothing
    dc.setClipRect(PixelRect(2, 3, 5, 20));
    EXPECT_EQ(dc.clipRect(), QRect(QPoint(2, 3), QPoint(4, 19)));
    dc.drawPicture(p);
  }
  int green = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 3;
      EXPECT_EQ(target.pixel(x, y), inside ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
      green += inside;
    }
  EXPECT_EQ(green, 15);
}

}  // namespace
