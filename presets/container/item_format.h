#pragma once

// The byte format of a sound container (rack presets ".vaqr", component
// preset banks ".vaqc"): the shared records (version texts, file references,
// the stored sound-information record, controller assignments), the read and
// write contexts, and the item reader and writer.
//
// Every number is written in the stream's byte order (little-endian for the
// repositories' streams), every text as a u32 count of UTF-16 units and the
// units. An item record is a 40-byte header (u64 size, 1, 'vlsh', 1, 0,
// identifier), one frame per class level nested from the most derived level
// down to `Item`, then the children block (1, count, then key, domain, type
// number and record of each child in list order). Sizes are written as
// placeholders and filled in by seeking back, so every stream written to must
// seek.
//
// Results are small unsigned codes; below 2 is success (see Result). Input
// is untrusted: counts and lengths are checked against what the record and
// the stream still hold before anything is allocated, and records nested
// deeper than kMaxRecordDepth are refused.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/identifiers.h"
#include "presets/container/sound_library.h"

namespace VL::GP {
class Stream;
}

namespace VL::SOUND {

class Item;

// The domain of every item type of this library ('VLSD').
constexpr uint32_t kDomainVLSD = 0x564C5344u;
// The magic word of an item header ('vlsh').
constexpr uint32_t kItemMagic = 0x766C7368u;
// Records nested deeper than this are refused (result 8).
constexpr int32_t kMaxRecordDepth = 64;

// Results of reading and writing.
namespace Result {
constexpr uint32_t Ok = 0;
constexpr uint32_t DepthLimit = 1;      // read, children left out at the depth limit
constexpr uint32_t SoundInfoError = 2;  // the sound-information record raised an error
constexpr uint32_t BadMagic = 4;
constexpr uint32_t BadVersion = 6;
constexpr uint32_t BadData = 8;  // short stream, wrong record version, untrusted size, ...
constexpr uint32_t CannotOpen = 9;
constexpr uint32_t UnknownType = 11;
constexpr uint32_t NotLoaded = 12;
constexpr uint32_t UnpackedSize = 13;
constexpr uint32_t NoDeferredRecord = 14;
}  // namespace Result

inline bool succeeded(uint32_t result) { return result < 2; }

// --- Shared records ----------------------------------------------------------

using VersionRecord = LibraryVersion;

// The first `parts` parts (1 to 4) in decimal joined by ".".
std::string versionText(const VersionRecord& version, int parts = 4);
// Up to four dotted unsigned parts; missing or unreadable parts are 0.
VersionRecord parseVersionText(std::string_view text);
// The identity's version as a version record.
VersionRecord identityVersion(const SoundLibraryIdentity& identity);
// The order of versions: major, minor, patch; on a tie the build counts only
// when both flags are equal.
bool versionLower(const VersionRecord& a, const VersionRecord& b);

// Product codes 0 to 4095 are three lower-case hexadecimal digits, 4096 to
// 50735 the three base-36 digits (0-9, A-Z) of code - 4080.
constexpr uint32_t kMaxProductCode = 50735;
std::string productCodeText(uint32_t code);
// The code of a text in either form; false for any other text.
bool parseProductCode(std::string_view text, uint32_t& code);

// A reference to a file of another repository.
struct FileReference {
  uint32_t kind = 0;
  std::string firstName;
  std::string secondName;

  uint32_t productCode() const { return productCode_; }
  // A code above kMaxProductCode becomes 0.
  void setProductCode(uint32_t code);
  // The text written for the product code: the stored text when the file
  // held one that is not in this library's form, else the formatted code.
  std::string productCodeText() const;
  void setProductCodeText(const std::string& text);

  bool operator==(const FileReference& other) const;

 private:
  uint32_t productCode_ = 0;
  std::string keptText_;
  bool hasKeptText_ = false;
};

// The stored form of a sound's information record.
struct SoundInfo {
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  std::string soundName;
  std::string author;
  std::string vendor;
  std::string comment;
  std::string icon;
  uint32_t inputs = 0xFFFFFFFFu;  // all bits set: unset
  uint32_t outputs = 0xFFFFFFFFu;
  uint32_t tempo = 0;  // tenths
  uint32_t cpuUsage = 0;
  uint32_t memoryUsage = 0;
  uint32_t loadTime = 0;
  int32_t deviceType = 0;
  std::vector<std::string> bankPath;
  std::set<std::string> tags;
  std::map<std::string, std::string> userSet;
  std::map<std::string, std::string> properties;

  // Adds a non-empty tag to the tags, then sets its user-set value, or
  // removes it for an empty value. True when the tags or values changed.
  bool setUserSetAttribute(const std::string& tag, const std::string& value);

  bool operator==(const SoundInfo& other) const;
};

// One controller assignment and the groups that hold them.
struct ControllerAssignment {
  std::string name;
  float min = 0.0f;
  float max = 1.0f;
  uint32_t clientIndex = 0;
  uint32_t hostIndex = 0;
  bool operator==(const ControllerAssignment& o) const {
    return name == o.name && min == o.min && max == o.max && clientIndex == o.clientIndex && hostIndex == o.hostIndex;
  }
};
struct ControllerAssignmentGroup {
  std::string name;
  std::vector<ControllerAssignment> assignments;
  bool operator==(const ControllerAssignmentGroup& o) const { return name == o.name && assignments == o.assignments; }
};
using ControllerAssignmentList = std::vector<ControllerAssignmentGroup>;

// One entry of an automation parameter list: two texts and three values the
// library keeps without interpreting them.
struct AutomationParameterEntry {
  std::string firstName;
  std::string secondName;
  float values[3] = {0.0f, 0.0f, 0.0f};
  bool operator==(const AutomationParameterEntry& o) const {
    return firstName == o.firstName && secondName == o.secondName && values[0] == o.values[0] &&
           values[1] == o.values[1] && values[2] == o.values[2];
  }
};

// --- Contexts ----------------------------------------------------------------

// Told of item and children boundaries while a tree is read or written. The
// first observer of a context may also take over chunk data.
class ItemObserver {
 public:
  virtual ~ItemObserver();
  virtual void itemBegin(Item& item);
  virtual void childrenBegin(Item& item);
  virtual void childrenEnd(Item& item);
  virtual void itemEnd(Item& item);
  virtual bool takesChunkData();
  // Reading: consumes the chunk's `length` bytes from the stream. Writing:
  // writes the chunk's bytes (length is 0). False fails the chunk.
  virtual bool transferChunkData(VL::GP::Stream& stream, uint64_t length);
};

// The header of an item record.
struct ItemHeader {
  uint64_t size = 0;
  uint32_t words[3] = {0, 0, 0};  // 1, magic, 1; the 0 after them is not kept
  VL::GP::Uuid uuid{};
};

// A class frame's header: size, domain, type number, frame version.
struct FrameHeader {
  uint64_t size = 0;
  uint32_t domain = 0;
  uint32_t type = 0;
  uint32_t version = 0;
  bool operator==(const FrameHeader& o) const {
    return size == o.size && domain == o.domain && type == o.type && version == o.version;
  }
};

// Where the skipped class frames of a deferred item are.
struct DeferredRecord {
  int64_t position = 0;     // the outermost frame's first byte
  uint64_t frameBytes = 0;  // its size less its 20 header bytes
  ItemHeader header;
  int32_t depth = 0;
  int64_t recordEnd = -1;
};
using DeferredTable = std::map<const Item*, DeferredRecord>;

// The state of one read.
class ReadContext {
 public:
  ReadContext();

  // 0: read every item now; 1: defer the listed kinds; 2: read only the
  // listed kinds now. Any other value reads everything.
  uint32_t filterMode = 0;
  std::set<std::pair<uint32_t, uint32_t>> listedKinds;  // (type number, domain)
  // Compared unsigned: -1 is no limit.
  int32_t maximumDepth = -1;
  int32_t currentDepth = 0;
  ItemHeader currentHeader;
  ItemObserver* firstObserver = nullptr;
  ItemObserver* secondObserver = nullptr;
  // Shared with the caller when the caller supplies it; null records nothing.
  std::shared_ptr<DeferredTable> deferredTable;

  bool shouldLoad(const Item& item) const;

  // Bounds of the record being read: the absolute position of its end (-1:
  // the stream's end), and the bytes that packed subtrees may still expand
  // to during this read. The outermost record sets the budget to 256 times
  // its size (FastLZ's highest ratio), at most kMaxExpansion.
  static constexpr uint64_t kMaxExpansion = uint64_t(256) << 20;
  static constexpr uint64_t kBudgetFromRecord = ~uint64_t(0);
  int64_t recordEnd = -1;
  uint64_t expansionBudget = kBudgetFromRecord;
};

// The state of one write.
class WriteContext {
 public:
  int32_t depth = 0;
  ItemObserver* firstObserver = nullptr;
  ItemObserver* secondObserver = nullptr;
};

// --- Reading and writing -------------------------------------------------------

// Reads one item record into an existing item: header, class frames (or a
// deferral), then its children (or a skip at the depth limit).
uint32_t readItem(Item& item, VL::GP::Stream& stream, ReadContext& context);
// Reads a children block, replacing the item's children.
uint32_t readChildren(Item& item, VL::GP::Stream& stream, ReadContext& context);
// The header; false (and the magic left as read) when the magic is wrong or
// the stream is short.
bool readItemHeader(VL::GP::Stream& stream, ItemHeader& header);
// The class frame headers of the record at the stream's position, outermost
// first, up to and including the `Item` level's; the position is kept.
std::vector<FrameHeader> scanFrameChain(VL::GP::Stream& stream);

// Writes one item record; 12 for an item whose content is not loaded.
uint32_t writeItem(Item& item, VL::GP::Stream& stream, WriteContext& context);
// Writes the item's children block.
uint32_t writeChildBlock(Item& item, VL::GP::Stream& stream, WriteContext& context);

// Field encodings shared by the levels.
void writeItemUuid(const VL::GP::Uuid& uuid, VL::GP::Stream& stream);
VL::GP::Uuid readItemUuid(VL::GP::Stream& stream);
// u32 1 and the four-part version text; false when the stream failed.
bool writeVersionRecord(VL::GP::Stream& stream, const VersionRecord& version);
// False when the first word is not 1 or the stream is short.
bool readVersionRecord(VL::GP::Stream& stream, VersionRecord& version);
// 8 when the product code cannot be written (the stream is not writable).
uint32_t writeFileReference(VL::GP::Stream& stream, const FileReference& reference);
uint32_t readFileReference(VL::GP::Stream& stream, FileReference& reference, int64_t end);
void writeSoundInfo(VL::GP::Stream& stream, const SoundInfo& info);
// 6 for another record version, 8 for a short or oversized record, 2 for an
// error raised while reading.
uint32_t readSoundInfo(VL::GP::Stream& stream, SoundInfo& info, int64_t end);
bool writeControllerAssignmentList(const ControllerAssignmentList& list, VL::GP::Stream& stream);
uint32_t readControllerAssignmentList(VL::GP::Stream& stream, ControllerAssignmentList& list, int64_t end);

// Fills a u64 placeholder at `position` with the bytes from there to the
// stream's position (less the 8 placeholder bytes when not inclusive).
void patchSize(VL::GP::Stream& stream, int64_t position, bool inclusive);

}  // namespace VL::SOUND
