#pragma once

// The sound container library as the application module starts and stops
// it: the process-wide item factory that makes the items of rack and
// component preset containers, and the identity (application id and version)
// that new presets are stamped with. Also the library's own constants: its
// version, the null content id, the markers with which a sound's attributes
// and properties are flattened, and the category names its sound-information
// reader folds together.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VL::SOUND {

class Item;
struct FrameHeader;

// Makes the items of a sound container tree: every item a tree holds, its
// default children included, comes from the installed factory.
class ItemFactory {
 public:
  virtual ~ItemFactory();
  // A new item of that type, owned by the caller; null when the factory does
  // not know it. The base knows only the plain item (1, 'VLSD').
  virtual Item* createItem(uint32_t type, uint32_t domain);
  // A generic item over the stored frame headers of a type the factory does
  // not know (outermost level first); the base always wraps a plain item.
  virtual Item* createGenericItem(const std::vector<FrameHeader>& headers);
};

// The item factory of the preset repositories: the 22 item types of the
// container, and generic items over the first of them (by a fixed priority)
// that a foreign type's levels name.
class RepositoryFactory : public ItemFactory {
 public:
  ~RepositoryFactory() override;
  Item* createItem(uint32_t type, uint32_t domain) override;
  Item* createGenericItem(const std::vector<FrameHeader>& headers) override;
};

// The process-wide item factory (the program's one RepositoryFactory),
// constructed on its first use from any thread; every call answers the same
// object.
ItemFactory* soundItemFactory();

// The four-part version of a library or an item: major, minor, patch, build
// and whether the build number is meaningful.
struct LibraryVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  uint32_t build = 0;
  bool hasBuild = false;
};

// The identity of the application that writes items, as the start-up hands
// it to the library: application code, a 16-byte version block and one i32
// after it (the product passes 1: its version has a meaningful build
// number). Application-specific items copy all three when they are made, so
// items made before the start carry zeros.
struct SoundLibraryIdentity {
  struct VersionBlock {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t micro = 0;
    uint32_t fourth = 0;
  };
  int32_t applicationCode = 0;
  VersionBlock version;
  int32_t versionFlag = 0;
};
static_assert(sizeof(SoundLibraryIdentity::VersionBlock) == 16, "the version block is four u32 values");

// The application code the product stamps its presets with.
constexpr int32_t kProductApplicationCode = 1;

// Starts the library: stores the identity and installs the factory for item
// creation. False (and nothing changes) when it is already started; stop it
// first.
bool startSoundContainerLibrary(ItemFactory& factory, const SoundLibraryIdentity& identity);
// Clears the started flag and the identity; the factory stays installed.
void stopSoundContainerLibrary();

bool soundContainerLibraryStarted();
// The identity record as the start-up filled it, all zero before the start
// and after the stop. A copy taken under the library's lock, so a reader
// never sees a half-filled record.
SoundLibraryIdentity soundLibraryIdentity();
// The factory installed for item creation, or null before the first start.
ItemFactory* currentItemFactory();

// --- The library's own constants ---------------------------------------------

// The library's version as one number: major * 10,000,000 + minor * 100,000
// + patch.
constexpr int32_t kSoundLibraryVersionNumber = 10700014;

constexpr LibraryVersion libraryVersionFromNumber(int32_t number) {
  LibraryVersion version;
  version.major = static_cast<uint32_t>(number / 10000000);
  version.minor = static_cast<uint32_t>((number % 10000000) / 100000);
  version.patch = static_cast<uint32_t>(number % 100000);
  return version;
}

// 1.7.14 (build 0, no build flag): recorded by the writers of repository
// roots and sound-information items.
constexpr LibraryVersion soundLibraryVersion = libraryVersionFromNumber(kSoundLibraryVersionNumber);

// The version as a repository root stores it: (major << 20) | (minor << 12)
// | patch; 0x10700E for 1.7.14.
constexpr uint32_t packedLibraryVersion(const LibraryVersion& version) {
  return (version.major << 20) | (version.minor << 12) | version.patch;
}

// The content id that new external-file references and repository roots
// start with.
constexpr uint32_t kNullContentId = 0;

// Markers of a sound's flattened attributes and properties. A name put
// behind a marker has every backslash doubled first.
constexpr const char* pathMarker = "\\:";   // each level of a category path
constexpr const char* listMarker = "\\.";   // a name of the second name list
constexpr const char* valueMarker = "\\@";  // the key of a technical property
constexpr const char* emptyMarker = "";     // the keys of the first property list
std::string escapeMarkedName(const std::string& name);

// What the flattening asks of the vocabulary of the sound's kind.
class SoundKindVocabulary {
 public:
  virtual ~SoundKindVocabulary() = default;
  virtual bool knowsCategory(const std::string& level1) const = 0;
  virtual bool knowsSubCategory(const std::string& level1, const std::string& level2) const = 0;
  virtual bool knowsName(const std::string& name) const = 0;
};

// The flattened attribute set. Each category path (one to three levels)
// adds one entry per level: a known level-1 name as it is, any other as
// "\:" and the escaped name; a level-2 name as it is when it and its
// level-1 name are known, else the marked level-1 and level-2 names in a row;
// a level-3 name always as the marked level-1, level-2 and level-3 names.
// A name of the second list goes in as it is when known, else as "\." and
// the escaped name. Levels beyond the third are ignored.
std::set<std::string> flattenSoundAttributes(const std::vector<std::vector<std::string>>& categoryPaths,
                                             const std::vector<std::string>& secondNames,
                                             const SoundKindVocabulary& vocabulary);

// A sound's technical properties as the flattened property map writes them.
struct SoundTechnicalProperties {
  uint32_t deviceTypeFlags = 0;  // upper-case hexadecimal
  int32_t soundType = 0;         // decimal
  uint32_t tempo = 0;            // upper-case hexadecimal
  // Kept as the texts the sound carries.
  std::string color;
  std::string visib;
  std::string verl;
  std::string verm;
};

// The flattened property map: the first list's entries under their escaped
// names (behind the empty marker), the second list's under their names as
// they are, then the technical properties under "\@" and "devicetypeflags",
// "soundtype", "tempo", "color", "visib", "verl" and "verm". Of equal keys
// the first inserted, in that order, stays.
std::map<std::string, std::string> flattenSoundProperties(const std::map<std::string, std::string>& firstList,
                                                          const std::map<std::string, std::string>& secondList,
                                                          const SoundTechnicalProperties& technical);

// Category names the sound-information reader folds together.
constexpr const char* instrumentDeviceType = "Instrument";  // any other device type marks an effect
constexpr const char* synthCategory = "Synth";
constexpr const char* leadCategory = "Lead";
constexpr const char* padCategory = "Pad";
constexpr const char* synthLeadCategory = "Synth Lead";
constexpr const char* synthPadCategory = "Synth Pad";
constexpr const char* synthMiscCategory = "Synth Misc";

// For an instrument's categories that hold "Synth": "Synth" goes, and then
// "Lead" becomes "Synth Lead", else "Pad" becomes "Synth Pad", else "Synth
// Misc" is added. Categories without "Synth" are left as they are. True when
// anything changed.
bool foldSynthCategories(std::set<std::string>& categories);

}  // namespace VL::SOUND
