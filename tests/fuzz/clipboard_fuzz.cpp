// fuzz-deps: app
// Drag and clipboard data from other processes: any bytes under the internal
// format, URI lists and text. Reading them into the formats must never crash,
// and an internal record may only ever resolve to the payload this process
// parked itself.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include "app/clipboard.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::UIA;

namespace {

std::shared_ptr<DragPayload>& parkedPayload() {
  static std::shared_ptr<DragPayload> payload = std::make_shared<DragPayload>(1234);
  return payload;
}

// Parks the payload once per run so that a live token exists to guess at.
int64_t liveToken() {
  static const int64_t token = [] {
    InternalClipBoardFormat parked(parkedPayload(), 77);
    return parked.payloadToken;
  }();
  return token;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t token = liveToken();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

  QMimeData source;
  if (mode & 1) source.setData(QStringLiteral("raw/x-vl-internal-clipboard"), bytes);
  if (mode & 2) source.setData(QStringLiteral("text/uri-list"), bytes);
  if (mode & 4) source.setData(QStringLiteral("text/plain"), bytes);
  if (mode & 8) source.setData(QString::fromLatin1(bytes.left(32)), bytes.mid(32));
  if (mode & 16) source.setData(QStringLiteral("application/x-aq6-rack-clipboard"), bytes);

  const DropData drop(&source);
  InternalClipBoardFormat internal;
  TextClipBoardFormat text;
  FileListClipBoardFormat files;
  drop.readInto(internal);
  drop.readInto(text);
  drop.readInto(files);
  internal.readFromMimeData(&source);

  // A record resolves to nothing, or to the one payload parked here.
  const std::shared_ptr<DragPayload> resolved = internal.payload();
  FUZZ_CHECK(!resolved || (internal.payloadToken == token && resolved == parkedPayload()));
  if (resolved) FUZZ_CHECK(internal.verifiedTag() == std::optional<uint64_t>(77));

  // Whatever was read can be written again.
  std::unique_ptr<QMimeData> again(files.createMimeData());
  FileListClipBoardFormat filesBack;
  filesBack.readFromMimeData(again.get());
  FUZZ_CHECK(filesBack.paths.size() <= files.paths.size());
  for (const auto& p : filesBack.paths) FUZZ_CHECK(!p.empty());
  std::unique_ptr<QMimeData> textAgain(text.createMimeData());
  std::unique_ptr<QMimeData> internalAgain(internal.createMimeData());
  FUZZ_CHECK(internalAgain->data(QStringLiteral("raw/x-vl-internal-clipboard")).size() == 16);
  return 0;
}
