#pragma once

// The description of one host parameter as the host interface hands it to
// the host: the instrument fills it, and the rack's host automation answers
// for its 512 parameters with it.

#include <cstdint>
#include <string>

namespace VL::AB {

struct ParameterInfo {
  // Characters wanted for the name; 0 = no name (the unit label only).
  uint32_t nameLength = 0;
  std::string name;
  std::string label;
  int32_t flags = 0;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float defaultValue = 0.5f;
  // Number of steps (0 or 1: continuous; 2: a switch).
  float step = 0.0f;
  uint64_t reserved = 0;
  int32_t index = -1;
};

}  // namespace VL::AB
