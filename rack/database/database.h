#pragma once

// The root of one plug-in instance's rack document. The instrument creates
// it on activation (and is its RackOwner); it owns the UI database, the sound database (with the
// rack and the audio rack), the components database, the real-time control
// database, the undo buffer and the time distributor.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "rack/component/time_info.h"
#include "rack/database/database_owner.h"
#include "rack/database/rack_owner.h"
#include "rack/database/undo.h"

namespace VL::GP {
class XmlNode;
}
namespace VL::ORA::DB {

class UIDatabase;
class SoundDatabase;
class ComponentsDatabase;
class RealTimeControlDatabase;

// The undo subscriber of every database object.
class BlockingUndoSubscriber : public VL::PM::UndoSubscriber {
 public:
  VL::PM::UndoBuffer* undoBuffer() override;
  virtual Database* subscriberDatabase() const = 0;
};

class Database : public DatabaseOwner, public BlockingUndoSubscriber {
 public:
  Database();
  ~Database() override;

  // Builds the tree, applies the processing defaults (88,200 Hz, 128
  // frames), attaches everything to this root and switches undo recording
  // on.
  virtual void initialise();
  // Raises the host interface's suspension, stops the sound, clears the
  // undo buffer and shuts the rack down (its components are deleted).
  // Nothing when not initialised.
  virtual void shutdown();
  bool isInitialised() const { return initialised_.load(); }

  UIDatabase* uiDatabase() const { return uiDatabase_.get(); }
  SoundDatabase* soundDatabase() const { return soundDatabase_.get(); }
  ComponentsDatabase* componentsDatabase() const { return componentsDatabase_.get(); }
  RealTimeControlDatabase* realTimeControlDatabase() const { return realTimeControlDatabase_.get(); }
  VL::PM::UndoBuffer* ownUndoBuffer() const { return undoBuffer_.get(); }
  Database* subscriberDatabase() const override { return database_; }
  // The time distributor of this rack (also known as its time-info hub).
  VL::DSP::TimeInfoDistributor& timeInfoDistributor() { return timeInfoDistributor_; }
  VL::ORA::COMP::TimeInfoHub& timeInfoHub() { return timeInfoDistributor_; }

  // The object that created this root (the instrument); may be null.
  void setOwner(RackOwner* owner) { owner_ = owner; }
  RackOwner* owner() const { return owner_; }

  // No effect when both are unchanged; otherwise stores them and prepares
  // the rack (every component, then the audio rack).
  void setRateAndBlockSize(float rate, int32_t blockSize);
  void setSampleRate(float rate, int32_t blockSize) { setRateAndBlockSize(rate, blockSize); }
  float sampleRate() const { return sampleRate_.load(); }
  int32_t blockSize() const { return blockSize_.load(); }

  // Set while the instrument restores a host state.
  bool chunkLoading() const { return chunkLoading_.load(); }
  void setChunkLoading(bool loading) { chunkLoading_.store(loading); }

  // The thread that last dispatched events into the rack (diagnostics; the
  // audio thread is the one inside the host's process call, never "the last
  // thread that processed").
  void setEventThread(std::thread::id id) noexcept { eventThread_.store(id, std::memory_order_relaxed); }
  std::thread::id eventThread() const { return eventThread_.load(std::memory_order_relaxed); }

  int32_t instanceNumber() const { return instanceNumber_; }
  static int32_t liveCount();

  // Inside the undo transaction "Load": "sound-database" (with the rack)
  // and "realtimecontroldb"; the sound's modified flag is cleared.
  void readXml(const VL::GP::XmlNode& root, bool fullLoad);
  // "sound-database", "aq-rack", "realtimecontroldb" under the root.
  void writeXml(VL::GP::XmlNode& root) const;

  // Wakes the audio background worker (any thread).
  void wakeBackgroundWorker() noexcept;
  // Audio thread, once per internal block: the real-time control data.
  void endOfBlockUpdate() noexcept;
  // UI thread, every editor tick.
  void uiTick();
  void processDeferredUndoClear();
  void requestUndoClear() { undoClearRequested_.store(true); }

 private:
  std::unique_ptr<UIDatabase> uiDatabase_;
  std::unique_ptr<SoundDatabase> soundDatabase_;
  std::unique_ptr<ComponentsDatabase> componentsDatabase_;
  std::unique_ptr<RealTimeControlDatabase> realTimeControlDatabase_;
  std::unique_ptr<VL::PM::UndoBuffer> undoBuffer_;
  RackOwner* owner_ = nullptr;
  std::atomic<int32_t> blockSize_{0};
  std::atomic<float> sampleRate_{-1.0f};
  VL::DSP::TimeInfoDistributor timeInfoDistributor_;
  std::atomic<bool> chunkLoading_{false};
  std::atomic<bool> initialised_{false};
  std::atomic<bool> undoClearRequested_{false};
  std::atomic<std::thread::id> eventThread_{};
  int32_t instanceNumber_ = 0;
};

}  // namespace VL::ORA::DB
