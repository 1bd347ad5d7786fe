#pragma once

// The product's file types and filter groups, registered by the application
// module inside its file-type registration window at start-up and removed
// with everything else of that window at shut-down. The handles are kept
// here for the code that filters by them (file dialogs, drop targets, folder
// scans); they are null before registration and after removal.

namespace VL::GP {
class FileType;
class FileFilterGroup;
}  // namespace VL::GP

namespace VL::ORA::APP {

struct ProductFileTypes {
  VL::GP::FileType* eventLayerScheme = nullptr;              // "shm"
  VL::GP::FileType* mp3 = nullptr;                           // "mp3"
  VL::GP::FileType* oggVorbis = nullptr;                     // "ogg"
  VL::GP::FileType* loopMachine = nullptr;                   // "ls"
  VL::GP::FileType* backup = nullptr;                        // "aqz"
  VL::GP::FileType* localPresetsDatabase = nullptr;          // "lpd"
  VL::GP::FileType* componentPreset = nullptr;               // "vaqc"
  VL::GP::FileType* fixedComponents = nullptr;               // "fcf"
  VL::GP::FileType* presetBank = nullptr;                    // "bnk"
  VL::GP::FileType* presetBanksOrder = nullptr;              // "pm"
  VL::GP::FileType* lastEditBuffer = nullptr;                // "tle"
  VL::GP::FileType* componentInfo = nullptr;                 // "cid"
  VL::GP::FileType* installationTimeStamp = nullptr;         // "imp"
  VL::GP::FileType* rawData = nullptr;                       // "raw"
  VL::GP::FileType* tempData = nullptr;                      // "tmp"
  VL::GP::FileType* impulseResponse = nullptr;               // "aqir"
  VL::GP::FileType* spaceDesignerImpulseResponse = nullptr;  // "sdir"
  VL::GP::FileType* rackPreset = nullptr;                    // "vaqr"
  VL::GP::FileType* legacyPreset = nullptr;                  // "pmsd" (the preset manager's)

  VL::GP::FileFilterGroup* rackPresets = nullptr;
  VL::GP::FileFilterGroup* componentPresets = nullptr;
  VL::GP::FileFilterGroup* audioFiles = nullptr;
  VL::GP::FileFilterGroup* impulseResponses = nullptr;
  VL::GP::FileFilterGroup* irLoaderImpulseResponses = nullptr;
  VL::GP::FileFilterGroup* banks = nullptr;
};

// Registers the product's types, then its groups, in their fixed order.
// Call with the module's registration window open. False when any
// registration was refused (the others stay registered).
bool registerProductFileTypes();
// Forgets the handles (their registrations were removed).
void forgetProductFileTypes();
// The handles of the last registration.
const ProductFileTypes& productFileTypes();

// The accessors the instrument and the loaders use.
VL::GP::FileFilterGroup* audioFileGroup();
VL::GP::FileFilterGroup* componentPresetGroup();
VL::GP::FileFilterGroup* impulseResponseGroup();
VL::GP::FileFilterGroup* irLoaderImpulseResponseGroup();
VL::GP::FileFilterGroup* rackPresetGroup();
VL::GP::FileType* loopMachineFileType();
VL::GP::FileType* mp3FileType();
VL::GP::FileType* rackPresetFileType();

}  // namespace VL::ORA::APP
