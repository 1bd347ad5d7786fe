// Writes the M1 rack's chunk: a new instrument of the plug-in's own library,
// the "VE Dor" amplifier appended to its rack (with the cabinet it asks for
// behind it, and the "Rurudoz Azaruzu Rur" cabinet appended when nothing
// placed one), the chunk the host would store written to a file.
//
//   m1-rack-chunk --out <file> [--rate <Hz>]
//
// The file is written beside its target and renamed over it, so a failed
// run leaves no partial chunk. Exit status 0 on success, 1 on a failure
// (with the reason on standard error), 2 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "media/audio_format_registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace {

constexpr uint32_t kAmplifierType = 38000;  // "VE Dor"
constexpr uint32_t kCabinetType = 156000;   // "Rurudoz Azaruzu Rur"

int usage() {
  std::fprintf(stderr, "usage: m1-rack-chunk --out <file> [--rate <Hz>]\n");
  return 2;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outPath;
  double rate = 44100.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outPath = argv[++i];
    } else if (arg == "--rate" && i + 1 < argc) {
      char* end = nullptr;
      rate = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(rate >= 8000.0 && rate <= 384000.0)) return usage();
    } else {
      return usage();
    }
  }
  if (outPath.empty()) return usage();

  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  // The cabinet reads its impulse responses through the registered codecs,
  // as it does in the plug-in.
  VL::MEDIA::registerImpulseResponseCodecs();
  auto host = std::make_unique<VL::AB::InterfaceBase>(4, 2);
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(host.get());
  host->setInstrument(instrument);
  instrument->applySampleRatePolicy();
  if (!host->setSampleRate(rate)) {
    std::fprintf(stderr, "m1-rack-chunk: the instrument refused %g Hz\n", rate);
    return 1;
  }
  host->setMaxBlockSize(4096);
  if (!host->initialise()) {
    std::fprintf(stderr, "m1-rack-chunk: the instrument did not start\n");
    return 1;
  }

  VL::ORA::DB::Database* db = instrument->database();
  VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
  auto amplifier = db->componentsDatabase()->createComponent(kAmplifierType);
  if (!amplifier) {
    std::fprintf(stderr, "m1-rack-chunk: no component type %u\n", kAmplifierType);
    return 1;
  }
  VL::ORA::COMP::Component* added = amplifier.release();
  rack.appendComponent(added);
  // The cabinet behind the amplifier, unless the insertion placed it.
  VL::ORA::COMP::Component* behind = added->next;
  if (behind == nullptr || behind->typeId() != kCabinetType) {
    auto cabinet = db->componentsDatabase()->createComponent(kCabinetType);
    if (!cabinet) {
      std::fprintf(stderr, "m1-rack-chunk: no component type %u\n", kCabinetType);
      return 1;
    }
    rack.insertComponent(cabinet.release(), true, added, false, true, false, true);
  }
  rack.compile(true);

  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1 << 16);
  if (!instrument->getChunk(stream, false)) {
    std::fprintf(stderr, "m1-rack-chunk: the instrument wrote no chunk\n");
    return 1;
  }
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  if (!writeFile(outPath, bytes)) {
    std::fprintf(stderr, "m1-rack-chunk: cannot write %s\n", outPath.c_str());
    return 1;
  }
  std::printf("m1-rack-chunk: %zu bytes to %s\n", bytes.size(), outPath.c_str());
  host.reset();
  return 0;
}
