#include "rack/database/database.h"

#include "platform/xml.h"
#include "rack/database/components_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"

namespace VL::ORA::DB {

namespace {

std::atomic<int32_t> gInstanceCounter{0};
std::atomic<int32_t> gLiveCount{0};

}  // namespace

VL::PM::UndoBuffer* BlockingUndoSubscriber::undoBuffer() {
  Database* db = subscriberDatabase();
  return db != nullptr ? db->ownUndoBuffer() : nullptr;
}

Database::Database() : instanceNumber_(gInstanceCounter.fetch_add(1)) { gLiveCount.fetch_add(1); }

Database::~Database() {
  // The sound database (with the rack and its audio rack) goes first: its
  // worker stops and its components are deleted while the other databases
  // still exist.
  soundDatabase_.reset();
  componentsDatabase_.reset();
  realTimeControlDatabase_.reset();
  uiDatabase_.reset();
  undoBuffer_.reset();
  gLiveCount.fetch_sub(1);
}

int32_t Database::liveCount() { return gLiveCount.load(); }

void Database::initialise() {
  if (initialised_.load()) return;
  uiDatabase_ = std::make_unique<UIDatabase>();
  soundDatabase_ = std::make_unique<SoundDatabase>();
  realTimeControlDatabase_ = std::make_unique<RealTimeControlDatabase>();
  componentsDatabase_ = std::make_unique<ComponentsDatabase>();
  componentsDatabase_->startUp();
  undoBuffer_ = std::make_unique<VL::PM::UndoBuffer>();
  undoBuffer_->setStrict(true);
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(*undoBuffer_);
    undoBuffer_->setCountLimit(20);
    undoBuffer_->setMemoryLimit(0x200000);
  }
  // Attach the tree to this root.
  database_ = this;
  attachChild(*uiDatabase_);
  attachChild(*componentsDatabase_);
  attachChild(*realTimeControlDatabase_);
  attachChild(*soundDatabase_);
  if (!(sampleRate_.load() == 88200.0f && blockSize_.load() == 128)) setRateAndBlockSize(88200.0f, 128);
  undoBuffer_->setRecording(true);
  initialised_.store(true);
}

void Database::shutdown() {
  if (!initialised_.load()) return;
  if (owner_ != nullptr) owner_->suspendHostProcessing();
  initialised_.store(false);
  if (soundDatabase_) soundDatabase_->setStopped();
  if (undoBuffer_) undoBuffer_->shutdown();
  if (soundDatabase_) soundDatabase_->rack().shutdown();
}

void Database::setRateAndBlockSize(float rate, int32_t blockSize) {
  if (rate == sampleRate_.load() && blockSize == blockSize_.load()) return;
  sampleRate_.store(rate);
  blockSize_.store(blockSize);
  if (soundDatabase_) soundDatabase_->rack().setSampleRate(rate, blockSize);
}

void Database::readXml(const VL::GP::XmlNode& root, bool fullLoad) {
  VL::PM::ScopedUndoTransaction transaction(this, "Load");
  if (soundDatabase_) soundDatabase_->readXml(root, fullLoad);
  if (realTimeControlDatabase_) realTimeControlDatabase_->readXml(root);
  if (soundDatabase_) soundDatabase_->clearModified();
}

void Database::writeXml(VL::GP::XmlNode& root) const {
  if (soundDatabase_) soundDatabase_->writeXml(root);
  if (realTimeControlDatabase_) realTimeControlDatabase_->writeXml(root);
}

void Database::wakeBackgroundWorker() noexcept {
  if (soundDatabase_) soundDatabase_->rack().setEventSignal();
}

void Database::endOfBlockUpdate() noexcept {
  if (realTimeControlDatabase_) realTimeControlDatabase_->endOfBlockUpdate();
}

void Database::uiTick() { processDeferredUndoClear(); }

void Database::processDeferredUndoClear() {
  if (undoClearRequested_.exchange(false) && undoBuffer_) undoBuffer_->clear();
}

}  // namespace VL::ORA::DB
