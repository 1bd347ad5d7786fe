#pragma once

// The machine's volumes, kept current through the device notifications, and
// the reader of the older stored form of a file location.
//
// A volume is a mounted file system of the mount table
// (/proc/self/mountinfo below the system root folder, see system_info.h),
// named by its mount point ("/", "/media/me/STICK"). Kernel and memory file
// systems (proc, sysfs, tmpfs, cgroup, squashfs images, ...) and mounts of
// single files are left out; a device mounted at several places is listed
// once. Kinds: network file systems (nfs, cifs, sshfs, ...) 16; optical
// (iso9660, udf, or an sr device) 2; floppy devices 4; other devices that the
// kernel marks removable 8; everything else 1. Optical and removable volumes
// whose device reports no medium (size 0) are left out. Volumes are listed in
// the order of their names.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace VL::GP {

class Stream;

enum VolumeKind : std::int32_t {
  kVolumeUnknown = 0,
  kVolumeFixed = 1,
  kVolumeOptical = 2,
  kVolumeFloppy = 4,
  kVolumeRemovable = 8,
  kVolumeNetwork = 16,
  kVolumeNoSpace = 32,  // reported as without free space; never produced
};

struct Volume {
  std::string name;  // the mount point
  std::int32_t kind = kVolumeUnknown;

  // Free bytes of the file system / 1024; 0 for optical, network and
  // no-space kinds (without asking) and when the query fails.
  std::uint64_t freeKiB() const;
  // Total bytes / 1024, for every kind; 0 when the query fails.
  std::uint64_t totalKiB() const;
};

// Told about arrivals and removals of volumes.
class VolumeChangeListener {
 public:
  virtual ~VolumeChangeListener() = default;
  virtual void volumeChanged(bool removed, const Volume& volume) = 0;
};

// The process-wide list of volumes.
class VolumeInfo {
 public:
  static unsigned volumeCount();
  // Copies record `index`; false when the index is out of range.
  static bool volumeAt(unsigned index, Volume& out);
  // Rebuilds the list; true when it is not empty.
  static bool rescan();

  // An arrival (removed false) or removal (removed true) of the volume
  // mounted at `name`; only while initialised. An arrival rescans first; a
  // removal drops the record. Then every listener whose name is empty or
  // equal and whose kind mask is 0 or shares a bit with the volume's kind is
  // told, from the last added to the first (a volume not in the list has
  // kind 0).
  static void onVolumeChange(bool removed, const std::string& name);

  // Listeners are not owned; remove one before it is destroyed. A listener
  // may add or remove listeners from inside its call.
  static void addListener(const std::string& name, std::int32_t kindMask, VolumeChangeListener* listener);
  static void removeListener(VolumeChangeListener* listener);

 private:
  // The caller holds the volume mutex.
  static bool rescanInternal();
};

// Sets the list up and registers it with the device notifications when they
// run; returns true.
bool initVolumeInfo();
// Unregisters, forgets the volumes and the listeners; nothing when not
// initialised.
void shutdownVolumeInfo();
bool volumeInfoInitialised();

// A file location read from the older stored form.
struct FileLocation {
  std::filesystem::path path;  // empty when nothing usable was stored
  std::string tag;             // of a URL, the part from a "<" on
};

// Reads a stored file location (version 0 to 2: path style, location kind
// and the strings volume, folder, file name, extension; version 3 and later:
// a file URL of at most 4095 bytes ending in a zero byte). Locations written
// on other systems are mapped onto this one: the volume becomes the root
// folder "/", the folder's separators ("\" on Windows, ":" on classic Mac OS,
// "/" on POSIX) become "/", and a drive letter of a file URL is dropped.
// Never fails: bad input gives an empty path.
FileLocation readLegacyFileLocation(Stream& stream);

namespace DETAIL {

struct MountEntry {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::string root;        // the mounted folder of the file system
  std::string mountPoint;  // escapes decoded
  std::string fsType;
  std::string source;
};

// The entries of a mountinfo text; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);
// The volumes of the mount table below the system root folder, filtered,
// with kinds and medium check, sorted by name.
std::vector<Volume> scanVolumes();
// The path of a "file:" URL on this system; empty when the text is not a
// local file URL or does not decode.
std::filesystem::path fileUrlToPath(std::string_view url);

}  // namespace DETAIL

}  // namespace VL::GP
