// fuzz-deps: platform
// The XML helper over untrusted bytes: documents read from memory, from an
// "XML " block of a binary stream (over a storage that can tell its size and
// one that cannot) and from a stream with a given length. A document that
// loads is walked through the node handles, its texts go through the value
// conversions, and it is written (as text and as a block) and must read back
// with the same elements and attributes. The first byte holds the options.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::GP;

namespace {

// Element names and attribute counts in document order, walked with the
// handles (iteratively: no recursion over a document's depth).
std::vector<std::string> walk(const Document& document) {
  std::vector<std::string> shape;
  XmlNode node;
  if (!document.getRootElement(node)) return shape;
  const XmlNode root = node;
  for (;;) {
    shape.push_back(node.getName() + "/" + std::to_string(node.attributeCount()));
    const std::string text = node.getText();
    (void)XmlValue::toInt(text);
    (void)XmlValue::toUInt(text);
    (void)XmlValue::toFloat(text);
    uint8_t buffer[64];
    size_t decoded = 0;
    if (XmlValue::toBinary(text, buffer, sizeof buffer, &decoded)) FUZZ_CHECK(decoded <= sizeof buffer);
    const XmlValue version = node.getAttributeText("version");
    (void)version.toInt();
    XmlNode next = node;
    if (next.firstChildElement()) {
      node = next;
      continue;
    }
    // Up until a sibling follows.
    for (;;) {
      if (node == root) return shape;
      next = node;
      if (next.nextSiblingElement()) {
        node = next;
        break;
      }
      FUZZ_CHECK(node.moveToParent());
    }
  }
}

void checkRoundTrip(const Document& document) {
  const std::vector<std::string> shape = walk(document);
  FUZZ_CHECK(!shape.empty());

  const std::string text = document.toString();
  FUZZ_CHECK(!text.empty());
  Document again;
  FUZZ_CHECK(again.readFromString(text));
  FUZZ_CHECK(walk(again) == shape);

  for (int32_t order = 1; order <= 2; ++order) {
    MemoryStream block(StorageMode::ReadWrite, 0, 1024);
    block.setByteOrder(order);
    FUZZ_CHECK(document.write(block, true));
    const std::vector<uint8_t> bytes = block.writtenBytes();
    MemoryStream in;
    in.setByteOrder(order);
    FUZZ_CHECK(in.attach(StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size()));
    Document back;
    FUZZ_CHECK(back.readFromStream(in));
    FUZZ_CHECK(walk(back) == shape);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = isXmlInitialised() || initXml();
  (void)started;
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const int32_t order = (options & 4) ? 2 : 1;

  Document document;
  bool loaded = false;
  switch (options & 3) {
    case 0:
      loaded = document.readFromMemory(body, length);
      break;
    case 1: {
      MemoryStream stream;
      ampora_fuzz::attachInput(stream.memoryStorage(), body, length);
      stream.setByteOrder(order);
      loaded = document.readFromStream(stream);
      break;
    }
    case 2: {
      ampora_fuzz::OpaqueStorage opaque(body, length);
      Stream stream(&opaque);
      stream.setByteOrder(order);
      loaded = document.readFromStream(stream);
      break;
    }
    default: {
      // A text of a given length after a 32-bit word of the stream.
      MemoryStream stream;
      ampora_fuzz::attachInput(stream.memoryStorage(), body, length);
      stream.setByteOrder(order);
      const uint32_t claimed = stream.readUInt32();
      loaded = document.readFromStream(stream, claimed);
      if (loaded) FUZZ_CHECK(claimed <= length - 4);
      break;
    }
  }
  FUZZ_CHECK(loaded != document.isEmpty());
  if (loaded) checkRoundTrip(document);
  return 0;
}
