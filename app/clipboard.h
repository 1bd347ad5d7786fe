#pragma once

// Clipboard formats and drag data of the UI layer.
//
// The rest of the program fills and reads these format objects instead of
// touching QMimeData: plain text, file lists, and the program's internal
// format, which refers to a payload object of this process.
//
// The internal format never carries an object address. Its 16 bytes hold a
// random 64-bit token and a 64-bit tag (big-endian, as QDataStream writes
// them). The token names an entry of this process's payload table, made when
// the payload is parked; reading the bytes back resolves the token through
// the table, so bytes that another process put on the clipboard or into a
// drag (anything may be there) never reach an object: an unknown or stale
// token resolves to nothing. The tag that callers may trust is the one kept
// in the table with the payload, not the one in the bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QString>

class QMimeData;

namespace VL::GP {
class MemoryStream;
}

namespace VL::UIA {

class Picture;

// Base of the objects that internal drags carry: every payload names its
// type, which the drop side compares before it uses the payload.
class DragPayload {
 public:
  explicit DragPayload(int32_t payloadType) : payloadType_(payloadType) {}
  virtual ~DragPayload() = default;
  int32_t payloadType() const { return payloadType_; }

 private:
  int32_t payloadType_;
};

class ClipBoardFormat {
 public:
  // The format's name, made from an ASCII literal.
  explicit ClipBoardFormat(const char* mimeTypeLatin1);
  virtual ~ClipBoardFormat();

  // Fills the format from the data; null data empties it.
  virtual void readFromMimeData(const QMimeData* data) = 0;
  // A new QMimeData filled from the format; the caller owns it.
  virtual QMimeData* createMimeData() const = 0;

  const QString& mimeType() const { return mimeType_; }

  // Puts createMimeData on the system clipboard (which takes ownership).
  // Does nothing without a QGuiApplication.
  void copyToClipboard() const;
  // Reads the system clipboard's current data into the format; true.
  // False (format unchanged) without a QGuiApplication.
  bool pasteFromClipboard();

 protected:
  QString mimeType_;
};

// Base of formats whose payload is a byte array under their own MIME type.
class RawDataClipBoardFormat : public ClipBoardFormat {
 public:
  using ClipBoardFormat::ClipBoardFormat;
};

class TextClipBoardFormat : public RawDataClipBoardFormat {
 public:
  static constexpr const char* kMimeType = "text/plain";
  TextClipBoardFormat();
  void readFromMimeData(const QMimeData* data) override;
  QMimeData* createMimeData() const override;

  std::string text;  // UTF-8
};

class FileListClipBoardFormat : public ClipBoardFormat {
 public:
  static constexpr const char* kMimeType = "text/uri-list";
  FileListClipBoardFormat();
  // The local files of the data's URLs, in order; other URLs are skipped.
  void readFromMimeData(const QMimeData* data) override;
  QMimeData* createMimeData() const override;

  std::vector<std::u16string> paths;
};

class InternalClipBoardFormat : public RawDataClipBoardFormat {
 public:
  static constexpr const char* kMimeType = "raw/x-vl-internal-clipboard";
  static constexpr int kRecordSize = 16;

  InternalClipBoardFormat();
  // Parks the payload (releasing the one parked before) under a fresh
  // token, with the tag kept beside it.
  InternalClipBoardFormat(std::shared_ptr<DragPayload> payload, uint64_t tag);

  // Reads token and tag as two big-endian 64-bit numbers; a number the
  // data is too short to hold reads as 0.
  void readFromMimeData(const QMimeData* data) override;
  QMimeData* createMimeData() const override;

  // The 16-byte record of token and tag.
  QByteArray record() const;
  // Fills token and tag from a record (see readFromMimeData).
  void readRecord(const QByteArray& bytes);

  // The parked payload the token names, or null for a token this process
  // did not hand out or has released.
  std::shared_ptr<DragPayload> payload() const;
  // The tag parked with that payload; empty when the token does not
  // resolve. Use this, never `tag`, to decide anything.
  std::optional<uint64_t> verifiedTag() const;

  int64_t payloadToken = 0;  // as stored in the bytes
  uint64_t tag = 0;          // as stored in the bytes: untrusted
};

}  // namespace VL::UIA

namespace VL::ORA::APP {

// The rack's components on the clipboard: the payload bytes the rack writes
// (rack.h, copyComponents) under "application/x-aq6-rack-clipboard". The
// bytes come from any process; the rack checks everything it reads from
// them. A payload larger than kPayloadLimit is not read (the format is then
// empty).
class ComponentClipBoardFormat : public VL::UIA::RawDataClipBoardFormat {
 public:
  static constexpr const char* kMimeType = "application/x-aq6-rack-clipboard";
  static constexpr int kPayloadLimit = 64 << 20;

  ComponentClipBoardFormat();
  // The bytes the data holds under the MIME type (none without it).
  void readFromMimeData(const QMimeData* data) override;
  QMimeData* createMimeData() const override;
  // The bytes a memory stream wrote (everything before its position).
  void setFromStream(const VL::GP::MemoryStream& stream);
  void setPayload(std::vector<uint8_t> bytes) { payload_ = std::move(bytes); }
  const std::vector<uint8_t>& payload() const { return payload_; }

 private:
  std::vector<uint8_t> payload_;
};

}  // namespace VL::ORA::APP

namespace VL::UIA {

// A copy of a drag's data: every format of the source with its bytes, in the
// source's order. The caller owns the result.
QMimeData* copyMimeData(const QMimeData* source);

// The data of one drag that entered a window.
class DropData {
 public:
  explicit DropData(const QMimeData* source);
  ~DropData();
  DropData(const DropData&) = delete;
  DropData& operator=(const DropData&) = delete;

  // The drag lists the format's MIME type (case-sensitive).
  bool offers(const ClipBoardFormat& format) const;
  bool offers(const QString& mimeType) const;
  // Reads the drag data into the format when the drag lists its type and
  // carries URLs, text or the internal format; answers whether it did.
  bool readInto(ClipBoardFormat& format) const;

  const QMimeData* mimeData() const { return data_.data(); }

 private:
  QPointer<QMimeData> data_;
};

// Runs a modal drag of the format's data (actions: copy 1, move 2, link 4;
// other bits ignored) with an optional drag image; `finished` runs once
// when the drag ends, however it ends.
void startDrag(const ClipBoardFormat& format, int supportedActions, std::shared_ptr<Picture> dragImage,
               std::function<void()> finished);

// True exactly while a drag started here runs. Setting false calls the
// pending finished function (once) and releases the parked payload.
void setDragInProgress(bool value);
bool dragInProgress();

// Releases the parked payload: its token no longer resolves.
void releaseParkedDragPayload();

// How windows start drags and ask about the drag over them.
class IDragDropDelegate {
 public:
  virtual ~IDragDropDelegate() = default;
  virtual std::shared_ptr<DragPayload> internalPayloadOfType(const DropData* drag, const int32_t* payloadType) = 0;
  virtual bool readInto(const DropData* drag, ClipBoardFormat& format) = 0;
  virtual bool hasInternalPayloadOfType(const DropData* drag, const int32_t* payloadType) = 0;
  virtual bool offersMimeType(const DropData* drag, const QString& mimeType) = 0;
  virtual std::optional<std::vector<std::u16string>> fileList(const DropData* drag) = 0;
  virtual std::optional<std::string> text(const DropData* drag) = 0;
  virtual std::shared_ptr<DragPayload> internalPayload(const DropData* drag) = 0;
  virtual bool hasText(const DropData* drag) = 0;
  virtual bool hasUrls(const DropData* drag) = 0;
  virtual int32_t formatNumber(const std::string& formatName) = 0;
  virtual void startTextDrag(const std::string& text, int allowedActions, std::shared_ptr<Picture> dragImage,
                             std::function<void()> finished) = 0;
  virtual void startInternalDrag(std::shared_ptr<DragPayload> payload, int allowedActions, uint64_t tag,
                                 std::shared_ptr<Picture> dragImage, std::function<void()> finished) = 0;
  virtual void startInternalDragFrom(const void* unused, std::shared_ptr<DragPayload> payload, int allowedActions,
                                     uint64_t tag, std::shared_ptr<Picture> dragImage,
                                     std::function<void()> finished) = 0;
};

// A delegate that accepts nothing and starts nothing: the one in place until
// another is installed. Test delegates derive from it and override what
// they need.
class NOPDragDropDelegate : public IDragDropDelegate {
 public:
  std::shared_ptr<DragPayload> internalPayloadOfType(const DropData*, const int32_t*) override { return nullptr; }
  bool readInto(const DropData*, ClipBoardFormat&) override { return false; }
  bool hasInternalPayloadOfType(const DropData*, const int32_t*) override { return false; }
  bool offersMimeType(const DropData*, const QString&) override { return false; }
  std::optional<std::vector<std::u16string>> fileList(const DropData*) override { return std::nullopt; }
  std::optional<std::string> text(const DropData*) override { return std::nullopt; }
  std::shared_ptr<DragPayload> internalPayload(const DropData*) override { return nullptr; }
  bool hasText(const DropData*) override { return false; }
  bool hasUrls(const DropData*) override { return false; }
  int32_t formatNumber(const std::string&) override { return 0; }
  void startTextDrag(const std::string&, int, std::shared_ptr<Picture>, std::function<void()>) override {}
  void startInternalDrag(std::shared_ptr<DragPayload>, int, uint64_t, std::shared_ptr<Picture>,
                         std::function<void()>) override {}
  void startInternalDragFrom(const void*, std::shared_ptr<DragPayload>, int, uint64_t, std::shared_ptr<Picture>,
                             std::function<void()>) override {}
};

// Makes `delegate` the process-wide delegate (null installs one that accepts
// nothing) and destroys the previous one.
void installDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate);
// The current delegate; one that accepts nothing until another is installed.
IDragDropDelegate& dragDropDelegate();

// Forward to the current delegate.
bool delegateReadInto(const DropData* drag, ClipBoardFormat& format);
bool delegateOffersMimeType(const DropData* drag, const QString& mimeType);

namespace DETAIL {
// The function run when the current drag ends (for tests and the delegate).
std::function<void()>& pendingDragFinished();
}  // namespace DETAIL

}  // namespace VL::UIA
