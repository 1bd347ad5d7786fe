#include "presets/manager/rack_repository.h"

#include <charconv>

#include "platform/stream.h"

namespace VL::ORA::VLS {

namespace {

namespace PRS = VL::PM::PRS;
using VL::GP::XmlNode;
using VL::GP::XmlValue;

constexpr const char* kRootName = "ampora6-database-info";

// Unsigned decimal; 0 when it is not one.
uint32_t unsignedOf(const std::string& text) {
  uint32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  return (ec == std::errc() && ptr == text.data() + text.size()) ? value : 0;
}

XmlNode firstChildNamed(const XmlNode& parent, const char* name) {
  XmlNode child = parent;
  if (!child.firstChildElement()) return XmlNode();
  do {
    if (child.hasName(name)) return child;
  } while (child.nextSiblingElement());
  return XmlNode();
}

}  // namespace

InstrumentStateAccess::~InstrumentStateAccess() = default;

bool writeDatabaseInfo(const PresetMetadata& metadata, VL::GP::Document& document) {
  if (!document.create(kRootName)) return false;
  XmlNode root = document.rootElement();
  if (!root) return false;
  // The stored sound info names the product's module and its kind.
  PRS::AQSoundInfo info = metadata.soundInfo;
  PRS::addSoundInfoModule(info, "Ampora 4", true);
  PRS::insertSoundInfoAttribute(info, "Effect");
  XmlNode soundInfo = root.appendChildElement("soundinfo");
  if (!PRS::writeSoundInfoElement(info, soundInfo)) return false;
  XmlNode collection = root.appendChildElement("preset-ordering-collection");
  for (const auto& [path, number] : metadata.presetOrdering) {
    XmlNode ordering = collection.appendChildElement("preset-ordering");
    ordering.setAttribute("tag-path", path.c_str());
    ordering.setAttribute("order-number", XmlValue::fromUInt(number));
  }
  XmlNode triple = root.appendChildElement("identifier-triple");
  triple.setAttribute("framework-id", XmlValue::fromUInt(metadata.frameworkId));
  triple.setAttribute("component-pack-id", XmlValue::fromUInt(metadata.componentPackId));
  triple.setAttribute("preset-pack-id", XmlValue::fromUInt(metadata.presetPackId));
  return true;
}

bool readDatabaseInfo(const VL::GP::Document& document, PresetMetadata& metadata) {
  const XmlNode root = document.rootElement();
  if (!root) return false;
  XmlNode first = root;
  if (first.firstChildElement() && first.hasName("soundinfo")) {
    PRS::AQSoundInfo info;
    PRS::initSoundInfo(info);
    PRS::readSoundInfoElement(info, first);
    metadata.soundInfo = info;
  }
  const XmlNode collection = firstChildNamed(root, "preset-ordering-collection");
  if (collection) {
    XmlNode entry = collection;
    if (entry.firstChildElement()) {
      do {
        std::string path;
        if (!entry.getAttribute("tag-path", path) || path.empty()) continue;
        std::string number;
        entry.getAttribute("order-number", number);
        metadata.presetOrdering.emplace(path, unsignedOf(number));
      } while (entry.nextSiblingElement());
    }
  }
  const XmlNode triple = firstChildNamed(root, "identifier-triple");
  if (triple) {
    uint32_t* fields[] = {&metadata.frameworkId, &metadata.componentPackId, &metadata.presetPackId};
    const char* names[] = {"framework-id", "component-pack-id", "preset-pack-id"};
    for (int i = 0; i < 3; ++i) {
      std::string text;
      *fields[i] = triple.getAttribute(names[i], text) ? unsignedOf(text) : 0;
    }
  }
  return true;
}

RackRepository::RackRepository() {
  PRS::initSoundInfo(metadata_.soundInfo);
  VL::SOUND::Item* chunk = root().createChild(VL::SOUND::ItemType::BinaryChunkItem);
  bindDatabaseInfoWriter(chunk);
}

RackRepository::~RackRepository() = default;

void RackRepository::bindDatabaseInfoWriter(VL::SOUND::Item* chunk) {
  databaseChunk_ = chunk;
  if (chunk == nullptr) return;
  const PresetMetadata* metadata = &metadata_;
  writeBinaryChunk(
      VL::SOUND::HBinaryChunkItem(chunk),
      [metadata](VL::GP::Stream& stream) {
        VL::GP::Document document;
        return writeDatabaseInfo(*metadata, document) && document.write(stream, true);
      },
      true);
}

uint32_t& RackRepository::load(uint32_t& result, const std::u16string& path) {
  databaseInfoRead_ = false;
  VL::SOUND::Repository::load(result, path);
  databaseChunk_ = nullptr;
  if (!VL::SOUND::succeeded(result)) return result;
  VL::SOUND::ItemIterator<VL::SOUND::HBinaryChunkItem> chunks{VL::SOUND::HItem(&root())};
  const VL::SOUND::HBinaryChunkItem chunk = chunks.current();
  if (!chunk.isValid()) return result;
  PresetMetadata read = metadata_;
  VL::GP::Document document;
  VL::GP::Document* target = &document;
  const bool parsed =
      readBinaryChunk(chunk, [target](VL::GP::Stream& stream) { return target->readFromStream(stream); });
  if (parsed && readDatabaseInfo(document, read)) {
    metadata_ = std::move(read);
    databaseInfoRead_ = true;
    bindDatabaseInfoWriter(chunk.get());
  } else {
    // Keep the chunk's bytes as read until the metadata is set.
    databaseChunk_ = chunk.get();
  }
  return result;
}

void RackRepository::setMetadata(const PresetMetadata& metadata) {
  metadata_ = metadata;
  if (databaseChunk_ == nullptr) {
    VL::SOUND::ItemIterator<VL::SOUND::HBinaryChunkItem> chunks{VL::SOUND::HItem(&root())};
    databaseChunk_ = chunks.current().get();
  }
  bindDatabaseInfoWriter(databaseChunk_);
}

bool RackRepository::writeState(InstrumentStateAccess& instrument, VL::SOUND::HPreset preset) {
  VL::GP::Document document;
  if (!instrument.writeInstrumentState(document) || !document.rootElement()) return false;
  stateDocument_ = std::move(document);
  const VL::GP::Document* state = &stateDocument_;
  return writePresetChunk(
      preset, [state](VL::GP::Stream& stream) { return state->write(stream, true); }, false);
}

bool RackRepository::storeInstrumentAsNewPreset(InstrumentStateAccess* instrument, const std::string& presetName) {
  if (firstPreset().isValid()) return false;
  const VL::SOUND::HPreset preset = appendPreset(VL::SOUND::HItem(&root()));
  if (!preset.isValid()) return false;
  setItemName(VL::SOUND::HItem(preset.get()), presetName);
  if (instrument != nullptr) writeState(*instrument, preset);
  return true;
}

bool RackRepository::storeInstrumentState(InstrumentStateAccess& instrument) {
  const VL::SOUND::HPreset preset = firstPreset();
  if (!preset.isValid()) return false;
  return writeState(instrument, preset);
}

bool RackRepository::applyToInstrument(InstrumentStateAccess& instrument) {
  const VL::SOUND::HPreset preset = firstPreset();
  if (!preset.isValid()) return false;
  VL::GP::Document document;
  VL::GP::Document* target = &document;
  const bool read =
      readPresetChunk(preset, [target](VL::GP::Stream& stream) { return target->readFromStream(stream); });
  if (!read || !document.rootElement()) return false;
  stateDocument_ = std::move(document);
  return instrument.readInstrumentState(stateDocument_);
}

}  // namespace VL::ORA::VLS
