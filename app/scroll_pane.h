#pragma once

// The scrollable pane of the in-house widget library: geometry, scroll bars,
// scrolling offset and painting of a rectangular view onto content that may
// be larger than the view, skinned with panel items (a plain colour or a
// picture loaded by resource id). The content size, the redraw request and
// the layout notification come from a derived class.

#include <array>
#include <cstdint>

#include "app/picture.h"

namespace VL::GP {
class Stream;
}

namespace VL::VLGL {

// Hands out pictures by resource id and takes them back.
class PictureManager {
 public:
  virtual ~PictureManager() = default;
  // The picture of a resource id, or null when there is none. The manager
  // keeps ownership; the caller gives it back with releasePicture.
  virtual UIA::Picture* acquirePicture(uint32_t id) = 0;
  virtual void releasePicture(uint32_t id, UIA::Picture* picture) = 0;
};

// The process-wide offset added to non-zero resource ids read from panel
// item records (0 unless set).
uint32_t panelItemResourceIdOffset();
void setPanelItemResourceIdOffset(uint32_t offset);

namespace DETAIL {

class ResourceRefBase {
 public:
  uint32_t id = 0;  // 0: none
};

// A resource id and, while loaded, the resource (not owned).
template <class Resource, class Manager>
class ResourceRef : public ResourceRefBase {
 public:
  Resource* resource = nullptr;

  bool isLoaded() const { return resource != nullptr; }
  void load(Manager* manager) {
    if (id != 0 && !resource && manager) resource = manager->acquirePicture(id);
  }
  void release(Manager* manager) {
    if (resource && manager) manager->releasePicture(id, resource);
    resource = nullptr;
  }
};

class PanelItem {
 public:
  enum Mode : uint32_t { ModeNone = 0, ModeColour = 1, ModePicture = 2, ModeSliced = 3 };
  static constexpr uint32_t kRecordVersion = 1;
  // The message of a record whose version this code does not know.
  static constexpr const char* kInvalidVersionMessage = "Invalid Panel Item resource version!";

  ResourceRef<UIA::Picture, PictureManager> resource;
  uint32_t mode = ModeColour;
  uint32_t colour = 0xFFB0B0B0u;

  virtual ~PanelItem() = default;
  // The record: u32 item version (1), u32 mode, u32 colour, u32 reference
  // version (ignored), u32 resource id (plus the process-wide offset when
  // not 0). A record of an unknown version, or one the stream cannot
  // deliver in full, is refused: the item stays as it was and the answer
  // is false. Otherwise answers whether the storage is still usable.
  virtual bool readItem(GP::Stream& stream);
  virtual bool writeItem(GP::Stream& stream);

  // Draws the item into `rect`, which is also the clip.
  void draw(UIA::Picture& target, const UIA::PixelRect& rect, uint32_t frameIndex = 0) const;
};

// The frame size of a picture (one frame of a strip).
UIA::PixelPoint pictureFrameSize(const UIA::Picture& picture);

class ScrollablePane {
 public:
  enum Item : int {
    HorizontalThumb = 0,
    HorizontalTrack,
    VerticalThumb,
    VerticalTrack,
    HorizontalArrowA,
    HorizontalArrowB,
    VerticalArrowA,
    VerticalArrowB,
    Corner,
    HorizontalArrowC,
    HorizontalArrowD,
    VerticalArrowC,
    VerticalArrowD,
    ItemCount
  };
  enum Bar : int { Horizontal = 0, Vertical = 1 };
  enum BarPolicy : int { Never = 0, WhenNeeded = 1, Always = 2 };
  // Pressed parts: the arrows in their first and second position.
  enum PressedPart : int {
    PressedNone = 0,
    PressedHorizontalA = 3,
    PressedHorizontalB = 4,
    PressedVerticalA = 5,
    PressedVerticalB = 6,
    PressedHorizontalA2 = 11,
    PressedHorizontalB2 = 12,
    PressedVerticalA2 = 13,
    PressedVerticalB2 = 14,
  };

  // `paneRect` is the pane's rectangle, owned by the caller and read at
  // every layout.
  explicit ScrollablePane(const UIA::PixelRect& paneRect);
  virtual ~ScrollablePane();
  ScrollablePane(const ScrollablePane&) = delete;
  ScrollablePane& operator=(const ScrollablePane&) = delete;

  virtual int32_t frameInsetTop() const { return frameInsets_.top; }
  virtual int32_t frameInsetBottom() const { return frameInsets_.bottom; }
  virtual int32_t frameInsetLeft() const { return frameInsets_.left; }
  virtual int32_t frameInsetRight() const { return frameInsets_.right; }
  // Without `unchecked` each coordinate is limited to the scrollable range
  // (view size - content size up to 0, or 0 when the content fits).
  virtual void scrollTo(UIA::PixelPoint point, bool unchecked);
  // Width and height of the content.
  virtual UIA::PixelPoint contentSize() const = 0;
  // Steps of one arrow click.
  virtual int32_t horizontalLineStep() const { return 10; }
  virtual int32_t verticalLineStep() const { return 10; }
  virtual void layout();
  virtual void updateThumbs();
  // Asked after scrolling changed an offset.
  virtual void requestRedraw() = 0;
  // Told after a layout placed the bars.
  virtual void layoutChanged() = 0;
  virtual void drawBar(UIA::Picture& target, Bar bar);
  virtual void drawArrows(UIA::Picture& target, Bar bar);
  virtual void drawCorner(UIA::Picture& target);
  virtual void loadResources(PictureManager* manager);
  virtual void releaseResources(PictureManager* manager);

  // The shown bars with their arrows, and the corner when it is reserved.
  void drawScrollBars(UIA::Picture& target);

  void setItemColour(uint32_t colour);
  void setBarThickness(int32_t pixels);

  PanelItem& item(Item which) { return items_[which]; }
  const PanelItem& item(Item which) const { return items_[which]; }
  UIA::PixelRect& itemRect(Item which) { return rects_[which]; }
  const UIA::PixelRect& itemRect(Item which) const { return rects_[which]; }

  const UIA::PixelRect& viewRect() const { return view_; }
  UIA::PixelPoint offset() const { return offset_; }
  bool barShown(Bar bar) const { return bar == Horizontal ? hShown_ : vShown_; }

  void setBarPolicy(Bar bar, BarPolicy policy) { (bar == Horizontal ? hPolicy_ : vPolicy_) = policy; }
  void setCornerPolicy(int policy) { cornerPolicy_ = policy; }
  void setArrowMode(int mode) { arrowMode_ = mode; }
  int arrowMode() const { return arrowMode_; }
  static void setPlatformArrowMode(int mode);
  static void setDefaultArrowMode(int mode);
  void setSizeArrowsToPictures(bool value) { sizeArrowsToPictures_ = value; }
  void setFrameInsets(const UIA::PixelRect& insets) { frameInsets_ = insets; }
  void setViewInsets(const UIA::PixelRect& insets) { viewInsets_ = insets; }
  void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t gap);
  void setPressedPart(int part) { pressed_ = part; }
  int pressedPart() const { return pressed_; }
  int32_t minimumThumbLength(Bar bar) const { return bar == Horizontal ? minThumbH_ : minThumbV_; }

 private:
  // The arrow layout in effect (1, 2 or 3).
  int effectiveArrowMode() const;
  void placeArrows(Bar bar, int mode);
  void updateThumb(Bar bar);
  void drawArrow(UIA::Picture& target, Item arrow, Bar bar, bool pressed, bool zoomStyle, int sign);
  void clampOffsetsToMinimum();

  const UIA::PixelRect* pane_;
  std::array<PanelItem, ItemCount> items_;
  std::array<UIA::PixelRect, ItemCount> rects_;
  int32_t marginLeft_ = 3, marginTop_ = 3, marginRight_ = 3, marginBottom_ = 3, gap_ = 3;
  int32_t thumbInsetAlong_ = 2, thumbInsetAcross_ = 2;
  int32_t barThickness_ = 12;
  int arrowMode_ = 0;
  int vPolicy_ = WhenNeeded;
  int hPolicy_ = WhenNeeded;
  int cornerPolicy_ = 1;
  bool sizeArrowsToPictures_ = false;
  UIA::PixelRect frameInsets_;
  UIA::PixelRect viewInsets_;
  UIA::PixelRect view_;
  UIA::PixelPoint offset_;
  int pressed_ = PressedNone;
  int32_t minThumbH_ = 4, minThumbV_ = 4;
  bool hShown_ = false;
  bool vShown_ = false;
};

}  // namespace DETAIL
}  // namespace VL::VLGL
