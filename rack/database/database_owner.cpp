#include "rack/database/database_owner.h"

#include "rack/database/database.h"

namespace VL::ORA::DB {

DatabaseCreator::~DatabaseCreator() { destroyDatabase(); }

void DatabaseCreator::createDatabase() {
  destroyDatabase();
  database_ = new Database();
  databaseChanged();
}

void DatabaseCreator::initialiseDatabase() {
  if (database_ != nullptr) database_->initialise();
}

void DatabaseCreator::destroyDatabase() {
  Database* db = database_;
  if (db == nullptr) return;
  db->shutdown();
  database_ = nullptr;
  delete db;
}

}  // namespace VL::ORA::DB
