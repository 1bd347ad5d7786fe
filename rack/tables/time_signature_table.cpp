#include "rack/tables/time_signature_table.h"

namespace VL::ORA {

namespace {

constexpr uint32_t kAll = 0xFFFFFFFFu;

std::array<TimeSignature, kTimeSignatureCount> buildTable() {
  return {{
      {"none", 1, 1, 1.0f, 1, kAll},       {"2/4", 2, 4, 1.0f, 1, kAll},        {"3/4", 3, 4, 1.0f, 1, kAll},
      {"4/4", 4, 4, 1.0f, 1, kAll},        {"5/4", 5, 4, 1.0f, 1, kAll},        {"5/4 (2+3)", 5, 4, 1.0f, 5, kAll},
      {"5/4 (3+2)", 5, 4, 1.0f, 9, kAll},  {"6/4", 6, 4, 1.0f, 1, kAll},        {"7/4 (3+4)", 7, 4, 1.0f, 9, kAll},
      {"7/4 (4+3)", 7, 4, 1.0f, 17, kAll}, {"8/4", 8, 4, 1.0f, 1, kAll},        {"9/4", 9, 4, 1.0f, 1, kAll},
      {"9/4 (4+5)", 9, 4, 1.0f, 17, kAll}, {"9/4 (5+4)", 9, 4, 1.0f, 33, kAll}, {"10/4", 10, 4, 1.0f, 1, kAll},
      {"11/4", 11, 4, 1.0f, 1, kAll},      {"12/4", 12, 4, 1.0f, 1, kAll},      {"13/4", 13, 4, 1.0f, 1, kAll},
      {"3/8", 3, 8, 3.0f, 1, 1},           {"4/8", 4, 8, 2.0f, 1, 5},           {"5/8 (2+3)", 5, 8, 2.0f, 1, 5},
      {"5/8 (3+2)", 5, 8, 2.0f, 1, 9},     {"6/8", 6, 8, 3.0f, 1, 9},           {"7/8", 7, 8, 2.0f, 1, kAll},
      {"7/8 (3+4)", 7, 8, 2.0f, 1, 41},    {"7/8 (4+3)", 7, 8, 2.0f, 1, 21},    {"8/8", 8, 8, 2.0f, 1, 85},
      {"9/8", 9, 8, 3.0f, 1, 73},          {"12/8", 12, 8, 3.0f, 1, 585},
  }};
}

}  // namespace

const std::array<TimeSignature, kTimeSignatureCount>& timeSignatureTable() {
  static const std::array<TimeSignature, kTimeSignatureCount> table = buildTable();
  return table;
}

const TimeSignature& defaultTimeSignature() {
  static const TimeSignature signature{"4/4", 4, 4, 1.0f, 1, kAll};
  return signature;
}

int32_t findTimeSignature(const TimeSignature& record) {
  const auto& table = timeSignatureTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].sameSignature(record)) return int32_t(i);
  return -1;
}

int32_t findTimeSignature(int32_t upper, int32_t under) {
  const auto& table = timeSignatureTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].upper == upper && table[i].under == under) return int32_t(i);
  return -1;
}

int32_t findTimeSignatureRow(const TimeSignature& record) {
  const int32_t row = findTimeSignature(record);
  return row < 0 ? 0 : row;
}

}  // namespace VL::ORA
