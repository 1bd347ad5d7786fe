#include "host/shell/app/product_identity.h"

namespace VL::ORA::APP {

int32_t productUniqueId() { return kProductUniqueId; }

const std::string& productUniqueIdText() {
  static const std::string text(kProductUniqueIdText);
  return text;
}

const std::string& productName() {
  static const std::string name(kProductName);
  return name;
}

const std::string& productYear() {
  static const std::string year(kProductYear);
  return year;
}

uint32_t productCreatorCode() {
  const std::string& text = productUniqueIdText();
  uint32_t code = 0;
  for (size_t i = 0; i < 4; ++i) code = (code << 8) | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
  return code;
}

}  // namespace VL::ORA::APP
