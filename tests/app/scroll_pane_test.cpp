#include "app/scroll_pane.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "platform/stream.h"

using VL::UIA::Picture;
using VL::UIA::PixelPoint;
using VL::UIA::PixelRect;
using VL::VLGL::PictureManager;
using VL::VLGL::DETAIL::PanelItem;
using VL::VLGL::DETAIL::ScrollablePane;

namespace {

class TestPane : public ScrollablePane {
 public:
  explicit TestPane(const PixelRect& rect) : ScrollablePane(rect) {}
  PixelPoint contentSize() const override { return content; }
  void requestRedraw() override { ++redraws; }
  void layoutChanged() override { ++layouts; }

  PixelPoint content{0, 0};
  int redraws = 0;
  int layouts = 0;
};

TEST(ScrollablePane, Defaults) {
  PixelRect rect(0, 0, 100, 100);
  TestPane pane(rect);
  EXPECT_EQ(pane.item(ScrollablePane::HorizontalTrack).mode, PanelItem::ModeNone);
  EXPECT_EQ(pane.item(ScrollablePane::VerticalTrack).mode, PanelItem::ModeNone);
  EXPECT_EQ(pane.item(ScrollablePane::VerticalThumb).mode, PanelItem::ModeColour);
  EXPECT_EQ(pane.item(ScrollablePane::VerticalThumb).colour, 0xFF516861u);
  EXPECT_EQ(pane.item(ScrollablePane::VerticalArrowD).colour, 0xFF516861u);
  EXPECT_EQ(pane.item(ScrollablePane::VerticalTrack).colour, 0xFFB0B0B0u);
  EXPECT_EQ(pane.item(ScrollablePane::Corner).colour, 0xFFB0B0B0u);
  EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalArrowA), PixelRect(0, 0, 12, 12));
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalTrack).width(), 12);
  EXPECT_EQ(pane.horizontalLineStep(), 10);
  EXPECT_EQ(pane.minimumThumbLength(ScrollablePane::Vertical), 4);
}

struct BarCase {
  PixelPoint content;
  bool horizontal;
  bool vertical;
};

TEST(ScrollablePane, BarsAppearWhenNeeded) {
  const std::vector<BarCase> cases = {
      {{1000, 400}, true, true},   // both; the horizontal bar makes room for the vertical one
      {{200, 200}, false, false},  // fits
      {{1000, 290}, true, true},   // the horizontal bar leaves 288 rows: the vertical bar follows
      {{1000, 280}, true, false}, {{290, 1000}, true, true}, {{280, 1000}, false, true},
  };
  for (const auto& c : cases) {
    PixelRect rect(0, 0, 300, 300);
    TestPane pane(rect);
    pane.content = c.content;
    pane.layout();
    SCOPED_TRACE(std::to_string(c.content.x) + "x" + std::to_string(c.content.y));
    EXPECT_EQ(pane.barShown(ScrollablePane::Horizontal), c.horizontal);
    EXPECT_EQ(pane.barShown(ScrollablePane::Vertical), c.vertical);
    EXPECT_EQ(pane.layouts, 1);
  }

  PixelRect rect(0, 0, 300, 300);
  TestPane pane(rect);
  pane.content = {1000, 400};
  pane.layout();
  EXPECT_EQ(pane.viewRect(), PixelRect(0, 0, 288, 288));
  EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalTrack), PixelRect(3, 288, 285, 300));
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalTrack), PixelRect(288, 3, 300, 285));
  EXPECT_EQ(pane.itemRect(ScrollablePane::Corner), PixelRect(288, 288, 300, 300));

  // Policies: never and always; corner policy 2 reserves the corner.
  pane.setBarPolicy(ScrollablePane::Horizontal, ScrollablePane::Never);
  pane.setBarPolicy(ScrollablePane::Vertical, ScrollablePane::Always);
  pane.setCornerPolicy(2);
  pane.content = {10, 10};
  pane.layout();
  EXPECT_FALSE(pane.barShown(ScrollablePane::Horizontal));
  EXPECT_TRUE(pane.barShown(ScrollablePane::Vertical));
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalTrack), PixelRect(288, 3, 300, 285));
}

TEST(ScrollablePane, ThumbFollowsTheOffset) {
  // Margins of 48 make an inset vertical track of 100 pixels in a 200-pixel view.
  PixelRect rect(0, 0, 100, 200);
  TestPane pane(rect);
  pane.setMargins(3, 48, 3, 48, 3);
  pane.content = {50, 800};
  pane.layout();
  ASSERT_TRUE(pane.barShown(ScrollablePane::Vertical));
  ASSERT_EQ(pane.viewRect().height(), 200);
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalThumb), PixelRect(90, 50, 98, 75));  // 25 long

  pane.scrollTo({0, -600}, false);
  EXPECT_EQ(pane.offset().y, -600);
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalThumb).top, 125);     // 75 down
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalThumb).bottom, 150);  // the track's end
  EXPECT_EQ(pane.redraws, 1);

  // A track shorter than the minimum thumb length gives no thumb.
  pane.setMargins(3, 97, 3, 98, 3);  // 5-pixel track, 1 pixel inside the insets
  pane.layout();
  EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalThumb).height(), 0);
}

TEST(ScrollablePane, ScrollingIsLimitedUnlessUnchecked) {
  PixelRect rect(0, 0, 300, 312);  // with the horizontal bar the view is 300 x 300
  TestPane pane(rect);
  pane.setBarPolicy(ScrollablePane::Vertical, ScrollablePane::Never);
  pane.content = {1000, 100};
  pane.layout();
  ASSERT_EQ(pane.viewRect().width(), 300);

  pane.scrollTo({50, 0}, false);
  EXPECT_EQ(pane.offset().x, 0);
  EXPECT_EQ(pane.redraws, 0);  // nothing changed
  pane.scrollTo({-5000, -30}, false);
  EXPECT_EQ(pane.offset().x, -700);
  EXPECT_EQ(pane.offset().y, 0);  // the content fits vertically
  EXPECT_EQ(pane.redraws, 1);
  pane.scrollTo({50, -30}, true);
  EXPECT_EQ(pane.offset().x, 50);
  EXPECT_EQ(pane.offset().y, -30);

  // A layout raises an offset below its minimum (the content shrank).
  pane.scrollTo({-700, 0}, false);
  pane.content = {400, 100};
  pane.layout();
  EXPECT_EQ(pane.offset().x, -100);
}

TEST(ScrollablePane, ArrowLayouts) {
  PixelRect rect(0, 0, 100, 200);
  {
    TestPane pane(rect);
    pane.setArrowMode(2);
    pane.content = {10, 1000};
    pane.layout();
    // B at the end of the track (3 + 194 = 197), A before it minus the gap.
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalArrowB), PixelRect(88, 185, 100, 197));
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalArrowA), PixelRect(88, 170, 100, 182));
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalTrack), PixelRect(88, 3, 100, 167));
  }
  {
    TestPane pane(rect);
    pane.setArrowMode(1);  // not a layout of its own: the default layout 3 applies
    pane.content = {10, 1000};
    pane.layout();
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalArrowB), PixelRect(88, 185, 100, 197));
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalArrowA), PixelRect(88, 170, 100, 182));
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalArrowD), PixelRect(88, 158, 100, 170));
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalArrowC), PixelRect(88, 3, 100, 15));
    EXPECT_EQ(pane.itemRect(ScrollablePane::VerticalTrack), PixelRect(88, 18, 100, 155));
  }
  {
    ScrollablePane::setPlatformArrowMode(1);
    TestPane pane(rect);
    pane.setArrowMode(1);
    pane.content = {1000, 10};
    pane.layout();
    ScrollablePane::setPlatformArrowMode(0);
    // Horizontal bar: A at the start, B after it, the track after B.
    EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalArrowA), PixelRect(3, 188, 15, 200));
    EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalArrowB), PixelRect(18, 188, 30, 200));
    EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalTrack), PixelRect(33, 188, 97, 200));
  }
}

// ---------------------------------------------------------------------------
// Panel item records

std::vector<uint8_t> record(uint32_t version, uint32_t mode, uint32_t colour, uint32_t id,
                            uint32_t referenceVersion = 1) {
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 64);
  for (uint32_t v : {version, mode, colour, referenceVersion, id}) out.writeUInt32(v);
  return out.writtenBytes();
}

TEST(PanelItem, RecordRoundTripsWithTheIdOffset) {
  PanelItem a;
  a.mode = PanelItem::ModeSliced;
  a.colour = 0x11223344u;
  a.resource.id = 40;
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 64);
  ASSERT_TRUE(a.writeItem(out));
  const auto bytes = out.writtenBytes();
  EXPECT_EQ(bytes, record(1, 3, 0x11223344u, 40));

  VL::VLGL::setPanelItemResourceIdOffset(1000);
  PanelItem b;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, bytes.data(), bytes.size());
  EXPECT_TRUE(b.readItem(in));
  EXPECT_EQ(b.mode, PanelItem::ModeSliced);
  EXPECT_EQ(b.colour, 0x11223344u);
  EXPECT_EQ(b.resource.id, 1040u);

  const auto none = record(0, 1, 5, 0, 7);  // id 0 stays 0; version 0 is known; reference version ignored
  PanelItem c;
  VL::GP::MemoryStream in2;
  in2.attach(VL::GP::StorageMode::Read, none.data(), none.size());
  EXPECT_TRUE(c.readItem(in2));
  EXPECT_EQ(c.resource.id, 0u);
  VL::VLGL::setPanelItemResourceIdOffset(0);
}

TEST(PanelItem, UnknownVersionOrShortRecordIsRefused) {
  std::vector<std::string> lines;
  VL::GP::setDebugOutputFunction([&](const std::string& text) { lines.push_back(text); });
  const auto newer = record(2, 3, 0x01020304u, 9);
  PanelItem item;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, newer.data(), newer.size());
  EXPECT_FALSE(item.readItem(in));  // an error for this item; the process goes on
  VL::GP::setDebugOutputFunction(nullptr);
  EXPECT_EQ(item.mode, PanelItem::ModeColour);
  EXPECT_EQ(item.colour, 0xFFB0B0B0u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Invalid Panel Item resource version!"), std::string::npos);

  const auto good = record(1, 2, 5, 6);
  for (size_t n = 0; n < good.size(); ++n) {
    PanelItem p;
    VL::GP::MemoryStream cut;
    cut.attach(VL::GP::StorageMode::Read, good.data(), n);
    EXPECT_FALSE(p.readItem(cut)) << n;
    EXPECT_EQ(p.mode, PanelItem::ModeColour) << n;
  }
}

// ---------------------------------------------------------------------------
// Resources and painting

class TestManager : public PictureManager {
 public:
  Picture* acquirePicture(uint32_t id) override {
    auto it = pictures.find(id);
    if (it == pictures.end()) return nullptr;
    ++acquired;
    return it->second;
  }
  void releasePicture(uint32_t, Picture*) override { ++released; }
  std::map<uint32_t, Picture*> pictures;
  int acquired = 0;
  int released = 0;
};

TEST(ScrollablePane, LoadResourcesSizesItemsFromPictures) {
  Picture arrow;  // two frames of 10 x 14, stacked
  arrow.resize(10, 28, true);
  arrow.setFrameCount(2);
  Picture thumb;  // sliced along the bar: borders 5 + 6
  thumb.resize(20, 9, true);
  thumb.setLeftRightBorders(true);
  thumb.setLeftBorder(5);
  thumb.setRightBorder(6);
  TestManager manager;
  manager.pictures = {{1, &arrow}, {2, &thumb}};

  PixelRect rect(0, 0, 200, 200);
  TestPane pane(rect);
  pane.item(ScrollablePane::HorizontalArrowA).mode = PanelItem::ModePicture;
  pane.item(ScrollablePane::HorizontalArrowA).resource.id = 1;
  pane.item(ScrollablePane::HorizontalThumb).mode = PanelItem::ModeSliced;
  pane.item(ScrollablePane::HorizontalThumb).resource.id = 2;
  pane.item(ScrollablePane::VerticalThumb).resource.id = 77;  // not in the manager
  pane.content = {1000, 10};
  pane.loadResources(&manager);

  EXPECT_EQ(manager.acquired, 2);
  EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalArrowA).width(), 10);
  EXPECT_EQ(pane.itemRect(ScrollablePane::HorizontalArrowA).height(), 14);
  EXPECT_EQ(pane.minimumThumbLength(ScrollablePane::Horizontal), 11);
  EXPECT_EQ(pane.minimumThumbLength(ScrollablePane::Vertical), 4);
  EXPECT_EQ(pane.layouts, 1);
  EXPECT_TRUE(pane.barShown(ScrollablePane::Horizontal));

  pane.releaseResources(&manager);
  EXPECT_EQ(manager.released, 2);
  EXPECT_FALSE(pane.item(ScrollablePane::HorizontalArrowA).resource.isLoaded());
}

int countColour(const Picture& p, const PixelRect& r, uint32_t colour) {
  int n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += p.pixelAt(x, y) == colour;
  return n;
}

TEST(ScrollablePane, PaintsBarsAndZoomArrows) {
  PixelRect rect(0, 0, 100, 100);
  TestPane pane(rect);
  pane.setArrowMode(2);
  pane.setBarPolicy(ScrollablePane::Horizontal, ScrollablePane::Never);
  pane.item(ScrollablePane::VerticalTrack).mode = PanelItem::ModeColour;
  pane.item(ScrollablePane::HorizontalTrack).mode = PanelItem::ModeColour;
  pane.item(ScrollablePane::HorizontalTrack).colour = 0xFF0000AAu;
  pane.content = {10, 1000};
  pane.layout();

  Picture target;
  target.resize(100, 100, true);
  pane.drawScrollBars(target);
  const uint32_t thumb = 0xFF516861u;
  const PixelRect track = pane.itemRect(ScrollablePane::VerticalTrack);
  const PixelRect t = pane.itemRect(ScrollablePane::VerticalThumb);
  // The thumb is filled; the track carries a one-pixel outline without corners.
  EXPECT_EQ(countColour(target, t, thumb), t.width() * t.height());
  EXPECT_EQ(target.pixelAt(track.left, track.top + 1), thumb);
  EXPECT_EQ(target.pixelAt(track.left, track.top), 0xFFB0B0B0u);

  // Arrow A: horizontal track colour inside, outline in its own colour, a plus sign.
  const PixelRect a = pane.itemRect(ScrollablePane::VerticalArrowA);
  EXPECT_EQ(target.pixelAt(a.left + 1, a.top + 1), 0xFF0000AAu);
  EXPECT_EQ(target.pixelAt(a.left, a.top + 1), thumb);
  const int32_t cx = a.left + a.width() / 2;
  const int32_t cy = a.top + a.height() / 2;
  EXPECT_EQ(target.pixelAt(a.left + 3, cy), thumb);
  EXPECT_EQ(target.pixelAt(a.left + 2, cy), 0xFF0000AAu);
  EXPECT_EQ(target.pixelAt(cx, a.top + 3), thumb);
  // Arrow B: a minus sign only.
  const PixelRect b = pane.itemRect(ScrollablePane::VerticalArrowB);
  EXPECT_EQ(target.pixelAt(b.left + 3, b.top + b.height() / 2), thumb);
  EXPECT_EQ(target.pixelAt(b.left + b.width() / 2, b.top + 3), 0xFF0000AAu);

  // Pressed in its second position, A swaps its colours.
  pane.setPressedPart(ScrollablePane::PressedVerticalA2);
  pane.drawArrows(target, ScrollablePane::Vertical);
  EXPECT_EQ(target.pixelAt(a.left + 1, a.top + 1), thumb);
  EXPECT_EQ(target.pixelAt(a.left, a.top + 1), 0xFF0000AAu);
  EXPECT_FALSE(target.clipActive());
}

}  // namespace
