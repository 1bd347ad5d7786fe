// fuzz-deps: rack_database rack_components
// The "Matched Cabinet" preset reader over untrusted XML: the reader on the
// document's root and on its first child element, and the rack-preset scan
// with the registered readers. Nothing crashes; a number is never negative
// and reads the same twice; a "Cabinet" element appended behind the first
// child never changes what the reader finds in that child (the reader stays
// inside the element it is given).
#include <cstdint>
#include <set>

#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/components/matched_cabinet.h"
#include "rack/database/component_types.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::ORA::DB::registerComponentTypeReaders();
    return true;
  }();
  (void)ready;
  VL::GP::Document doc;
  if (!doc.readFromMemory(data, size)) return 0;
  VL::GP::XmlNode root = doc.rootElement();
  if (root.isNull()) return 0;

  const int32_t whole = VL::ORA::COMP::readMatchedCabinetIdFromPreset(root);
  FUZZ_CHECK(whole >= 0);
  FUZZ_CHECK(VL::ORA::COMP::readMatchedCabinetIdFromPreset(root) == whole);

  VL::ORA::COMP::ComponentDataSets sets;
  FUZZ_CHECK(VL::ORA::COMP::readComponentData(root, sets));
  for (int32_t n : sets.cabinets) FUZZ_CHECK(n >= 0);

  VL::GP::XmlNode first = root;
  if (!first.firstChildElement()) return 0;
  const int32_t inside = VL::ORA::COMP::readMatchedCabinetIdFromPreset(first);
  FUZZ_CHECK(inside >= 0);
  VL::GP::XmlNode decoy = root.appendChildElement("parameter");
  if (decoy.isNull()) return 0;
  decoy.setAttribute("name", "Cabinet");
  decoy.setAttribute("value", inside == 7 ? "8" : "7");
  FUZZ_CHECK(VL::ORA::COMP::readMatchedCabinetIdFromPreset(first) == inside);
  return 0;
}
