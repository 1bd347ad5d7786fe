#pragma once

// The product's VST 2.4 plug-in: the object behind the descriptor handed to
// the host. The application makes one per instance (with its instrument)
// and the dispatcher deletes it on effClose.
//
// Layers, from the host inwards: this class (the descriptor's flags, the
// rack's suspend and resume, the properties 2 and 14), the editor layer
// (VL::AB::InterfaceVST, made from the same record, answering the editor
// opcodes), the VST bridge VL::AB::InterfaceVSTHeadless, and the host
// interface with the preset-metadata properties behind it.

#include <atomic>
#include <cstdint>

#include "host/shell/vst/interface_vst.h"

class AmporaPlugIn : public VL::AB::InterfaceVST {
 public:
  using Base = VL::AB::InterfaceVST;
  // The editor value bits a host may set (property 13).
  static constexpr uint32_t kEditorValueMask = 2;

  // The product's record: 128 programs and 512 parameters whatever the
  // caller asks, the rest as given.
  static VL::AB::PlugInRecord makeRecord(VL::VST2::HostCallback hostCallback, int32_t uniqueId, int32_t inputCount,
                                         int32_t outputCount);

  explicit AmporaPlugIn(const VL::AB::PlugInRecord& record);
  AmporaPlugIn(VL::VST2::HostCallback hostCallback, int32_t uniqueId, int32_t programCount, int32_t parameterCount,
               int32_t inputCount, int32_t outputCount);
  ~AmporaPlugIn() override;

  // The rack's components are suspended with processing and resumed with
  // it.
  void suspend() override;
  void resume() override;

  // Property 2 (a host flag, stored and answered) and 14 (the product
  // name), then the layers below.
  bool queryPropertySize(int32_t id, uint64_t& size, bool& writable) override;
  bool getProperty(int32_t id, void* data) override;
  bool setProperty(int32_t id, void* data, int32_t size) override;

  bool hostFlagProperty() const { return m_hostFlagProperty.load(std::memory_order_relaxed); }

  // The layers below, then the usage statistics' count of open editors.
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

 private:
  // Counts this plug-in's editor while it is open (host UI thread).
  void countEditor(int32_t opcode, intptr_t result);

  std::atomic<bool> m_hostFlagProperty{false};
  bool m_editorCounted = false;
};
