#include "app/scroll_pane.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <tuple>

#include "platform/debug_log.h"

#include "platform/storage.h"
#include "platform/stream.h"

namespace VL::VLGL {

using UIA::Picture;
using UIA::PictureClipScope;
using UIA::PictureCopier;
using UIA::PixelPoint;
using UIA::PixelRect;

namespace {

std::atomic<uint32_t> g_resourceIdOffset{0};
int g_platformArrowMode = 0;
int g_defaultArrowMode = 3;

constexpr uint32_t kThumbColour = 0xFF516861u;

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

uint32_t panelItemResourceIdOffset() { return g_resourceIdOffset.load(std::memory_order_relaxed); }

void setPanelItemResourceIdOffset(uint32_t offset) { g_resourceIdOffset.store(offset, std::memory_order_relaxed); }

namespace DETAIL {

// ---------------------------------------------------------------------------
// PanelItem

bool PanelItem::readItem(GP::Stream& stream) {
  const uint32_t version = stream.readUInt32();
  if (!stream.good()) return false;
  if (version > kRecordVersion) {
    // A record of a newer kind: refuse this item, keep the host running.
    GP::debugLog(nullptr, std::string("panelitem_vlgl: ") + kInvalidVersionMessage);
    return false;
  }
  const uint32_t newMode = stream.readUInt32();
  const uint32_t newColour = stream.readUInt32();
  (void)stream.readUInt32();  // reference version: ignored
  uint32_t newId = stream.readUInt32();
  if (!stream.good()) return false;
  if (newId != 0) newId += panelItemResourceIdOffset();
  mode = newMode;
  colour = newColour;
  if (newId != resource.id) resource.resource = nullptr;
  resource.id = newId;
  return true;
}

bool PanelItem::writeItem(GP::Stream& stream) {
  stream.writeUInt32(kRecordVersion);
  stream.writeUInt32(mode);
  stream.writeUInt32(colour);
  stream.writeUInt32(1);
  stream.writeUInt32(resource.id);
  return stream.good();
}

void PanelItem::draw(Picture& target, const PixelRect& rect, uint32_t frameIndex) const {
  if (rect.isEmpty()) return;
  switch (mode) {
    case ModeColour: {
      PictureClipScope scope(target, rect);
      target.fillRect(rect.left, rect.top, rect.width(), rect.height(), colour);
      break;
    }
    case ModePicture:
    case ModeSliced: {
      const Picture* picture = resource.resource;
      if (!picture) return;
      const uint32_t frame = frameIndex < picture->frameCount ? frameIndex : 0;
      PictureCopier combiner;
      if (mode == ModePicture) {
        PictureClipScope scope(target, rect);
        combiner.drawPictureFrame(target, rect.left, rect.top, *picture, frame);
      } else {
        combiner.drawPictureSliced(target, rect, *picture, frame, &rect);
      }
      break;
    }
    default:
      break;
  }
}

PixelPoint pictureFrameSize(const Picture& picture) {
  PixelPoint size{picture.width(), picture.height()};
  if (picture.frameCount > 1) {
    if (picture.orientation == 1)
      size.y = static_cast<int32_t>(picture.height() / int64_t(picture.frameCount));
    else
      size.x = static_cast<int32_t>(picture.width() / int64_t(picture.frameCount));
  }
  return size;
}

// ---------------------------------------------------------------------------
// ScrollablePane

void ScrollablePane::setPlatformArrowMode(int mode) { g_platformArrowMode = mode; }

void ScrollablePane::setDefaultArrowMode(int mode) { g_defaultArrowMode = mode; }

ScrollablePane::ScrollablePane(const PixelRect& paneRect) : pane_(&paneRect) {
  for (auto& it : items_) it.mode = PanelItem::ModeColour;
  items_[HorizontalTrack].mode = PanelItem::ModeNone;
  items_[VerticalTrack].mode = PanelItem::ModeNone;
  setBarThickness(12);
  setItemColour(kThumbColour);
}

ScrollablePane::~ScrollablePane() = default;

void ScrollablePane::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t gap) {
  marginLeft_ = left;
  marginTop_ = top;
  marginRight_ = right;
  marginBottom_ = bottom;
  gap_ = gap;
}

void ScrollablePane::setItemColour(uint32_t colour) {
  for (int i = 0; i < ItemCount; ++i) {
    if (i == HorizontalTrack || i == VerticalTrack || i == Corner) continue;
    items_[i].colour = colour;
  }
}

void ScrollablePane::setBarThickness(int32_t pixels) {
  barThickness_ = pixels;
  for (Item i : {HorizontalThumb, HorizontalTrack}) rects_[i].bottom = clamp32(int64_t(rects_[i].top) + pixels);
  for (Item i : {VerticalThumb, VerticalTrack}) rects_[i].right = clamp32(int64_t(rects_[i].left) + pixels);
  for (Item i : {HorizontalArrowA, HorizontalArrowB, VerticalArrowA, VerticalArrowB, Corner, HorizontalArrowC,
                 HorizontalArrowD, VerticalArrowC, VerticalArrowD}) {
    rects_[i].right = clamp32(int64_t(rects_[i].left) + pixels);
    rects_[i].bottom = clamp32(int64_t(rects_[i].top) + pixels);
  }
}

void ScrollablePane::scrollTo(PixelPoint point, bool unchecked) {
  PixelPoint next = point;
  if (!unchecked) {
    const PixelPoint content = contentSize();
    const int64_t vw = view_.width();
    const int64_t vh = view_.height();
    next.x = content.x > vw ? clamp32(std::clamp<int64_t>(point.x, vw - content.x, 0)) : 0;
    next.y = content.y > vh ? clamp32(std::clamp<int64_t>(point.y, vh - content.y, 0)) : 0;
  }
  if (next.x == offset_.x && next.y == offset_.y) return;
  offset_ = next;
  updateThumbs();
  requestRedraw();
}

int ScrollablePane::effectiveArrowMode() const {
  if (arrowMode_ == 2 || arrowMode_ == 3) return arrowMode_;
  return g_platformArrowMode != 0 ? g_platformArrowMode : g_defaultArrowMode;
}

void ScrollablePane::layout() {
  const PixelRect& p = *pane_;
  const int64_t fl = frameInsetLeft();
  const int64_t ft = frameInsetTop();
  const int64_t fr = frameInsetRight();
  const int64_t fb = frameInsetBottom();

  int64_t availV = int64_t(p.height()) - marginTop_ - marginBottom_ - ft - fb;
  int64_t availH = int64_t(p.width()) - marginLeft_ - marginRight_ - fl - fr;
  int64_t viewRight = int64_t(p.right) - fr - viewInsets_.right;
  int64_t viewBottom = int64_t(p.bottom) - fb - viewInsets_.bottom;
  const int64_t viewLeft = int64_t(p.left) + fl + viewInsets_.left;
  const int64_t viewTop = int64_t(p.top) + ft + viewInsets_.top;

  const PixelPoint content = contentSize();
  const int64_t vTrackWidth = rects_[VerticalTrack].width();
  const int64_t hTrackHeight = rects_[HorizontalTrack].height();

  vShown_ = vPolicy_ == Always || (vPolicy_ == WhenNeeded && viewBottom - viewTop < content.y);
  if (vShown_) {
    availH -= vTrackWidth;
    viewRight -= vTrackWidth;
  }
  hShown_ = hPolicy_ == Always || (hPolicy_ == WhenNeeded && viewRight - viewLeft < content.x);
  if (hShown_) {
    availV -= hTrackHeight;
    viewBottom -= hTrackHeight;
    if (vPolicy_ != Never && !vShown_ && viewBottom - viewTop < content.y) {
      vShown_ = true;
      availH -= vTrackWidth;
      viewRight -= vTrackWidth;
    }
  }
  if (cornerPolicy_ == 2 && vShown_ != hShown_) {
    if (vShown_)
      availV -= hTrackHeight;
    else
      availH -= vTrackWidth;
  }
  view_ = PixelRect(clamp32(viewLeft), clamp32(viewTop), clamp32(viewRight), clamp32(viewBottom));

  // Tracks along the right and bottom edges inside the frame; the corner
  // between them.
  PixelRect& vt = rects_[VerticalTrack];
  vt.right = clamp32(int64_t(p.right) - fr);
  vt.left = clamp32(int64_t(vt.right) - vTrackWidth);
  vt.top = clamp32(int64_t(p.top) + ft + marginTop_);
  vt.bottom = clamp32(int64_t(vt.top) + std::max<int64_t>(availV, 0));
  PixelRect& ht = rects_[HorizontalTrack];
  ht.bottom = clamp32(int64_t(p.bottom) - fb);
  ht.top = clamp32(int64_t(ht.bottom) - hTrackHeight);
  ht.left = clamp32(int64_t(p.left) + fl + marginLeft_);
  ht.right = clamp32(int64_t(ht.left) + std::max<int64_t>(availH, 0));
  PixelRect& corner = rects_[Corner];
  const int64_t cw = corner.width();
  const int64_t ch = corner.height();
  corner.right = clamp32(int64_t(p.right) - fr);
  corner.left = clamp32(int64_t(corner.right) - cw);
  corner.bottom = clamp32(int64_t(p.bottom) - fb);
  corner.top = clamp32(int64_t(corner.bottom) - ch);

  if (arrowMode_ != 0) {
    const int mode = effectiveArrowMode();
    if (hShown_) placeArrows(Horizontal, mode);
    if (vShown_) placeArrows(Vertical, mode);
  }

  if (hShown_ || vShown_) clampOffsetsToMinimum();
  updateThumbs();
  layoutChanged();
}

void ScrollablePane::placeArrows(Bar bar, int mode) {
  const bool vertical = bar == Vertical;
  PixelRect& track = rects_[vertical ? VerticalTrack : HorizontalTrack];
  const Item a = vertical ? VerticalArrowA : HorizontalArrowA;
  const Item b = vertical ? VerticalArrowB : HorizontalArrowB;
  const Item c = vertical ? VerticalArrowC : HorizontalArrowC;
  const Item d = vertical ? VerticalArrowD : HorizontalArrowD;

  auto start = [vertical](PixelRect& r) -> int32_t& { return vertical ? r.top : r.left; };
  auto end = [vertical](PixelRect& r) -> int32_t& { return vertical ? r.bottom : r.right; };
  auto length = [vertical](const PixelRect& r) -> int64_t { return vertical ? r.height() : r.width(); };

  // Arrows sit across the bar where the track is.
  for (Item i : {a, b, c, d}) {
    PixelRect& r = rects_[i];
    if (sizeArrowsToPictures_) {
      const PanelItem& it = items_[i];
      if ((it.mode == PanelItem::ModePicture || it.mode == PanelItem::ModeSliced) && it.resource.resource) {
        const PixelPoint fs = pictureFrameSize(*it.resource.resource);
        end(r) = clamp32(int64_t(start(r)) + (vertical ? fs.y : fs.x));
      }
    }
    if (vertical) {
      const int64_t w = r.width();
      r.left = track.left;
      r.right = clamp32(int64_t(track.left) + w);
    } else {
      const int64_t h = r.height();
      r.top = track.top;
      r.bottom = clamp32(int64_t(track.top) + h);
    }
  }
  auto placeFrom = [&](Item i, int64_t from) {
    PixelRect& r = rects_[i];
    const int64_t len = length(r);
    start(r) = clamp32(from);
    end(r) = clamp32(from + len);
  };
  auto placeUpTo = [&](Item i, int64_t to) {
    PixelRect& r = rects_[i];
    const int64_t len = length(r);
    end(r) = clamp32(to);
    start(r) = clamp32(to - len);
  };

  if (mode == 1) {
    placeFrom(a, start(track));
    placeFrom(b, int64_t(end(rects_[a])) + gap_);
    start(track) = clamp32(int64_t(end(rects_[b])) + gap_);
  } else if (mode == 2) {
    placeUpTo(b, end(track));
    placeUpTo(a, int64_t(start(rects_[b])) - gap_);
    end(track) = clamp32(int64_t(start(rects_[a])) - gap_);
  } else if (mode == 3) {
    placeUpTo(b, end(track));
    placeUpTo(a, int64_t(start(rects_[b])) - gap_);
    placeUpTo(d, start(rects_[a]));
    placeFrom(c, start(track));
    start(track) = clamp32(int64_t(end(rects_[c])) + gap_);
    end(track) = clamp32(int64_t(start(rects_[d])) - gap_);
  }
}

void ScrollablePane::clampOffsetsToMinimum() {
  const PixelPoint content = contentSize();
  const int64_t minX = content.x > view_.width() ? int64_t(view_.width()) - content.x : 0;
  const int64_t minY = content.y > view_.height() ? int64_t(view_.height()) - content.y : 0;
  if (offset_.x < minX) offset_.x = clamp32(minX);
  if (offset_.y < minY) offset_.y = clamp32(minY);
}

void ScrollablePane::updateThumbs() {
  if (hShown_) updateThumb(Horizontal);
  if (vShown_) updateThumb(Vertical);
}

void ScrollablePane::updateThumb(Bar bar) {
  const bool vertical = bar == Vertical;
  const PixelRect& track = rects_[vertical ? VerticalTrack : HorizontalTrack];
  PixelRect& thumb = rects_[vertical ? VerticalThumb : HorizontalThumb];
  const PixelPoint content = contentSize();

  int64_t alongStart, alongEnd;
  if (vertical) {
    thumb.left = clamp32(int64_t(track.left) + thumbInsetAcross_);
    thumb.right = clamp32(int64_t(track.right) - thumbInsetAcross_);
    alongStart = int64_t(track.top) + thumbInsetAlong_;
    alongEnd = int64_t(track.bottom) - thumbInsetAlong_;
  } else {
    thumb.top = clamp32(int64_t(track.top) + thumbInsetAcross_);
    thumb.bottom = clamp32(int64_t(track.bottom) - thumbInsetAcross_);
    alongStart = int64_t(track.left) + thumbInsetAlong_;
    alongEnd = int64_t(track.right) - thumbInsetAlong_;
  }
  const int64_t L = alongEnd - alongStart;
  const int64_t V = vertical ? view_.height() : view_.width();
  const int64_t C = vertical ? content.y : content.x;
  const int64_t M = vertical ? minThumbV_ : minThumbH_;
  const int64_t off = vertical ? offset_.y : offset_.x;

  int64_t start = alongStart;
  int64_t T = L;
  if (V > 0) {
    if (L >= M) {
      T = C <= 0 ? L : static_cast<int64_t>(static_cast<double>(L) * static_cast<double>(V) / static_cast<double>(C));
      T = std::min(std::max(T, M), L);
    } else {
      T = 0;
    }
    if (C > V) start += (L - T) * (-off) / (C - V);
  }
  if (vertical) {
    thumb.top = clamp32(start);
    thumb.bottom = clamp32(start + T);
  } else {
    thumb.left = clamp32(start);
    thumb.right = clamp32(start + T);
  }
}

void ScrollablePane::drawBar(Picture& target, Bar bar) {
  const bool vertical = bar == Vertical;
  const Item trackItem = vertical ? VerticalTrack : HorizontalTrack;
  const Item thumbItem = vertical ? VerticalThumb : HorizontalThumb;
  items_[trackItem].draw(target, rects_[trackItem]);
  const PanelItem& thumb = items_[thumbItem];
  if (thumb.mode == PanelItem::ModeColour) {
    target.drawFrame(rects_[trackItem], thumb.colour);
    const PixelRect& r = rects_[thumbItem];
    if (!r.isEmpty()) target.fillRect(r.left, r.top, r.width(), r.height(), thumb.colour);
  } else {
    thumb.draw(target, rects_[thumbItem]);
  }
}

void ScrollablePane::drawArrow(Picture& target, Item arrow, Bar bar, bool pressed, bool zoomStyle, int sign) {
  const PanelItem& it = items_[arrow];
  const PixelRect& r = rects_[arrow];
  if (r.isEmpty()) return;
  if (it.mode == PanelItem::ModePicture || it.mode == PanelItem::ModeSliced) {
    it.draw(target, r, pressed ? 1u : 0u);
    return;
  }
  if (it.mode != PanelItem::ModeColour) return;
  const PanelItem& track = items_[zoomStyle ? HorizontalTrack : (bar == Vertical ? VerticalTrack : HorizontalTrack)];
  uint32_t fill = track.colour;
  uint32_t outline = it.colour;
  if (pressed) std::swap(fill, outline);
  PictureClipScope scope(target, r);
  if (track.mode == PanelItem::ModeColour) target.fillRect(r.left, r.top, r.width(), r.height(), fill);
  target.drawFrame(r, outline);
  if (zoomStyle) {
    const int32_t cx = clamp32(int64_t(r.left) + r.width() / 2);
    const int32_t cy = clamp32(int64_t(r.top) + r.height() / 2);
    // Two-pixel bars through the centre, 3 pixels short of each edge.
    target.fillRect(clamp32(int64_t(r.left) + 3), cy - 1, clamp32(int64_t(r.width()) - 6), 2, outline);
    if (sign > 0) target.fillRect(cx - 1, clamp32(int64_t(r.top) + 3), 2, clamp32(int64_t(r.height()) - 6), outline);
  }
}

void ScrollablePane::drawArrows(Picture& target, Bar bar) {
  if (arrowMode_ == 0) return;
  const bool vertical = bar == Vertical;
  const Item a = vertical ? VerticalArrowA : HorizontalArrowA;
  const Item b = vertical ? VerticalArrowB : HorizontalArrowB;
  const Item c = vertical ? VerticalArrowC : HorizontalArrowC;
  const Item d = vertical ? VerticalArrowD : HorizontalArrowD;
  const bool a1 = pressed_ == (vertical ? PressedVerticalA : PressedHorizontalA);
  const bool b1 = pressed_ == (vertical ? PressedVerticalB : PressedHorizontalB);
  const bool a2 = pressed_ == (vertical ? PressedVerticalA2 : PressedHorizontalA2);
  const bool b2 = pressed_ == (vertical ? PressedVerticalB2 : PressedHorizontalB2);

  auto isPicture = [this](Item i) {
    return items_[i].mode == PanelItem::ModePicture || items_[i].mode == PanelItem::ModeSliced;
  };

  if (arrowMode_ == 3) {
    // The extra arrows C and D stand for A and B in their first position;
    // A and B show their second position with the zoom signs.
    drawArrow(target, c, bar, a1, false, 0);
    drawArrow(target, d, bar, b1, false, 0);
    drawArrow(target, a, bar, a2, !isPicture(a), +1);
    drawArrow(target, b, bar, b2, !isPicture(b), -1);
    return;
  }
  for (const auto& [item, sign, first, second] : {std::tuple{a, +1, a1, a2}, std::tuple{b, -1, b1, b2}}) {
    if (isPicture(item)) {
      drawArrow(target, item, bar, first || second, false, 0);
    } else if (arrowMode_ == 1) {
      drawArrow(target, item, bar, first, false, 0);
    } else if (arrowMode_ == 2) {
      drawArrow(target, item, bar, second, true, sign);
    }
  }
}

void ScrollablePane::drawCorner(Picture& target) { items_[Corner].draw(target, rects_[Corner]); }

void ScrollablePane::drawScrollBars(Picture& target) {
  if (hShown_) {
    drawBar(target, Horizontal);
    drawArrows(target, Horizontal);
  }
  if (vShown_) {
    drawBar(target, Vertical);
    drawArrows(target, Vertical);
  }
  if ((hShown_ && vShown_) || (cornerPolicy_ == 2 && (hShown_ || vShown_))) drawCorner(target);
}

void ScrollablePane::loadResources(PictureManager* manager) {
  for (auto& it : items_) it.resource.load(manager);
  for (int i = 0; i < ItemCount; ++i) {
    const PanelItem& it = items_[i];
    const Picture* picture = it.resource.resource;
    if (!picture) continue;
    const PixelPoint fs = pictureFrameSize(*picture);
    PixelRect& r = rects_[i];
    const bool sizeWidth =
        it.mode == PanelItem::ModePicture ||
        (it.mode == PanelItem::ModeSliced && !(picture->borderFlags & UIA::PictureProperties::LeftRightBorders));
    const bool sizeHeight =
        it.mode == PanelItem::ModePicture ||
        (it.mode == PanelItem::ModeSliced && !(picture->borderFlags & UIA::PictureProperties::TopBottomBorders));
    if (sizeWidth) r.right = clamp32(int64_t(r.left) + fs.x);
    if (sizeHeight) r.bottom = clamp32(int64_t(r.top) + fs.y);
  }
  PixelRect& corner = rects_[Corner];
  corner.right = clamp32(int64_t(corner.left) + rects_[VerticalTrack].width());
  corner.bottom = clamp32(int64_t(corner.top) + rects_[HorizontalTrack].height());

  minThumbH_ = 4;
  if (const Picture* p = items_[HorizontalThumb].resource.resource) {
    const int64_t borders =
        (p->borderFlags & UIA::PictureProperties::LeftRightBorders) ? int64_t(p->leftBorder) + p->rightBorder : 0;
    minThumbH_ = clamp32(std::max<int64_t>(borders, 4));
  }
  minThumbV_ = 4;
  if (const Picture* p = items_[VerticalThumb].resource.resource) {
    const int64_t borders =
        (p->borderFlags & UIA::PictureProperties::TopBottomBorders) ? int64_t(p->topBorder) + p->bottomBorder : 0;
    minThumbV_ = clamp32(std::max<int64_t>(borders, 4));
  }
  layout();
}

void ScrollablePane::releaseResources(PictureManager* manager) {
  for (auto& it : items_) it.resource.release(manager);
}

}  // namespace DETAIL
}  // namespace VL::VLGL
