#pragma once

// A private "Database" folder for the attribute database's tests; the
// database (a process-wide object) is closed when the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_query.h"
#include "support/private_folders.h"

namespace ampora_test {

class AttributeDatabaseTest : public ::testing::Test {
 public:
  AttributeDatabaseTest() : world_("ampora-attrdb") {
    folder_ = world_.root() / "Database";
    std::filesystem::create_directories(folder_);
    file_ = folder_ / "aq6db";
  }
  ~AttributeDatabaseTest() override { VL::DB::closeAttributeDatabase(); }

  void open(bool readOnly = false, bool checkName = false) {
    VL::DB::openAttributeDatabase("Ampora 6", file_, checkName, readOnly);
  }
  void reopen() {
    VL::DB::closeAttributeDatabase();
    open();
  }

  // The item of a URL, made when missing.
  static int32_t item(const std::string& url) {
    return VL::DB::itemForIdentifier(VL::DB::stringValueId(VL::DB::propertyKeyId("URL"), url, true));
  }

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path lockFile() const { return VL::DB::attributeLockFilePath(file_); }

 private:
  PrivateFolders world_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

}  // namespace ampora_test
