// The attribute database's file and lock: opening, committing, the one
// writer between real processes, the warnings, and files that cannot be
// read.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/registry.h"
#include "presets/manager/attribute_database_store.h"
#include "tests/presets/manager/attribute_database_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::DB;
using ampora_test::AttributeDatabaseTest;

// The helper program, run as a second process on the same file. It prints
// one line when it has opened the database and closes it when its standard
// input ends.
class Child {
 public:
  Child(const fs::path& file, const char* mode) {
    int in[2], out[2];
    // Close-on-exec, so that a later child does not keep this one's input
    // open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(AMPORA_ATTRIBUTE_DATABASE_CHILD, AMPORA_ATTRIBUTE_DATABASE_CHILD, file.c_str(), mode,
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = ::fdopen(out[0], "r");
  }
  ~Child() {
    finish();
    if (output_) std::fclose(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void go() { ASSERT_EQ(::write(input_, "g", 1), 1); }
  // The line the child printed after opening ("" when it ended first).
  std::string line() {
    char buffer[64] = {};
    if (!output_ || !std::fgets(buffer, sizeof buffer, output_)) return "";
    std::string text = buffer;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Lets the child close the database and waits for it; its exit status.
  int finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    return reap();
  }
  void kill9() {
    ::kill(pid_, SIGKILL);
    reap();
  }

 private:
  int reap() {
    if (pid_ <= 0) return status_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
  int status_ = -1;
};

std::string ownExecutableName() {
  std::string name;
  EXPECT_TRUE(processExecutableName(static_cast<int32_t>(::getpid()), name));
  return name;
}

bool runSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string formatted(const char* format) {
  std::string text = format;
  text.replace(text.find("%s"), 2, "Ampora 6");
  return text;
}

TEST_F(AttributeDatabaseTest, NewFileHasTheVersionAndTheOwnLockUntilClosed) {
  bool isNew = false, hasWarning = true;
  initAttributeDatabase("Ampora 6", file(), folder(), folder(), isNew, hasWarning, false, false);
  EXPECT_TRUE(isNew);
  EXPECT_FALSE(hasWarning);
  EXPECT_FALSE(isAttributeDatabaseReadOnly());

  StoredVersion version;
  ASSERT_TRUE(readStoredVersion(file(), version));
  EXPECT_EQ(version.value, 13);
  EXPECT_EQ(version.name, "Ampora 6");
  EXPECT_EQ(version.debug, "Ampora 6");

  StoredLock lock;
  ASSERT_TRUE(readStoredLock(lockFile(), lock));
  EXPECT_TRUE(lock.present);
  EXPECT_EQ(lock.pid, ::getpid());
  EXPECT_EQ(lock.name, ownExecutableName());
  EXPECT_EQ(lock.name, "presets_manager_attribute_database_storage");

  // A second open in the same process keeps the first database.
  item("kept");
  openAttributeDatabase("Ampora 6", file(), false, true);
  EXPECT_FALSE(isAttributeDatabaseReadOnly());
  EXPECT_TRUE(hasItemWithIdentifier(stringValueId(propertyKeyId("URL"), "kept", true)));

  closeAttributeDatabase();
  ASSERT_TRUE(readStoredLock(lockFile(), lock));
  EXPECT_FALSE(lock.present);
}

TEST_F(AttributeDatabaseTest, CommittedChangesSurviveAKilledWriterAndPendingOnesDoNot) {
  Child child(file(), "commit");
  ASSERT_EQ(child.line(), "C");
  child.kill9();

  open();
  EXPECT_FALSE(isAttributeDatabaseReadOnly()) << attributeDatabaseMessage();
  EXPECT_EQ(attributeDatabaseMessage(), "");
  const int32_t key = propertyKeyId("URL");
  EXPECT_TRUE(hasItemWithIdentifier(stringValueId(key, "committed", true)));
  EXPECT_FALSE(hasItemWithIdentifier(stringValueId(key, "pending", true)));
  StoredLock lock;
  ASSERT_TRUE(readStoredLock(lockFile(), lock));
  EXPECT_EQ(lock.pid, ::getpid());
}

// How each way of opening ends: writable or read-only, and the warning.
TEST_F(AttributeDatabaseTest, LockAndWarnings) {
  struct Case {
    const char* name;
    // Prepares the file; may leave a second process running.
    std::function<std::unique_ptr<Child>(AttributeDatabaseTest&)> setUp;
    bool requestReadOnly;
    bool checkName;
    bool readOnly;
    std::string message;
  };
  const auto makeFile = [](AttributeDatabaseTest& t) {
    t.open();
    item("stored");
    closeAttributeDatabase();
  };
  const std::vector<Case> cases = {
      {"dead holder",
       [](AttributeDatabaseTest& t) {
         auto child = std::make_unique<Child>(t.file(), "hold");
         EXPECT_EQ(child->line(), "W");
         child->kill9();
         return std::unique_ptr<Child>();
       },
       false, false, false, ""},
      {"live holder",
       [](AttributeDatabaseTest& t) {
         auto child = std::make_unique<Child>(t.file(), "hold");
         EXPECT_EQ(child->line(), "W");
         return child;
       },
       false, false, true, formatted(kSecondInstanceMessage)},
      {"newer version",
       [makeFile](AttributeDatabaseTest& t) {
         makeFile(t);
         EXPECT_TRUE(runSql(t.file(), "UPDATE Version SET \"Value\" = 14"));
         return std::unique_ptr<Child>();
       },
       false, false, true, formatted(kNewerVersionMessage)},
      {"other name",
       [makeFile](AttributeDatabaseTest& t) {
         makeFile(t);
         EXPECT_TRUE(runSql(t.file(), "UPDATE Version SET \"Name\" = CAST('Other' AS BLOB)"));
         return std::unique_ptr<Child>();
       },
       false, true, true, kCorruptDatabaseMessage},
      {"other name unchecked",
       [makeFile](AttributeDatabaseTest& t) {
         makeFile(t);
         EXPECT_TRUE(runSql(t.file(), "UPDATE Version SET \"Name\" = CAST('Other' AS BLOB)"));
         return std::unique_ptr<Child>();
       },
       false, false, false, ""},
      {"read-only requested",
       [makeFile](AttributeDatabaseTest& t) {
         makeFile(t);
         return std::unique_ptr<Child>();
       },
       true, false, true, kNotSavedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(folder(), ec);
    fs::create_directories(folder());
    std::unique_ptr<Child> holder = c.setUp(*this);
    const std::string before = fileBytes(file());
    open(c.requestReadOnly, c.checkName);
    EXPECT_EQ(isAttributeDatabaseReadOnly(), c.readOnly);
    EXPECT_EQ(attributeDatabaseMessage(), c.message);
    StoredLock lock;
    readStoredLock(lockFile(), lock);
    if (!c.readOnly) {
      EXPECT_EQ(lock.pid, ::getpid());
    }
    if (holder) {
      EXPECT_EQ(lock.pid, holder->pid());
    }
    closeAttributeDatabase();
    if (c.readOnly) {
      EXPECT_EQ(fileBytes(file()), before);
    }
    if (holder) {
      EXPECT_EQ(holder->finish(), 0);
    }
  }
}

TEST_F(AttributeDatabaseTest, TwoProcessesStartedTogetherNeverBothWrite) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Child a(file(), "go");
    Child b(file(), "go");
    a.go();
    b.go();
    const std::string first = a.line();
    const std::string second = b.line();
    EXPECT_EQ((first == "W") + (second == "W"), 1) << first << second;
    EXPECT_EQ((first == "R") + (second == "R"), 1) << first << second;
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
  }
}

TEST_F(AttributeDatabaseTest, AReadOnlyInstanceNeverWritesAndLeavesTheWritersLock) {
  {
    open();
    item("first");
    closeAttributeDatabase();
  }
  Child writer(file(), "hold");
  ASSERT_EQ(writer.line(), "W");
  open();
  ASSERT_TRUE(isAttributeDatabaseReadOnly());
  // The file's content is there to read; changes stay here.
  EXPECT_TRUE(hasItemWithIdentifier(stringValueId(propertyKeyId("URL"), "first", true)));
  item("second");
  EXPECT_EQ(commitAttributeDatabase(), 0);
  closeAttributeDatabase();
  StoredLock lock;
  ASSERT_TRUE(readStoredLock(lockFile(), lock));
  EXPECT_TRUE(lock.present);
  EXPECT_EQ(lock.pid, writer.pid());
  EXPECT_EQ(lock.name, "attribute_database_child");
  EXPECT_EQ(writer.finish(), 0);

  open();
  EXPECT_FALSE(isAttributeDatabaseReadOnly());
  EXPECT_FALSE(hasItemWithIdentifier(stringValueId(propertyKeyId("URL"), "second", true)));
  EXPECT_TRUE(hasItemWithIdentifier(stringValueId(propertyKeyId("URL"), "first", true)));
}

// Files that are not a database of ours, or whose rows do not hold
// together, are set aside, never deleted; a new database takes their place
// and the preset files are to be scanned again.
TEST_F(AttributeDatabaseTest, UnreadableFilesAreSetAsideAndTheDatabaseMadeAnew) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
  };
  const auto sql = [](const char* statement) {
    return [statement](const fs::path& file) { ASSERT_TRUE(runSql(file, statement)) << statement; };
  };
  const std::vector<Case> cases = {
      {"garbage",
       [](const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(5000, 'x'); }},
      {"other application", sql("PRAGMA application_id = 7")},
      {"older version", sql("UPDATE Version SET \"Value\" = 12")},
      {"missing table", sql("DROP TABLE PropertyKeys")},
      {"no version row", sql("DELETE FROM Version")},
      {"item outside the items", sql("UPDATE PropertiesMap SET \"UsedBy\" = x'E8030000'")},
      {"negative row", sql("UPDATE Items SET \"Properties\" = x'FFFFFFFF'")},
      {"huge row", sql("UPDATE Items SET \"Attributes\" = x'FFFFFF7F'")},
      {"cut list", sql("UPDATE Items SET \"Properties\" = x'000000'")},
      {"unknown type", sql("UPDATE PropertiesMap SET \"Type\" = 9")},
      {"value outside its view", sql("UPDATE PropertiesMap SET \"Value\" = 100000")},
      {"gap in the rows", sql("UPDATE Items SET row = 5")},
      {"text where a number belongs", sql("UPDATE Items SET \"Identifier\" = 'seven'")},
      {"number beyond 32 bits", sql("UPDATE Items SET \"Identifier\" = 5000000000")},
      {"short date-time", sql("INSERT INTO PropertyDateTimes VALUES(0, x'0102', NULL)")},
      {"set member outside", sql("INSERT INTO Sets VALUES(0, x'41', 'A', x'09000000')")},
      {"free item outside", sql("INSERT INTO DeadItems VALUES(0, 99)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(folder(), ec);
    fs::create_directories(folder());
    open();
    item("lost");
    closeAttributeDatabase();
    c.spoil(file());
    const std::string spoiled = fileBytes(file());
    VL::GP::registryWriteBool("RescanDatabase", false);

    bool isNew = false, hasWarning = false;
    initAttributeDatabase("Ampora 6", file(), folder(), folder(), isNew, hasWarning, false, false);
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(hasWarning);
    EXPECT_EQ(attributeDatabaseMessage(), kRecreatedMessage);
    EXPECT_FALSE(isAttributeDatabaseReadOnly());
    EXPECT_FALSE(hasItemWithIdentifier(stringValueId(propertyKeyId("URL"), "lost", true)));
    bool rescan = false;
    VL::GP::registryReadBool("RescanDatabase", false, rescan);
    EXPECT_TRUE(rescan);
    EXPECT_EQ(fileBytes(folder() / "aq6db.unreadable"), spoiled);
    StoredVersion version;
    EXPECT_TRUE(readStoredVersion(file(), version));
    EXPECT_EQ(version.value, 13);
    closeAttributeDatabase();
  }

  // A second unreadable file goes beside the first. (Its log goes too: the
  // connection of readStoredVersion above kept the writer from folding it
  // into the file at the close.)
  std::error_code ec;
  fs::remove(file().string() + "-wal", ec);
  fs::remove(file().string() + "-shm", ec);
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << "not a database at all, not even close";
  open();
  EXPECT_EQ(attributeDatabaseMessage(), kRecreatedMessage);
  EXPECT_TRUE(fs::exists(folder() / "aq6db.unreadable"));
  EXPECT_TRUE(fs::exists(folder() / "aq6db.unreadable.1"));
}

TEST_F(AttributeDatabaseTest, TextsThatAreNotUtf8AreKeptAsBytes) {
  open();
  setItemProperty(item("a"), propertyKeyId("Name"), "plain");
  addItemAttribute(item("a"), "tag");
  closeAttributeDatabase();
  ASSERT_TRUE(runSql(file(),
                     "UPDATE PropertyStrings SET \"Value\" = x'FFC3', \"UpperCase\" = x'C3'; "
                     "UPDATE Attributes SET \"Value\" = x'80', \"UpperCase\" = x'F4908080'"));
  open();
  EXPECT_EQ(attributeDatabaseMessage(), "");
  EXPECT_EQ(itemAttributes(0), (SharedStringList{"\x80"}));
  QueryTerm search;
  search.kind = AnyText;
  for (const char* text : {"\xC3", "\xFF", "\xF4\x90", "x"}) {
    search.text = text;
    Query::SimpleCallback callback;
    runQuery(SortedQuery{search, {}}, callback);
    EXPECT_LE(callback.result()->count(), 1);
  }
  const int32_t key = propertyKeyId("Name");
  EXPECT_GE(stringValueId(key, "\xFF\xC3", false), 0);
}

TEST_F(AttributeDatabaseTest, AFolderWithoutRoomWorksInMemory) {
  // A path below a regular file: nothing can be created there, not even by
  // root.
  std::ofstream(folder() / "plain") << "x";
  const fs::path nowhere = folder() / "plain" / "aq6db";
  openAttributeDatabase("Ampora 6", nowhere, false, false);
  EXPECT_TRUE(isAttributeDatabaseReadOnly());
  EXPECT_EQ(attributeDatabaseMessage(), kNotSavedMessage);
  const int32_t a = item("in memory");
  EXPECT_GE(a, 0);
  addItemAttribute(a, "Rock");
  EXPECT_TRUE(itemHasAttribute(a, "Rock"));
  EXPECT_EQ(commitAttributeDatabase(), 0);
}

TEST_F(AttributeDatabaseTest, CommitWritesOnlyWhatChangedAndReopensTheSame) {
  open();
  std::vector<int32_t> items;
  for (int i = 0; i < 50; ++i) {
    items.push_back(item("url" + std::to_string(i)));
    setItemProperty(items.back(), propertyKeyId("Name"), "Preset " + std::to_string(i));
    setItemProperty(items.back(), propertyKeyId("Rating"), i % 5);
    setItemProperty(items.back(), propertyKeyId("Date Modified"), DateTime{int64_t(i) * 1000000});
    setItemProperty(items.back(), propertyKeyId("Styles"), SharedStringList{"Rock", "Live"});
    addItemAttribute(items.back(), i % 2 ? "Odd" : "Even");
  }
  ASSERT_EQ(commitAttributeDatabase(), 0);
  removeItem(items[3]);
  setItemProperty(items[4], propertyKeyId("Name"), "Renamed");
  ASSERT_EQ(commitAttributeDatabase(), 0);
  reopen();
  EXPECT_EQ(itemIdentifier(items[3]), -1);
  EXPECT_EQ(getPropertyValue(findItemProperty(items[4], propertyKeyId("Name"))).text(), "Renamed");
  EXPECT_EQ(getPropertyValue(findItemProperty(items[5], propertyKeyId("Rating"))).integer(), 0);
  EXPECT_EQ(getPropertyValue(findItemProperty(items[6], propertyKeyId("Date Modified"))).dateTime().microseconds,
            6000000);
  EXPECT_EQ(getPropertyValue(findItemProperty(items[7], propertyKeyId("Styles"))).textList(),
            (SharedStringList{"Rock", "Live"}));
  EXPECT_EQ(itemAttributes(items[7]), (SharedStringList{"Odd"}));
  // The freed row is reused first.
  EXPECT_EQ(item("new"), items[3]);
}

TEST_F(AttributeDatabaseTest, ProcessExecutableNames) {
  std::string name = "x";
  EXPECT_TRUE(processExecutableName(::getpid(), name));
  EXPECT_EQ(name, "presets_manager_attribute_database_storage");
  // A process that has ended (its id reaped) has no name.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  EXPECT_TRUE(processExecutableName(gone, name));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(processExecutableName(-5, name));
  EXPECT_EQ(name, "");
}

}  // namespace
