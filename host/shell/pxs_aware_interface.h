#pragma once

// The host interface with the preset-metadata properties that the maker's
// hosts exchange with the plug-in through vendor-specific calls: the
// property set's version, opening a file handed over by the host, the
// plug-in's metadata and preset data as bytes, the metadata lists, and the
// editor's view value with the mask of the bits a host may set.
//
// Property operations answer for the ids this layer knows and pass every
// other id to the base (InterfaceBase answers 0, 1 and 5). Data handed to
// the host lives in the property stream, an owned memory buffer that stays
// valid until the next property call that fills it. All of this runs on the
// host's user-interface thread, never on the audio thread.

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/shell/instrument.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"

namespace VL::AB {

namespace PXS {

// Property ids.
enum PropertyId : int32_t {
  kEmpty = 0,
  kHandshake = 1,
  kHostFlag = 2,
  kHostAnnounce = 3,
  kParameterText = 5,
  kVersion = 7,
  kOpenFile = 8,
  kMetadata = 9,
  kEditorValueMask = 12,
  kEditorViewValue = 13,
  kProductName = 14,
  kMetadataList = 34,
  kMetadataList2 = 35,
  kPresetData = 48,
  kFormatCode = 51,
};

// The property set's version code (property 7), first character in the most
// significant byte.
constexpr uint32_t kPropertySetVersion = (uint32_t('P') << 24) | (uint32_t('X') << 16) | (uint32_t('S') << 8) | '1';
// Answer of property 51.
constexpr int32_t kFormatCodeValue = 2;
// The property stream's buffer: initial size and growth step.
constexpr uint64_t kStreamBlock = 262144;
// Largest metadata list a host may hand over (properties 34 and 35).
constexpr uint64_t kMaxMetadataListBytes = 64ull << 20;

// Property 8: a file's bytes for the instrument to open; the instrument's
// answer comes back in `answer`.
struct OpenFileRecord {
  const void* data;
  uint64_t size;
  int32_t answer;
};

// Property 9: the metadata the instrument wrote (owned by the plug-in) and
// the instrument's answer.
struct MetadataRecord {
  const void* data;
  int64_t size;
  int32_t answer;
};

// Property 48: preset data, owned by the plug-in when read, by the host
// when written.
struct DataRecord {
  const void* data;
  int64_t size;
};

}  // namespace PXS

// The non-template half of the layer: the property stream, the mask and the
// property operations on an instrument.
class PXSProperties {
 public:
  PXSProperties() = default;
  virtual ~PXSProperties() = default;
  PXSProperties(const PXSProperties&) = delete;
  PXSProperties& operator=(const PXSProperties&) = delete;

  VL::GP::MemoryStream& propertyStream() { return m_propertyStream; }
  uint32_t editorValueMask() const { return m_editorValueMask; }
  void setEditorValueMask(uint32_t mask) { m_editorValueMask = mask; }

 protected:
  // Size queries, reads and writes of the ids of this layer. `known` is set
  // when the id belongs here (the answer is then final).
  bool pxsPropertySize(IInstrument* instrument, int32_t id, uint64_t& size, bool& writable, bool& known);
  bool pxsGetProperty(IInstrument* instrument, int32_t id, void* data, bool& known);
  bool pxsSetProperty(IInstrument* instrument, int32_t id, void* data, int32_t size, bool& known);

  // The editor's view value (property 13); the editor layer answers, the
  // default has no editor.
  virtual bool editorViewValue(int32_t& value) {
    (void)value;
    return false;
  }
  virtual bool setEditorViewValue(int32_t value) {
    (void)value;
    return false;
  }

 private:
  // Resets the property stream to a fresh owned buffer; false when it
  // cannot be had.
  bool resetStream();

  VL::GP::MemoryStream m_propertyStream;
  uint32_t m_editorValueMask = 0;
};

template <class Base>
class PXSAwareInterface : public Base, public PXSProperties {
 public:
  PXSAwareInterface(uint32_t inputs, uint32_t outputs) : Base(inputs, outputs) {}

  bool queryPropertySize(int32_t id, uint64_t& size, bool& writable) override {
    bool known = false;
    const bool ok = pxsPropertySize(Base::instrument(), id, size, writable, known);
    return known ? ok : Base::queryPropertySize(id, size, writable);
  }
  bool getProperty(int32_t id, void* data) override {
    bool known = false;
    const bool ok = pxsGetProperty(Base::instrument(), id, data, known);
    return known ? ok : Base::getProperty(id, data);
  }
  bool setProperty(int32_t id, void* data, int32_t size) override {
    bool known = false;
    const bool ok = pxsSetProperty(Base::instrument(), id, data, size, known);
    return known ? ok : Base::setProperty(id, data, size);
  }
};

}  // namespace VL::AB
