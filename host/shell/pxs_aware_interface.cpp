#include "host/shell/pxs_aware_interface.h"

#include <new>

namespace VL::AB {

using namespace PXS;

namespace {

void writeInt32(void* data, int32_t value) { std::memcpy(data, &value, sizeof value); }

int32_t readInt32(const void* data) {
  int32_t value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

bool PXSProperties::resetStream() {
  m_propertyStream.release();
  return m_propertyStream.allocate(VL::GP::StorageMode::ReadWrite, kStreamBlock, kStreamBlock);
}

bool PXSProperties::pxsPropertySize(IInstrument* instrument, int32_t id, uint64_t& size, bool& writable, bool& known) {
  known = true;
  writable = false;
  switch (id) {
    case kVersion:
    case kEditorValueMask:
    case kFormatCode:
      size = 4;
      return true;
    case kEditorViewValue:
      size = 4;
      writable = true;
      return true;
    case kPresetData: {
      uint64_t dataSize = 0;
      if (instrument == nullptr || !instrument->presetDataSize(dataSize)) return false;
      size = sizeof(DataRecord);
      writable = true;
      return true;
    }
    case kOpenFile:
    case kMetadata:
    case kMetadataList:
    case kMetadataList2:
      // Known, but without a size to query.
      return false;
    default:
      known = false;
      return false;
  }
}

bool PXSProperties::pxsGetProperty(IInstrument* instrument, int32_t id, void* data, bool& known) {
  known = true;
  switch (id) {
    case kVersion:
      if (data == nullptr) return false;
      writeInt32(data, int32_t(kPropertySetVersion));
      return true;
    case kEditorValueMask:
      if (data == nullptr) return false;
      writeInt32(data, int32_t(m_editorValueMask));
      return true;
    case kFormatCode:
      if (data == nullptr) return false;
      writeInt32(data, kFormatCodeValue);
      return true;
    case kEditorViewValue: {
      int32_t value = 0;
      if (data == nullptr || !editorViewValue(value)) return false;
      writeInt32(data, value);
      return true;
    }
    case kMetadata: {
      if (data == nullptr || instrument == nullptr || !resetStream()) return false;
      const int32_t answer = instrument->writePresetMetadata(m_propertyStream);
      VL::GP::IStorage* storage = m_propertyStream.storage();
      MetadataRecord record{m_propertyStream.data(), storage != nullptr ? storage->tell32() : -1, answer};
      std::memcpy(data, &record, sizeof record);
      return true;
    }
    case kPresetData: {
      if (data == nullptr || instrument == nullptr || !resetStream()) return false;
      if (!instrument->writePresetData(m_propertyStream) || !m_propertyStream.good()) return false;
      VL::GP::IStorage* storage = m_propertyStream.storage();
      DataRecord record{m_propertyStream.data(), storage != nullptr ? storage->tell32() : -1};
      std::memcpy(data, &record, sizeof record);
      return true;
    }
    case kOpenFile:
    case kMetadataList:
    case kMetadataList2:
      return false;
    default:
      known = false;
      return false;
  }
}

bool PXSProperties::pxsSetProperty(IInstrument* instrument, int32_t id, void* data, int32_t size, bool& known) {
  known = true;
  switch (id) {
    case kVersion:
    case kEditorValueMask:
    case kFormatCode:
    case kMetadata:
      return false;
    case kEditorViewValue: {
      if (data == nullptr || size != 4) return false;
      const int32_t value = readInt32(data);
      if ((uint32_t(value) & ~m_editorValueMask) != 0) return false;
      return setEditorViewValue(value);
    }
    case kOpenFile: {
      if (data == nullptr || instrument == nullptr) return false;
      OpenFileRecord record;
      std::memcpy(&record, data, sizeof record);
      if (record.data == nullptr && record.size != 0) return false;
      // The host's bytes are read in place.
      VL::GP::MemoryStream stream;
      if (record.data != nullptr && !stream.attach(VL::GP::StorageMode::Read, record.data, record.size)) return false;
      record.answer = instrument->openFile(stream, record.data, record.size);
      std::memcpy(data, &record, sizeof record);
      return true;
    }
    case kMetadataList:
    case kMetadataList2: {
      if (instrument == nullptr || size < 0 || uint64_t(size) > kMaxMetadataListBytes) return false;
      if (data == nullptr && size != 0) return false;
      const uint8_t* bytes = static_cast<const uint8_t*>(data);
      std::vector<uint8_t> copy(bytes, bytes + size);
      return id == kMetadataList ? instrument->setMetadataList(copy) : instrument->setMetadataList2(copy);
    }
    case kPresetData: {
      // The value is the 16-byte record the size query announced.
      if (data == nullptr || instrument == nullptr || size != int32_t(sizeof(DataRecord))) return false;
      DataRecord record;
      std::memcpy(&record, data, sizeof record);
      if (record.size < 0 || (record.data == nullptr && record.size != 0)) return false;
      VL::GP::MemoryStream stream;
      if (record.data != nullptr && !stream.attach(VL::GP::StorageMode::Read, record.data, uint64_t(record.size)))
        return false;
      return instrument->readPresetData(stream);
    }
    default:
      known = false;
      return false;
  }
}

}  // namespace VL::AB
