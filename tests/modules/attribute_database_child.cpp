// A second process for the attribute database's tests:
//
//   attribute_database_child <main file> <mode>
//
// Modes:
//   hold     open the database, print "W" (writer) or "R" (read-only) and a
//            newline, then wait for standard input to close and close it.
//   go       wait for one byte on standard input first, then as "hold".
//   commit   open, add the item "committed" and commit, add the item
//            "pending" without committing, print "C", then wait as "hold"
//            (the test kills the process there).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"

using namespace VL::DB;

namespace {

void addItem(const std::string& url) {
  const int32_t key = propertyKeyId("URL");
  itemForIdentifier(stringValueId(key, url, true));
}

void waitForEndOfInput() {
  char c = 0;
  while (::read(0, &c, 1) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[2];
  if (mode == "go") {
    char c = 0;
    if (::read(0, &c, 1) != 1) return 3;
  }
  openAttributeDatabase("Ampora 6", argv[1], false, false);
  if (mode == "commit") {
    addItem("committed");
    if (commitAttributeDatabase() != 0) return 4;
    addItem("pending");
    std::printf("C\n");
  } else {
    std::printf("%s\n", isAttributeDatabaseReadOnly() ? "R" : "W");
  }
  std::fflush(stdout);
  waitForEndOfInput();
  closeAttributeDatabase();
  return 0;
}
