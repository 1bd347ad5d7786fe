#pragma once

// Every object of the rack document (databases, the rack, components,
// parameters) is a database owner: it learns the document's root database
// through one notification, databaseChanged.

namespace VL::ORA::DB {

class Database;

class DatabaseOwner {
 public:
  DatabaseOwner() = default;
  virtual ~DatabaseOwner() = default;
  DatabaseOwner(const DatabaseOwner&) = delete;
  DatabaseOwner& operator=(const DatabaseOwner&) = delete;

  // Called after the database was set; the base does nothing. Owners that
  // hold child owners pass the root on.
  virtual void databaseChanged() {}

  Database* database() const { return database_; }
  void setDatabase(Database* database) { database_ = database; }

  // Copies this owner's database into the child and notifies it.
  void attachChild(DatabaseOwner& child) const {
    child.database_ = database_;
    child.databaseChanged();
  }

 protected:
  Database* database_ = nullptr;
};

// An owner that creates the root and owns it (the instrument derives from
// it).
class DatabaseCreator : public DatabaseOwner {
 public:
  ~DatabaseCreator() override;

  // Constructs a new root, stores it and notifies this creator.
  void createDatabase();
  // The root's initialise.
  void initialiseDatabase();
  // The root's shutdown, then deletes it.
  void destroyDatabase();
};

}  // namespace VL::ORA::DB
