#include "app/clipboard.h"

#include "platform/stream.h"

#include <mutex>
#include <random>

#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QStringList>
#include <QUrl>

#include "app/app_module.h"
#include "app/picture.h"

namespace VL::UIA {

namespace {

// The payload table: the one parked payload under its token. Tokens are
// random, so no other process can name a live entry without having read
// our own drag data, and an entry resolves only while it is parked.
class PayloadTable {
 public:
  int64_t park(std::shared_ptr<DragPayload> payload, uint64_t tag) {
    std::shared_ptr<DragPayload> previous;
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::move(payload_);
    if (!payload) {
      token_ = 0;
      tag_ = 0;
      return 0;
    }
    int64_t token = 0;
    do {
      token = static_cast<int64_t>((uint64_t(random_()) << 32) | uint64_t(random_()));
    } while (token == 0 || token == token_);
    token_ = token;
    tag_ = tag;
    payload_ = std::move(payload);
    return token;
    // `previous` is released after the lock.
  }

  void release() {
    std::shared_ptr<DragPayload> previous;
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::move(payload_);
    token_ = 0;
    tag_ = 0;
  }

  std::shared_ptr<DragPayload> resolve(int64_t token, uint64_t* tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (token == 0 || token != token_ || !payload_) return nullptr;
    if (tag) *tag = tag_;
    return payload_;
  }

 private:
  std::mutex mutex_;
  std::random_device random_;
  std::shared_ptr<DragPayload> payload_;
  int64_t token_ = 0;
  uint64_t tag_ = 0;
};

PayloadTable& payloadTable() {
  static PayloadTable table;
  return table;
}

bool g_dragInProgress = false;

uint64_t readBigEndian64(const QByteArray& bytes, int offset) {
  if (bytes.size() < offset + 8) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

// The drag's data for a format, by its MIME type (the three formats of
// this layer; any other type adds nothing).
QMimeData* fillMimeData(const ClipBoardFormat& format) {
  auto* data = new QMimeData;
  const QString& type = format.mimeType();
  if (type == QLatin1String(TextClipBoardFormat::kMimeType) ||
      type == QLatin1String(FileListClipBoardFormat::kMimeType) ||
      type == QLatin1String(InternalClipBoardFormat::kMimeType)) {
    std::unique_ptr<QMimeData> made(format.createMimeData());
    if (made && made->hasFormat(type)) data->setData(type, made->data(type));
  }
  return data;
}

std::unique_ptr<IDragDropDelegate>& delegateSlot() {
  static std::unique_ptr<IDragDropDelegate> slot = std::make_unique<NOPDragDropDelegate>();
  return slot;
}

}  // namespace

// ---------------------------------------------------------------------------
// Formats

ClipBoardFormat::ClipBoardFormat(const char* mimeTypeLatin1) : mimeType_(QString::fromLatin1(mimeTypeLatin1)) {}

ClipBoardFormat::~ClipBoardFormat() = default;

void ClipBoardFormat::copyToClipboard() const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QGuiApplication::clipboard()->setMimeData(createMimeData(), QClipboard::Clipboard);
}

bool ClipBoardFormat::pasteFromClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  readFromMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
  return true;
}

TextClipBoardFormat::TextClipBoardFormat() : RawDataClipBoardFormat(kMimeType) {}

void TextClipBoardFormat::readFromMimeData(const QMimeData* data) {
  text = data ? data->text().toStdString() : std::string();
}

QMimeData* TextClipBoardFormat::createMimeData() const {
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(text));
  return data;
}

FileListClipBoardFormat::FileListClipBoardFormat() : ClipBoardFormat(kMimeType) {}

void FileListClipBoardFormat::readFromMimeData(const QMimeData* data) {
  paths = data ? urlsToLocalPaths(data->urls()) : std::vector<std::u16string>();
}

QMimeData* FileListClipBoardFormat::createMimeData() const {
  auto* data = new QMimeData;
  data->setUrls(localPathsToUrls(paths));
  return data;
}

InternalClipBoardFormat::InternalClipBoardFormat() : RawDataClipBoardFormat(kMimeType) {}

InternalClipBoardFormat::InternalClipBoardFormat(std::shared_ptr<DragPayload> payload, uint64_t tagValue)
    : RawDataClipBoardFormat(kMimeType), tag(tagValue) {
  payloadToken = payloadTable().park(std::move(payload), tagValue);
}

QByteArray InternalClipBoardFormat::record() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_5_15);
  out << static_cast<qint64>(payloadToken) << static_cast<quint64>(tag);
  return bytes;
}

void InternalClipBoardFormat::readRecord(const QByteArray& bytes) {
  payloadToken = static_cast<int64_t>(readBigEndian64(bytes, 0));
  tag = readBigEndian64(bytes, 8);
}

void InternalClipBoardFormat::readFromMimeData(const QMimeData* data) {
  readRecord(data ? data->data(mimeType_) : QByteArray());
}

QMimeData* InternalClipBoardFormat::createMimeData() const {
  auto* data = new QMimeData;
  data->setData(mimeType_, record());
  return data;
}

std::shared_ptr<DragPayload> InternalClipBoardFormat::payload() const {
  return payloadTable().resolve(payloadToken, nullptr);
}

std::optional<uint64_t> InternalClipBoardFormat::verifiedTag() const {
  uint64_t parkedTag = 0;
  if (!payloadTable().resolve(payloadToken, &parkedTag)) return std::nullopt;
  return parkedTag;
}

void releaseParkedDragPayload() { payloadTable().release(); }

// ---------------------------------------------------------------------------
// Drag data

QMimeData* copyMimeData(const QMimeData* source) {
  auto* copy = new QMimeData;
  if (!source) return copy;
  for (const QString& f : source->formats()) copy->setData(f, source->data(f));
  return copy;
}

DropData::DropData(const QMimeData* source) : data_(copyMimeData(source)) {}

DropData::~DropData() { delete data_.data(); }

bool DropData::offers(const QString& mimeType) const {
  return data_ && data_->formats().contains(mimeType, Qt::CaseSensitive);
}

bool DropData::offers(const ClipBoardFormat& format) const { return offers(format.mimeType()); }

bool DropData::readInto(ClipBoardFormat& format) const {
  if (!offers(format)) return false;
  if (data_->hasUrls() || data_->hasText() || data_->hasFormat(QLatin1String(InternalClipBoardFormat::kMimeType))) {
    format.readFromMimeData(data_.data());
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Drags

namespace DETAIL {
std::function<void()>& pendingDragFinished() {
  static std::function<void()> pending;
  return pending;
}
}  // namespace DETAIL

void setDragInProgress(bool value) {
  g_dragInProgress = value;
  if (value) return;
  std::function<void()> finished = std::move(DETAIL::pendingDragFinished());
  DETAIL::pendingDragFinished() = nullptr;
  if (finished) finished();
  releaseParkedDragPayload();
}

bool dragInProgress() { return g_dragInProgress; }

void startDrag(const ClipBoardFormat& format, int supportedActions, std::shared_ptr<Picture> dragImage,
               std::function<void()> finished) {
  // A function still pending from an earlier drag is dropped unseen.
  DETAIL::pendingDragFinished() = std::move(finished);

  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Without a GUI there is nothing to drag over: the drag ends at once.
    setDragInProgress(true);
    setDragInProgress(false);
    return;
  }

  // The drag source; the drag and, through it, its data go with it.
  QObject source;
  auto* drag = new QDrag(&source);
  drag->setMimeData(fillMimeData(format));
  if (dragImage) {
    const QImage image = pictureImage(*dragImage);
    if (!image.isNull()) drag->setPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
  }
  setDragInProgress(true);
  drag->exec(Qt::DropActions(supportedActions & 7));
  setDragInProgress(false);
}

// ---------------------------------------------------------------------------
// Delegate slot

void installDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate) {
  if (!delegate) delegate = std::make_unique<NOPDragDropDelegate>();
  std::unique_ptr<IDragDropDelegate> previous = std::move(delegateSlot());
  delegateSlot() = std::move(delegate);
  previous.reset();
}

IDragDropDelegate& dragDropDelegate() { return *delegateSlot(); }

bool delegateReadInto(const DropData* drag, ClipBoardFormat& format) {
  return dragDropDelegate().readInto(drag, format);
}

bool delegateOffersMimeType(const DropData* drag, const QString& mimeType) {
  return dragDropDelegate().offersMimeType(drag, mimeType);
}

}  // namespace VL::UIA

namespace VL::ORA::APP {

ComponentClipBoardFormat::ComponentClipBoardFormat() : RawDataClipBoardFormat(kMimeType) {}

void ComponentClipBoardFormat::readFromMimeData(const QMimeData* data) {
  payload_.clear();
  if (data == nullptr || !data->hasFormat(mimeType_)) return;
  const QByteArray bytes = data->data(mimeType_);
  if (bytes.size() > kPayloadLimit) return;
  payload_.assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
                  reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
}

QMimeData* ComponentClipBoardFormat::createMimeData() const {
  auto* data = new QMimeData;
  data->setData(mimeType_, QByteArray(reinterpret_cast<const char*>(payload_.data()), int(payload_.size())));
  return data;
}

void ComponentClipBoardFormat::setFromStream(const VL::GP::MemoryStream& stream) { payload_ = stream.writtenBytes(); }

}  // namespace VL::ORA::APP
