#include "host/shell/ampora_plugin.h"

#include <cstring>

#include "host/shell/app/product_identity.h"
#include "host/shell/app/usage_providers.h"

using VL::AB::PXS::kHostFlag;
using VL::AB::PXS::kProductName;

VL::AB::PlugInRecord AmporaPlugIn::makeRecord(VL::VST2::HostCallback hostCallback, int32_t uniqueId, int32_t inputCount,
                                              int32_t outputCount) {
  VL::AB::PlugInRecord record;
  record.hostCallback = hostCallback;
  record.uniqueId = uniqueId;
  record.programCount = VL::ORA::APP::kProgramCount;
  record.parameterCount = VL::ORA::APP::kParameterCount;
  record.inputCount = inputCount;
  record.outputCount = outputCount;
  return record;
}

AmporaPlugIn::AmporaPlugIn(const VL::AB::PlugInRecord& record) : Base(record) {
  using namespace VL::VST2;
  setFlag(effFlagsIsSynth, false);
  setFlag(effFlagsCanReplacing, true);
  setFlag(effFlagsProgramChunks, true);
  setFlag(effFlagsCanMono, true);
  // The editor layer answers the editor opcodes; the host learns of it
  // here.
  setFlag(effFlagsHasEditor, true);
  setEditorValueMask(kEditorValueMask);
}

AmporaPlugIn::AmporaPlugIn(VL::VST2::HostCallback hostCallback, int32_t uniqueId, int32_t programCount,
                           int32_t parameterCount, int32_t inputCount, int32_t outputCount)
    : AmporaPlugIn(
          VL::AB::PlugInRecord{hostCallback, uniqueId, programCount, parameterCount, inputCount, outputCount}) {}

AmporaPlugIn::~AmporaPlugIn() {
  // The instrument goes first, while every layer of the plug-in still
  // exists.
  shutdown();
  if (m_editorCounted) VL::ORA::APP::noteEditorClosed();
}

intptr_t AmporaPlugIn::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  const intptr_t result = Base::dispatcher(opcode, index, value, ptr, opt);
  if (opcode == VL::VST2::effEditOpen || opcode == VL::VST2::effEditClose) countEditor(opcode, result);
  return result;
}

void AmporaPlugIn::countEditor(int32_t opcode, intptr_t result) {
  if (opcode == VL::VST2::effEditOpen && result != 0 && !m_editorCounted) {
    m_editorCounted = true;
    VL::ORA::APP::noteEditorOpened();
  } else if (opcode == VL::VST2::effEditClose && m_editorCounted) {
    m_editorCounted = false;
    VL::ORA::APP::noteEditorClosed();
  }
}

void AmporaPlugIn::suspend() {
  if (VL::AB::IInstrument* i = instrument(); i != nullptr && !i->componentsAreSuspended()) i->suspendComponents();
  Base::suspend();
}

void AmporaPlugIn::resume() {
  if (VL::AB::IInstrument* i = instrument(); i != nullptr && i->componentsAreSuspended()) i->resumeComponents();
  Base::resume();
}

bool AmporaPlugIn::queryPropertySize(int32_t id, uint64_t& size, bool& writable) {
  if (id == kHostFlag) {
    size = 4;
    writable = true;
    return true;
  }
  if (id == kProductName) {
    size = std::strlen(VL::ORA::APP::kProductName) + 1;
    writable = false;
    return true;
  }
  return Base::queryPropertySize(id, size, writable);
}

bool AmporaPlugIn::getProperty(int32_t id, void* data) {
  if (id == kHostFlag) {
    if (data == nullptr) return false;
    const int32_t value = hostFlagProperty() ? 1 : 0;
    std::memcpy(data, &value, sizeof value);
    return true;
  }
  if (id == kProductName) {
    if (data == nullptr) return false;
    std::memcpy(data, VL::ORA::APP::kProductName, std::strlen(VL::ORA::APP::kProductName) + 1);
    return true;
  }
  return Base::getProperty(id, data);
}

bool AmporaPlugIn::setProperty(int32_t id, void* data, int32_t size) {
  if (id == kHostFlag) {
    if (data == nullptr) return false;
    int32_t value;
    std::memcpy(&value, data, sizeof value);
    m_hostFlagProperty.store(value != 0, std::memory_order_relaxed);
    return true;
  }
  if (id == kProductName) return false;
  return Base::setProperty(id, data, size);
}
