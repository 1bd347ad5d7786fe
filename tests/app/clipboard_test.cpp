#include "app/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/picture.h"
#include "platform/text.h"
#include "support/qt_test_main.h"

using namespace VL::UIA;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

using VL::GP::utf8ToWide;

TEST(InternalClipBoardFormat, RecordLayout) {
  InternalClipBoardFormat f;
  EXPECT_EQ(f.mimeType(), QStringLiteral("raw/x-vl-internal-clipboard"));
  f.payloadToken = 1;
  f.tag = 2;
  std::unique_ptr<QMimeData> data(f.createMimeData());
  EXPECT_EQ(data->data(QStringLiteral("raw/x-vl-internal-clipboard")),
            bytes({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2}));

  InternalClipBoardFormat g;
  g.readRecord(bytes({0x80, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(g.payloadToken, static_cast<int64_t>(0x8000000000000003ull));
  EXPECT_EQ(g.tag, 0u);
  g.readRecord(QByteArray());
  EXPECT_EQ(g.payloadToken, 0);
  EXPECT_EQ(g.tag, 0u);
  g.readFromMimeData(nullptr);
  EXPECT_EQ(g.payloadToken, 0);
}

TEST(InternalClipBoardFormat, TokensResolveOnlyToTheLiveParkedPayload) {
  auto payload = std::make_shared<DragPayload>(42);
  InternalClipBoardFormat sent(payload, 5);
  EXPECT_NE(sent.payloadToken, 0);
  EXPECT_EQ(payload.use_count(), 2);  // parked
  std::unique_ptr<QMimeData> data(sent.createMimeData());

  InternalClipBoardFormat received;
  received.readFromMimeData(data.get());
  EXPECT_EQ(received.payload(), payload);
  EXPECT_EQ(received.verifiedTag(), std::optional<uint64_t>(5));

  // Bytes made elsewhere: an address-like number is no token of ours.
  InternalClipBoardFormat forged;
  forged.payloadToken = reinterpret_cast<intptr_t>(payload.get());
  forged.tag = 5;
  EXPECT_EQ(forged.payload(), nullptr);
  EXPECT_FALSE(forged.verifiedTag().has_value());
  // Our own token with another tag: the parked tag is the one that counts.
  forged.payloadToken = sent.payloadToken;
  forged.tag = 0xDEADBEEF;
  EXPECT_EQ(forged.verifiedTag(), std::optional<uint64_t>(5));

  // Parking another payload releases the first; its token goes stale.
  auto second = std::make_shared<DragPayload>(7);
  InternalClipBoardFormat next(second, 0);
  EXPECT_EQ(payload.use_count(), 1);
  EXPECT_EQ(received.payload(), nullptr);
  EXPECT_NE(next.payloadToken, sent.payloadToken);

  // The end of a drag releases the parked payload.
  setDragInProgress(false);
  EXPECT_EQ(second.use_count(), 1);
  EXPECT_EQ(next.payload(), nullptr);
}

TEST(ClipBoardFormats, TextAndFileListsRoundTrip) {
  TextClipBoardFormat text;
  text.text =
      "Gr\xC3\xBC\xC3\x9F"
      "e";
  std::unique_ptr<QMimeData> t(text.createMimeData());
  TextClipBoardFormat textBack;
  textBack.readFromMimeData(t.get());
  EXPECT_EQ(textBack.text, text.text);

  FileListClipBoardFormat files;
  files.paths = {utf8ToWide("/tmp/a b.wav"), utf8ToWide("/tmp/\xC3\xA9.aif")};
  std::unique_ptr<QMimeData> f(files.createMimeData());
  EXPECT_TRUE(f->hasFormat(QStringLiteral("text/uri-list")));
  FileListClipBoardFormat filesBack;
  filesBack.readFromMimeData(f.get());
  EXPECT_EQ(filesBack.paths, files.paths);

  // URLs that are not local files are skipped; the others keep their order.
  QMimeData mixed;
  mixed.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/1.wav")), QUrl(QStringLiteral("https://example.org/2.wav")),
                 QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QStringLiteral("/x/3.wav"))});
  filesBack.readFromMimeData(&mixed);
  EXPECT_EQ(filesBack.paths, (std::vector<std::u16string>{utf8ToWide("/x/1.wav"), utf8ToWide("/x/3.wav")}));
}

TEST(DropData, OffersAndReadInto) {
  QMimeData source;
  source.setText(QStringLiteral("hello"));
  source.setData(QStringLiteral("application/x-aq6-rack-clipboard"), "rack");
  const DropData drop(&source);
  source.clear();  // the drop data is a copy
  EXPECT_TRUE(drop.offers(QStringLiteral("text/plain")));
  EXPECT_FALSE(drop.offers(QStringLiteral("TEXT/PLAIN")));  // case-sensitive
  TextClipBoardFormat text;
  EXPECT_TRUE(drop.readInto(text));
  EXPECT_EQ(text.text, "hello");

  QMimeData rackOnly;
  rackOnly.setData(QStringLiteral("application/x-aq6-rack-clipboard"), "rack");
  const DropData rack(&rackOnly);
  TextClipBoardFormat t;
  FileListClipBoardFormat f;
  InternalClipBoardFormat i;
  EXPECT_FALSE(rack.readInto(t));
  EXPECT_FALSE(rack.readInto(f));
  EXPECT_FALSE(rack.readInto(i));

  QMimeData internal;
  internal.setData(QStringLiteral("raw/x-vl-internal-clipboard"), bytes({0, 0, 0, 0, 0, 0, 0, 9}));
  const DropData in(&internal);
  EXPECT_TRUE(in.readInto(i));
  EXPECT_EQ(i.payloadToken, 9);
  EXPECT_EQ(i.payload(), nullptr);
}

TEST(DropData, CopyKeepsEveryFormatInOrder) {
  QMimeData source;
  source.setData(QStringLiteral("b/b"), "2");
  source.setData(QStringLiteral("a/a"), "1");
  std::unique_ptr<QMimeData> copy(copyMimeData(&source));
  EXPECT_EQ(copy->formats(), source.formats());
  EXPECT_EQ(copy->data(QStringLiteral("a/a")), QByteArray("1"));
}

TEST(Clipboard, CopyAndPaste) {
  TextClipBoardFormat text;
  text.text = "copied";
  text.copyToClipboard();
  TextClipBoardFormat pasted;
  EXPECT_TRUE(pasted.pasteFromClipboard());
  EXPECT_EQ(pasted.text, "copied");

  auto payload = std::make_shared<DragPayload>(1);
  InternalClipBoardFormat internal(payload, 3);
  internal.copyToClipboard();
  InternalClipBoardFormat back;
  EXPECT_TRUE(back.pasteFromClipboard());
  EXPECT_EQ(back.payload(), payload);
  releaseParkedDragPayload();
  EXPECT_EQ(back.payload(), nullptr);
}

TEST(Drag, FinishedRunsOnceAndReleasesThePayload) {
  int first = 0;
  int second = 0;
  auto payload = std::make_shared<DragPayload>(3);
  InternalClipBoardFormat format(payload, 1);
  DETAIL::pendingDragFinished() = [&] { ++first; };

  auto image = std::make_shared<Picture>();
  image->resize(4, 4, true);
  // Whatever the platform makes of the drag, cancel it with Escape.
  QTimer::singleShot(50, [] {
    if (QWindow* w = QGuiApplication::focusWindow()) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QGuiApplication::sendEvent(w, &key);
    }
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QGuiApplication::sendEvent(qApp, &key);
  });
  startDrag(format, 0xFF, image, [&] { ++second; });
  EXPECT_EQ(first, 0);  // dropped unseen by the second drag
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(dragInProgress());
  EXPECT_EQ(payload.use_count(), 1);
  setDragInProgress(false);
  EXPECT_EQ(second, 1);
}

// Reads and offers what the drag holds; everything else as the delegate
// that accepts nothing.
class RecordingDelegate : public NOPDragDropDelegate {
 public:
  bool readInto(const DropData* drag, ClipBoardFormat& format) override { return drag && drag->readInto(format); }
  bool offersMimeType(const DropData* drag, const QString& type) override { return drag && drag->offers(type); }
  ~RecordingDelegate() override { ++destroyed; }
  static inline int destroyed = 0;
};

TEST(DragDropDelegate, InstallReplacesAndEmptyInstallsOneThatAcceptsNothing) {
  QMimeData source;
  source.setText(QStringLiteral("x"));
  const DropData drop(&source);
  TextClipBoardFormat text;

  EXPECT_FALSE(delegateReadInto(&drop, text));  // the one installed at load
  installDragDropDelegate(std::make_unique<RecordingDelegate>());
  EXPECT_TRUE(delegateReadInto(&drop, text));
  EXPECT_TRUE(delegateOffersMimeType(&drop, QStringLiteral("text/plain")));
  installDragDropDelegate(nullptr);
  EXPECT_EQ(RecordingDelegate::destroyed, 1);
  IDragDropDelegate& nop = dragDropDelegate();
  EXPECT_FALSE(nop.readInto(&drop, text));
  EXPECT_FALSE(nop.offersMimeType(&drop, QStringLiteral("text/plain")));
  EXPECT_FALSE(nop.hasText(&drop));
  EXPECT_FALSE(nop.hasUrls(&drop));
  EXPECT_FALSE(nop.text(&drop).has_value());
  EXPECT_FALSE(nop.fileList(&drop).has_value());
  EXPECT_EQ(nop.internalPayload(&drop), nullptr);
  EXPECT_EQ(nop.formatNumber("x"), 0);
  auto payload = std::make_shared<DragPayload>(1);
  bool called = false;
  nop.startInternalDrag(payload, 1, 0, nullptr, [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(payload.use_count(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::OffscreenUnlessSet,
                                 ampora_test::QuickRendering::Default);
}
