#pragma once

// A stream converter that keeps the version of the stored form a value was
// read from, so that a component can convert values saved by its earlier
// versions. Its stored forms:
//   XML: a child element of the parameter's "parameter" element, named
//        after the converter, with one attribute "version";
//   chunk: one chunk block holding the version as a 32-bit integer.
// Writing always stores the converter class's current version (the value
// written is in the current form). Reading takes the stored version; an
// absent element, an absent or malformed attribute, or a chunk block that
// holds no integer leaves the version the converter holds (1 after
// construction). Subclasses convert in fromStored according to version().
// A converter made with `eachReadOwnVersion` forgets the version at the
// start of every read (beginRead): a stored form without its element or
// block is then always the first version's, whatever was read before.
//
// Editing-side only (reading and writing state); a chunk write that fails
// raises the chunk-block error.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/content_locations.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

template <class T>
class VersionedStreamConverter : public StreamValueConverter<T> {
 public:
  VersionedStreamConverter(std::string elementName, int32_t currentVersion, bool eachReadOwnVersion = false)
      : elementName_(std::move(elementName)),
        currentVersion_(currentVersion),
        eachReadOwnVersion_(eachReadOwnVersion) {}

  void beginRead() override {
    if (eachReadOwnVersion_) version_ = 1;
  }

  // The version of the form the last value was read from.
  int32_t version() const { return version_; }
  int32_t currentVersion() const { return currentVersion_; }
  const std::string& elementName() const { return elementName_; }

  void readXml(const VL::GP::XmlNode& parameterElement) override {
    VL::GP::XmlNode element;
    std::string text;
    if (!findXmlChildByName(elementName_, parameterElement, element) || !element.getAttribute("version", text)) return;
    // A whole decimal integer in the 32-bit range, nothing else.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return;
    version_ = int32_t(value);
  }
  void readChunk(VL::GP::Stream& stream) override {
    VL::ORA::DB::ChunkBlockRead block(stream);
    int32_t value = 0;
    if (block.valid() && block.read(value)) version_ = value;
  }
  void writeXml(VL::GP::XmlNode& parameterElement) const override {
    VL::GP::XmlNode element = parameterElement.appendChildElement(elementName_);
    if (!element.isNull()) element.setAttribute("version", VL::GP::XmlValue::fromInt(currentVersion_));
  }
  void writeChunk(VL::GP::Stream& stream) const override {
    VL::ORA::DB::ChunkBlockWrite block(stream, 1);
    block.writeInt32(currentVersion_);
    block.finish();
  }

 private:
  std::string elementName_;
  int32_t currentVersion_;
  bool eachReadOwnVersion_;
  int32_t version_ = 1;
};

}  // namespace VL::ORA::COMP
