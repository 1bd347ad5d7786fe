#include "host/shell/app/product_file_types.h"

#include <cstdint>
#include <initializer_list>

#include "host/shell/vst/vst2_abi.h"
#include "platform/file_types.h"
#include "presets/manager/preset_manager_start.h"

namespace VL::ORA::APP {

namespace {

using VL::GP::FileFilterGroup;
using VL::GP::FileType;

ProductFileTypes g_types;

uint32_t code(const char (&c)[5]) { return static_cast<uint32_t>(VL::VST2::fourCharCode(c[0], c[1], c[2], c[3])); }

FileType* add(const char* name, const char* plural, const char* extension, uint32_t typeCode, bool& ok) {
  FileType* type = VL::GP::registerFileType(name, plural, extension, typeCode);
  if (!type) ok = false;
  return type;
}

FileFilterGroup* group(const char* name, const char* plural, std::initializer_list<FileType*> members, bool& ok) {
  FileFilterGroup* g = VL::GP::createFileFilterGroup(name, plural);
  if (!g) {
    ok = false;
    return nullptr;
  }
  for (FileType* member : members) {
    if (member)
      VL::GP::addFileTypeToGroup(member, g);
    else
      ok = false;
  }
  return g;
}

}  // namespace

bool registerProductFileTypes() {
  bool ok = true;
  ProductFileTypes t;
  t.eventLayerScheme = add("abstract event layer scheme", "abstract event layer scheme", "shm", code("Ashm"), ok);
  t.mp3 = add("MP3 Audio", "MP3 Audio", "mp3", code("aMP3"), ok);
  t.oggVorbis = add("OGG Vorbis", "OGG Vorbis", "ogg", code("aOGV"), ok);
  t.loopMachine = add("Loop Machine File", "Loop Machine File", "ls", code("aLsF"), ok);
  t.backup = add("Ampora 6 Backup", "Ampora 6 Backup", "aqz", code("aAQZ"), ok);
  t.localPresetsDatabase = add("Local presets database", "Local presets database", "lpd", code("aLPD"), ok);
  t.componentPreset = add("vaqc component preset", "vaqc component preset", "vaqc", code("VAQC"), ok);
  t.fixedComponents = add("Fixed components file", "Fixed components file", "fcf", code("aFcF"), ok);
  t.presetBank = add("Preset Bank File", "Preset Bank File", "bnk", code("aBnk"), ok);
  t.presetBanksOrder = add("Preset Banks Order File", "Preset Banks Order File", "pm", code("apmo"), ok);
  t.lastEditBuffer = add("Last Edit Buffer File", "Last Edit Buffer File", "tle", code("aTlE"), ok);
  t.componentInfo = add("Component Info Descriptions", "Component Info Descriptions", "cid", code("aCiD"), ok);
  t.installationTimeStamp = add("Installation Time Stamp", "Installation Time Stamp", "imp", code("atMp"), ok);
  t.rawData = add("Raw Data", "Raw Data", "raw", code("aRaw"), ok);
  t.tempData = add("Temp Data", "Temp Data", "tmp", code("aTmP"), ok);
  t.impulseResponse = add("Ampora IR File", "AQIR File", "aqir", code("aqir"), ok);
  t.spaceDesignerImpulseResponse = add("Space Designer IR File", "SDIR File", "sdir", code("sdir"), ok);
  t.rackPreset = add("vaqr rack preset", "vaqr rack preset", "vaqr", code("VAQR"), ok);
  // The legacy preset type is the preset manager's; it is registered at
  // this point of the sequence.
  t.legacyPreset = VL::PM::MGR::registerLegacySoundFileType();
  if (!t.legacyPreset) ok = false;

  FileType* wav = VL::GP::registeredFileType(VL::GP::kFileTypeWav);
  FileType* aiff = VL::GP::registeredFileType(VL::GP::kFileTypeAiff);
  t.rackPresets = group("Rack Presets", "Rack Presets", {t.rackPreset}, ok);
  t.componentPresets = group("Component Presets", "Component Presets", {t.localPresetsDatabase, t.componentPreset}, ok);
  t.audioFiles = group("Audio File", "Audio Files", {t.mp3, aiff, wav, t.oggVorbis}, ok);
  t.impulseResponses = group("Impulse Response", "Impulse Responses",
                             {aiff, wav, t.impulseResponse, t.spaceDesignerImpulseResponse}, ok);
  t.irLoaderImpulseResponses = group("IR Loader Impulse Response", "Impulse Responses", {aiff, wav}, ok);
  t.banks = group("Bank File", "Bank Files", {t.presetBank, t.presetBanksOrder}, ok);

  g_types = t;
  return ok;
}

void forgetProductFileTypes() {
  g_types = ProductFileTypes{};
  VL::PM::MGR::forgetLegacyPresetFileType();
}

const ProductFileTypes& productFileTypes() { return g_types; }

VL::GP::FileFilterGroup* audioFileGroup() { return g_types.audioFiles; }

VL::GP::FileFilterGroup* componentPresetGroup() { return g_types.componentPresets; }

VL::GP::FileFilterGroup* impulseResponseGroup() { return g_types.impulseResponses; }

VL::GP::FileFilterGroup* irLoaderImpulseResponseGroup() { return g_types.irLoaderImpulseResponses; }

VL::GP::FileFilterGroup* rackPresetGroup() { return g_types.rackPresets; }

VL::GP::FileType* loopMachineFileType() { return g_types.loopMachine; }

VL::GP::FileType* mp3FileType() { return g_types.mp3; }

VL::GP::FileType* rackPresetFileType() { return g_types.rackPreset; }

}  // namespace VL::ORA::APP
