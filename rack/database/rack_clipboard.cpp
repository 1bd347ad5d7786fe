// The rack's clipboard: copy, cut and paste of the selected components as
// one binary payload (layout in rack.h, writeClipboard).

#include <memory>

// The drop data of the clipboard header holds a guarded pointer of it.
#include <QMimeData>

#include "app/clipboard.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/containers/container_commands.h"
#include "rack/database/component_order.h"
#include "rack/database/rack.h"
#include "rack/database/rack_clipboard.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;

namespace {

constexpr const char* kConnectionsRoot = "clipboard-connections";
// The smallest chunk block: its five-word header.
constexpr size_t kBlockHeaderSize = 20;

// Clears the loading mark however the paste ends.
class LoadingMark {
 public:
  explicit LoadingMark(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~LoadingMark() { flag_ = before_; }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Copy and cut

void Rack::writeClipboard(VL::GP::Stream& stream, bool cut) {
  VL::PM::ScopedUndoTransaction transaction(this, "Copy Components");
  revalidateSelection();
  std::vector<Component*> components;
  for (Component* c : selection())
    if (findById(c->uuid()) == c) components.push_back(c);
  sortInComponentOrder(componentOrderIndex(*this), components);

  VL::GP::Document document;
  if (!document.create(kConnectionsRoot)) throw ChunkBlockError("the clipboard document cannot be made");
  XmlNode root = document.rootElement();
  if (modulationClipboard_ != nullptr)
    modulationClipboard_->collectConnections(components, root);
  else
    root.appendChildElement("modulationdb");
  if (!document.write(stream, true) || !stream.good()) throw ChunkBlockError("the clipboard's XML block failed");

  ChunkBlockWrite list(stream, 1);
  list.writeUInt32(uint32_t(components.size()));
  for (Component* c : components) {
    ChunkBlockWrite block(stream, 1);
    block.writeUInt32(c->typeId());
    block.writeUuid(c->uuid());
    c->writeChunkForCopy(stream);
    block.finish();
  }
  if (cut && modulationClipboard_ != nullptr) modulationClipboard_->removeConnections(components);
  list.finish();
}

std::vector<uint8_t> Rack::copyComponents() {
  // writeClipboard opens the "Copy Components" step.
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 128);
  writeClipboard(stream, false);
  VL::ORA::APP::ComponentClipBoardFormat format;
  format.setFromStream(stream);
  format.copyToClipboard();
  return format.payload();
}

std::vector<uint8_t> Rack::cutComponents() {
  VL::PM::ScopedUndoTransaction transaction(this, "Cut Components");
  SurpressCompilationScope batch(*this);
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 128);
  writeClipboard(stream, true);
  VL::ORA::APP::ComponentClipBoardFormat format;
  format.setFromStream(stream);
  format.copyToClipboard();
  deleteSelectedComponents();
  return format.payload();
}

// ---------------------------------------------------------------------------
// Paste

bool Rack::pasteComponents() {
  VL::ORA::APP::ComponentClipBoardFormat format;
  if (!format.pasteFromClipboard() || format.payload().empty()) {
    // Nothing of ours on the clipboard: an empty step, as the user asked.
    VL::PM::ScopedUndoTransaction transaction(this, "Paste Components");
    return false;
  }
  return pastePayload(format.payload()) > 0;
}

int32_t Rack::pastePayload(const std::vector<uint8_t>& payload) {
  VL::PM::ScopedUndoTransaction transaction(this, "Paste Components");
  SurpressCompilationScope batch(*this);

  // The anchor: the last clicked component's group leader, while it is in
  // the tree and not fixed.
  Component* anchor = selectionAnchor_;
  if (anchor != nullptr && (findById(anchor->uuid()) != anchor || anchor->isFix())) anchor = nullptr;
  if (anchor == nullptr) selectionAnchor_ = nullptr;
  if (anchor != nullptr) anchor = leaderOf(anchor);
  ComponentContainer* target = anchor != nullptr ? containerOf(anchor) : this;

  if (payload.empty()) return 0;
  VL::GP::MemoryStream stream;
  if (!stream.attach(VL::GP::StorageMode::Read, payload.data(), payload.size())) return 0;
  LoadingMark loadingMark(loading_);
  VL::GP::Document document;
  if (!document.readFromStream(stream)) return 0;
  XmlNode root = document.rootElement();
  if (root.isNull()) return 0;

  int32_t pasted = 0;
  UuidTranslation translation;
  {
    ChunkBlockRead list(stream);
    uint32_t count = 0;
    if (!list.valid() || !list.read(count)) return 0;
    // Every component block takes at least its header.
    const uint64_t most = payload.size() / kBlockHeaderSize;
    if (count > most) count = uint32_t(most);
    for (uint32_t i = 0; i < count && stream.good() && stream.tell() < list.end(); ++i) {
      ChunkBlockRead block(stream);
      if (!block.valid()) break;
      uint32_t typeId = 0;
      block.read(typeId);
      ComponentUuid copied = VL::ORA::COMP::newUuid();
      block.readUuid(copied);
      std::unique_ptr<Component> made = typeId != 0 ? createComponent(typeId) : nullptr;
      // A type this registry does not have (or a fixed one) skips its block
      // alone.
      if (!made || made->isFix() || !stream.good()) continue;
      // A container never takes what it may not hold (no nesting by paste).
      if (target != this && !VL::ORA::COMP::listAccepts(*target, *made)) continue;
      Component* component = made.release();
      component->setContainer(target != this ? target : nullptr);
      insertComponent(component, false, anchor, anchor == nullptr, false, true, true);
      component->setAdoptStoredUuid(false);
      if (stream.tell() < block.end()) component->readChunkFromCopy(stream, block.end());
      component->setAdoptStoredUuid(true);
      translation[copied] = component->uuid();
      ++pasted;
    }
  }
  if (pasted > 0 && modulationClipboard_ != nullptr) {
    translateConnectionIds(root, translation);
    modulationClipboard_->pasteConnections(root, *target);
  }
  return pasted;
}

}  // namespace VL::ORA::DB
