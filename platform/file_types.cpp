#include "platform/file_types.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/text.h"

namespace VL::GP {

PathText::PathText(const char* path) : view_(path ? std::string_view(path) : std::string_view()) {}
PathText::PathText(std::string_view path) : view_(path) {}
PathText::PathText(const std::string& path) : view_(path) {}
PathText::PathText(const std::u16string& path) {
  assignUtf8FromWide(owned_, path.data(), static_cast<std::ptrdiff_t>(path.size()));
  view_ = owned_;
}
PathText::PathText(const std::filesystem::path& path) : owned_(path.string()), view_(owned_) {}

FileType::FileType(std::string name, std::string pluralName, FileFilterGroup* group)
    : name_(std::move(name)), pluralName_(std::move(pluralName)), group_(group) {}

FileFilterGroup::FileFilterGroup(std::string name, std::string pluralName)
    : name_(std::move(name)), pluralName_(std::move(pluralName)) {}

// The registry's access to the records' lists.
class FileTypeRegistryAccess {
 public:
  static std::vector<std::string>& extensions(FileType& t) { return t.extensions_; }
  static std::vector<std::uint32_t>& codes(FileType& t) { return t.typeCodes_; }
  static std::vector<FileType*>& members(FileFilterGroup& g) { return g.members_; }
};

namespace {

struct Registry {
  std::mutex mutex;
  std::atomic<bool> initialised{false};
  std::vector<std::unique_ptr<FileType>> types;
  std::vector<std::unique_ptr<FileFilterGroup>> groups;
  // The open registration window: the sizes when it was opened, -1 = none.
  std::atomic<std::int32_t> windowTypeCount{-1};
  std::atomic<std::int32_t> windowGroupCount{-1};
  std::atomic<std::int32_t> snapshotCounter{0};
  std::array<std::atomic<FileType*>, kWellKnownFileTypeCount> wellKnownTypes{};
  std::array<std::atomic<FileFilterGroup*>, kWellKnownFileGroupCount> wellKnownGroups{};
  FileTypeSnapshot platformSnapshot;
};

Registry& registry() {
  static Registry r;
  return r;
}

bool windowOpen() {
  Registry& r = registry();
  return r.windowTypeCount.load() >= 0 || r.windowGroupCount.load() >= 0;
}

bool registrationAllowed() { return registry().initialised.load() && windowOpen(); }

template <typename T>
bool contains(const std::vector<std::unique_ptr<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

bool typeMatchesExtension(const FileType* type, std::string_view extension) {
  if (!type || extension.empty()) return false;
  for (const std::string& e : type->extensions())
    if (equalIgnoringAsciiCase(e, extension)) return true;
  return false;
}

// Destroys the types from `typeCount` on and the groups from `groupCount` on
// (groups first) and drops removed types from the groups that stay.
void truncateLocked(Registry& r, std::size_t typeCount, std::size_t groupCount) {
  if (r.groups.size() > groupCount)
    r.groups.erase(r.groups.begin() + static_cast<std::ptrdiff_t>(groupCount), r.groups.end());
  if (r.types.size() > typeCount) {
    std::vector<const FileType*> removed;
    for (std::size_t i = typeCount; i < r.types.size(); ++i) removed.push_back(r.types[i].get());
    for (auto& g : r.groups) {
      auto& members = FileTypeRegistryAccess::members(*g);
      members.erase(
          std::remove_if(members.begin(), members.end(),
                         [&](FileType* t) { return std::find(removed.begin(), removed.end(), t) != removed.end(); }),
          members.end());
    }
    r.types.erase(r.types.begin() + static_cast<std::ptrdiff_t>(typeCount), r.types.end());
  }
}

struct WellKnownType {
  const char* name;
  const char* pluralName;
  std::vector<const char*> extensions;
  std::vector<std::uint32_t> codes;
};

const std::vector<WellKnownType>& wellKnownTypeTable() {
  static const std::vector<WellKnownType> table = {
      {"Unknown", "All Files", {"*"}, {0x3F3F3F3Fu}},
      {"Directory", "Directories", {"*"}, {0x3F3F3F3Fu}},
      {"Volume", "Volumes", {"*"}, {0x3F3F3F3Fu}},
      {"WAV File", "WAV Files", {"wav"}, {0x57415645u, 0x57415620u, 0x2E574156u}},
      {"AIFF File", "AIFF Files", {"aif", "aiff"}, {0x41494646u}},
      {"SD2 File", "SD2 Files", {"sd2"}, {0x53643266u}},
      {"MIDI File", "MIDI Files", {"mid"}, {0x4D696469u}},
      {"Executable File", "Executable Files", {"exe", "com"}, {0x4150504Cu}},
      {"Dynamic Link Library", "Dynamic Link Libraries", {"dll"}, {0x424E444Cu, 0x61506373u}},
      {"GIF File", "GIF Files", {"gif"}, {0x47494620u}},
      {"Bitmap File", "Bitmap Files", {"bmp"}, {0x424D5066u}},
      {"Picture File", "Picture Files", {"pic"}, {0x50494354u}},
      {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {0x4A504547u}},
      {"PNG File", "PNG Files", {"png"}, {0x504E4766u}},
      {"True Type Font", "True Type Fonts", {"ttf"}, {0x7466696Cu}},
      {"XML File", "XML Files", {"xml"}, {0x3F3F3F3Fu}},
  };
  return table;
}

}  // namespace

FileFilterGroup* FileType::filterGroup(const FileType* type) { return type ? type->group() : nullptr; }

const char* FileType::primaryExtension(const FileType* type) {
  if (!type) type = registeredFileType(kFileTypeUnknown);
  if (!type) return nullptr;
  return type->extensions().empty() ? "" : type->extensions().front().c_str();
}

bool FileType::matchesPath(const PathText& path, const FileType* type) {
  if (!type) return false;
  const std::string extension = fileExtensionOf(path);
  std::lock_guard<std::mutex> lock(registry().mutex);
  return typeMatchesExtension(type, extension);
}

bool FileFilterGroup::matchesPath(const PathText& path, const FileFilterGroup* group) {
  if (!group) return false;
  const std::string extension = fileExtensionOf(path);
  if (extension.empty()) return false;
  std::lock_guard<std::mutex> lock(registry().mutex);
  for (const FileType* member : group->members())
    if (typeMatchesExtension(member, extension)) return true;
  return false;
}

std::string fileExtensionOf(const PathText& path) {
  std::string_view p = path.utf8();
  const std::size_t slash = p.find_last_of('/');
  if (slash != std::string_view::npos) p = p.substr(slash + 1);
  if (p == "." || p == "..") return {};
  const std::size_t dot = p.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  return std::string(p.substr(dot + 1));
}

FileTypeSnapshot snapshotFileTypeRegistry() {
  Registry& r = registry();
  if (windowOpen()) return {};
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto typeCount = static_cast<std::int32_t>(r.types.size());
  const auto groupCount = static_cast<std::int32_t>(r.groups.size());
  r.windowTypeCount.store(typeCount);
  r.windowGroupCount.store(groupCount);
  const std::int32_t id = r.snapshotCounter.fetch_add(1);
  return {id, typeCount, groupCount};
}

void releaseFileTypeSnapshot(const FileTypeSnapshot& snapshot) {
  Registry& r = registry();
  if (snapshot.id < 0) return;
  if (r.windowTypeCount.load() != snapshot.typeCount || r.windowGroupCount.load() != snapshot.groupCount) return;
  if (r.snapshotCounter.load() != snapshot.id + 1) return;
  r.windowTypeCount.store(-1);
  r.windowGroupCount.store(-1);
}

void unregisterFileTypesSinceSnapshot(FileTypeSnapshot& snapshot) {
  Registry& r = registry();
  if (snapshot.id < 0 || windowOpen()) return;
  const std::int32_t counter = r.snapshotCounter.load();
  if (counter <= 0 || counter != snapshot.id + 1) return;
  if (snapshot.typeCount < 0 || snapshot.groupCount < 0) return;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    truncateLocked(r, static_cast<std::size_t>(snapshot.typeCount), static_cast<std::size_t>(snapshot.groupCount));
  }
  r.snapshotCounter.fetch_sub(1);
  snapshot = FileTypeSnapshot{};
}

FileFilterGroup* createFileFilterGroup(const std::string& name, const std::string& pluralName) {
  if (!registrationAllowed()) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.groups.push_back(std::make_unique<FileFilterGroup>(name, pluralName));
  return r.groups.back().get();
}

FileType* createFileType(const std::string& name, const std::string& pluralName, FileFilterGroup* group) {
  if (!registrationAllowed()) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.types.push_back(std::make_unique<FileType>(name, pluralName, group));
  return r.types.back().get();
}

void addFileTypeExtension(FileType* type, const std::string& extension) {
  const bool ascii =
      std::all_of(extension.begin(), extension.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!type || !ascii) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (contains(r.types, type)) FileTypeRegistryAccess::extensions(*type).push_back(extension);
}

void addFileTypeCode(FileType* type, std::uint32_t code) {
  if (!type) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (contains(r.types, type)) FileTypeRegistryAccess::codes(*type).push_back(code);
}

void addFileTypeToGroup(FileType* type, FileFilterGroup* group) {
  if (!group) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (contains(r.groups, group)) FileTypeRegistryAccess::members(*group).push_back(type);
}

FileType* registerFileType(const std::string& name, const std::string& pluralName, const std::string& extension,
                           std::uint32_t typeCode) {
  if (!registrationAllowed()) return nullptr;
  FileFilterGroup* group = createFileFilterGroup(name, pluralName);
  FileType* type = createFileType(name, pluralName, group);
  if (!type) return nullptr;
  addFileTypeExtension(type, extension);
  addFileTypeCode(type, typeCode);
  addFileTypeToGroup(type, group);
  return type;
}

bool initFileTypeRegistry() {
  Registry& r = registry();
  if (r.initialised.exchange(true)) return true;
  r.platformSnapshot = windowOpen() ? FileTypeSnapshot{} : snapshotFileTypeRegistry();

  const auto& table = wellKnownTypeTable();
  std::array<FileType*, kWellKnownFileTypeCount> types{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const WellKnownType& w = table[i];
    FileType* type = registerFileType(w.name, w.pluralName, w.extensions.front(), w.codes.front());
    for (std::size_t e = 1; e < w.extensions.size(); ++e) addFileTypeExtension(type, w.extensions[e]);
    for (std::size_t c = 1; c < w.codes.size(); ++c) addFileTypeCode(type, w.codes[c]);
    types[i] = type;
  }
  std::array<FileFilterGroup*, kWellKnownFileGroupCount> groups{};
  groups[kFileGroupAllFiles] = FileType::filterGroup(types[kFileTypeUnknown]);
  groups[kFileGroupAudioFiles] = createFileFilterGroup("Audio File", "Audio Files");
  addFileTypeToGroup(types[kFileTypeWav], groups[kFileGroupAudioFiles]);
  addFileTypeToGroup(types[kFileTypeAiff], groups[kFileGroupAudioFiles]);
  groups[kFileGroupSampleFiles] = createFileFilterGroup("Sample File", "Sample Files");
  groups[kFileGroupBitmapFiles] = createFileFilterGroup("Bitmap File", "Bitmap Files");
  groups[kFileGroupMidiSequences] = createFileFilterGroup("Midi Sequence", "Midi Sequences");
  addFileTypeToGroup(types[kFileTypeMidi], groups[kFileGroupMidiSequences]);

  for (std::size_t i = 0; i < types.size(); ++i) r.wellKnownTypes[i].store(types[i]);
  for (std::size_t i = 0; i < groups.size(); ++i) r.wellKnownGroups[i].store(groups[i]);
  releaseFileTypeSnapshot(r.platformSnapshot);
  return true;
}

void shutdownFileTypeRegistry() {
  Registry& r = registry();
  if (!r.initialised.load()) return;
  unregisterFileTypesSinceSnapshot(r.platformSnapshot);
  // The well-known entries are cleared rather than left dangling.
  for (auto& t : r.wellKnownTypes) t.store(nullptr);
  for (auto& g : r.wellKnownGroups) g.store(nullptr);
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.groups.clear();
    r.types.clear();
  }
  // A window left open by a module closes with the registry, so that the
  // next start opens its own. The snapshot counter keeps counting: an old
  // snapshot never matches a window of the next start.
  r.windowTypeCount.store(-1);
  r.windowGroupCount.store(-1);
  r.platformSnapshot = FileTypeSnapshot{};
  r.initialised.store(false);
}

bool isFileTypeRegistryInitialised() { return registry().initialised.load(); }

FileType* registeredFileType(int index) {
  if (index < 0 || index >= kWellKnownFileTypeCount) return nullptr;
  return registry().wellKnownTypes[static_cast<std::size_t>(index)].load();
}

FileFilterGroup* registeredFileGroup(int index) {
  if (index < 0 || index >= kWellKnownFileGroupCount) return nullptr;
  return registry().wellKnownGroups[static_cast<std::size_t>(index)].load();
}

std::size_t fileTypeCount() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  return registry().types.size();
}

FileFilterGroup* findFileFilterGroup(const std::string& name) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  for (const auto& group : registry().groups)
    if (group && group->name() == name) return group.get();
  return nullptr;
}

std::size_t fileFilterGroupCount() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  return registry().groups.size();
}

}  // namespace VL::GP
