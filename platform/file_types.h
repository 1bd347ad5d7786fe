#pragma once

// The process-wide registry of file types and file filter groups.
//
// A file type is a named kind of file with its extensions and four-character
// type codes; a filter group is a named set of types that a file dialog or a
// browser offers as one filter. The platform library registers sixteen
// well-known types and five well-known groups when it starts; modules add
// their own inside a registration window (a snapshot of the registry's sizes)
// and remove exactly those again later, in reverse order of the snapshots.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace VL::GP {

class FileFilterGroup;

// A path given as UTF-8 text, UTF-16 text or a filesystem path.
class PathText {
 public:
  PathText(const char* path);                   // NOLINT: implicit by design
  PathText(std::string_view path);              // NOLINT
  PathText(const std::string& path);            // NOLINT
  PathText(const std::u16string& path);         // NOLINT
  PathText(const std::filesystem::path& path);  // NOLINT
  std::string_view utf8() const { return view_; }

 private:
  std::string owned_;
  std::string_view view_;
};

class FileType {
 public:
  FileType(std::string name, std::string pluralName, FileFilterGroup* group);

  const std::string& name() const { return name_; }
  const std::string& pluralName() const { return pluralName_; }
  FileFilterGroup* group() const { return group_; }
  const std::vector<std::string>& extensions() const { return extensions_; }
  const std::vector<std::uint32_t>& typeCodes() const { return typeCodes_; }

  // The type's own filter group; null for a null type.
  static FileFilterGroup* filterGroup(const FileType* type);
  // The type's first extension; for a null type that of well-known type 0
  // ("*"); null when type 0 is not registered; "" when the type has none.
  static const char* primaryExtension(const FileType* type);
  // True when the path's extension is not empty and equals one of the
  // type's extensions, ignoring ASCII case.
  static bool matchesPath(const PathText& path, const FileType* type);
  bool matchesPath(const PathText& path) const { return matchesPath(path, this); }

 private:
  friend class FileTypeRegistryAccess;
  std::string name_;
  std::string pluralName_;
  FileFilterGroup* group_;
  std::vector<std::string> extensions_;
  std::vector<std::uint32_t> typeCodes_;
};

class FileFilterGroup {
 public:
  FileFilterGroup(std::string name, std::string pluralName);

  const std::string& name() const { return name_; }
  const std::string& pluralName() const { return pluralName_; }
  const std::vector<FileType*>& members() const { return members_; }

  // True when the path matches an extension of a member type.
  static bool matchesPath(const PathText& path, const FileFilterGroup* group);
  bool matchesPath(const PathText& path) const { return matchesPath(path, this); }

 private:
  friend class FileTypeRegistryAccess;
  std::string name_;
  std::string pluralName_;
  std::vector<FileType*> members_;
};

// A path predicate for one file type.
class FileTypeMatcher {
 public:
  explicit FileTypeMatcher(const FileType* type) : type_(type) {}
  bool operator()(const PathText& path) const { return FileType::matchesPath(path, type_); }

 private:
  const FileType* type_;
};

// A registration window handed to the module that opened it; all -1 when
// the call opened none.
struct FileTypeSnapshot {
  std::int32_t id = -1;
  std::int32_t typeCount = -1;
  std::int32_t groupCount = -1;
  bool opened() const { return id >= 0; }
};

// Indices of the well-known types.
enum WellKnownFileType : int {
  kFileTypeUnknown = 0,
  kFileTypeDirectory = 1,
  kFileTypeVolume = 2,
  kFileTypeWav = 3,
  kFileTypeAiff = 4,
  kFileTypeSd2 = 5,
  kFileTypeMidi = 6,
  kFileTypeExecutable = 7,
  kFileTypeDynamicLibrary = 8,
  kFileTypeGif = 9,
  kFileTypeBitmap = 10,
  kFileTypePicture = 11,
  kFileTypeJpeg = 12,
  kFileTypePng = 13,
  kFileTypeTrueTypeFont = 14,
  kFileTypeXml = 15,
  kWellKnownFileTypeCount = 16,
};

// Indices of the well-known groups.
enum WellKnownFileGroup : int {
  kFileGroupAllFiles = 0,
  kFileGroupAudioFiles = 1,
  kFileGroupSampleFiles = 2,
  kFileGroupBitmapFiles = 3,
  kFileGroupMidiSequences = 4,
  kWellKnownFileGroupCount = 5,
};

// Opens a registration window; {-1, -1, -1} when one is already open.
FileTypeSnapshot snapshotFileTypeRegistry();
// Closes the window that this snapshot opened; any other snapshot does
// nothing. What was registered stays.
void releaseFileTypeSnapshot(const FileTypeSnapshot& snapshot);
// Removes what was registered after the snapshot, when its window is closed
// and it is the latest snapshot; the snapshot becomes {-1, -1, -1}.
void unregisterFileTypesSinceSnapshot(FileTypeSnapshot& snapshot);

// Registers a type with its own group, one extension and one type code.
// Null when the registry is not initialised or no window is open.
FileType* registerFileType(const std::string& name, const std::string& pluralName, const std::string& extension,
                           std::uint32_t typeCode);
// A new empty group; null when not initialised or no window is open.
FileFilterGroup* createFileFilterGroup(const std::string& name, const std::string& pluralName);
// A new type without extensions or codes; null when not initialised or no
// window is open.
FileType* createFileType(const std::string& name, const std::string& pluralName, FileFilterGroup* group);
// Appends an extension (ASCII only; other texts are dropped silently).
void addFileTypeExtension(FileType* type, const std::string& extension);
// Appends a four-character type code.
void addFileTypeCode(FileType* type, std::uint32_t code);
// Appends a type to a group's members.
void addFileTypeToGroup(FileType* type, FileFilterGroup* group);

// Registers the well-known types and groups (once); returns true.
bool initFileTypeRegistry();
// Removes everything and clears the well-known entries.
void shutdownFileTypeRegistry();
bool isFileTypeRegistryInitialised();

// The well-known type (0 to 15) or group (0 to 4); null before start-up or
// for an index outside the tables.
FileType* registeredFileType(int index);
FileFilterGroup* registeredFileGroup(int index);
inline FileFilterGroup* predefinedFileGroup(int index) { return registeredFileGroup(index); }

// The registered group of this name (the first, when several have it);
// null when none.
FileFilterGroup* findFileFilterGroup(const std::string& name);

// Numbers of registered types and groups.
std::size_t fileTypeCount();
std::size_t fileFilterGroupCount();

// The extension of the path's last component without the dot (the text
// after its last dot; none for "." and ".."); empty when there is none.
std::string fileExtensionOf(const PathText& path);

}  // namespace VL::GP
