#pragma once

// The MIDI ports of the standalone application.
//
// A MidiPort is one MIDI source or destination a driver offers (a JACK MIDI
// port of the server, a port of the ALSA sequencer); it does the work of
// connecting to it. The host keeps one MidiPortHandle per port in a chain;
// the settings page reaches the ports only through the handles, whose
// status queries never wait (a port held by a writer reads as not running)
// and whose open, close, start and stop enter the port's mutex exclusively.
//
// MIDI that a port receives off the audio thread reaches the audio thread
// through the host's MidiInputQueue: one producer at a time (producers
// serialise on a mutex of their own), a consumer that never waits.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/shell/interface_base.h"
#include "host/shell/standalone/reader_writer_mutex.h"

namespace VL::AB {

class MidiPort {
 public:
  virtual ~MidiPort() = default;
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool start() = 0;
  virtual void stop() = 0;
  virtual bool isOpen() const = 0;
  virtual bool isRunning() const = 0;

  // Display name, stable identifier (the on/off switches find ports by it),
  // direction (1 output, 0 input) and the key under which the instrument
  // may report a status text for the port.
  virtual std::string name() const = 0;
  virtual std::string id() const = 0;
  virtual int32_t direction() const { return 0; }
  virtual int32_t key() const { return 0; }
};

class MidiPortHandle {
 public:
  // The port may be null (a handle without a port is not listed).
  MidiPortHandle(ReaderWriterMutex& mutex, MidiPort* port) : mutex_(mutex), port_(port) {}
  virtual ~MidiPortHandle() = default;
  MidiPortHandle(const MidiPortHandle&) = delete;
  MidiPortHandle& operator=(const MidiPortHandle&) = delete;

  virtual void name(std::string& out) const;
  virtual void id(std::string& out) const;
  virtual int32_t direction() const;
  virtual int32_t key() const;

  bool isOpen();
  bool isRunning();
  bool open();
  void close();
  bool start();
  void stop();

  MidiPort* port() const { return port_; }
  MidiPortHandle* next() const { return next_; }
  void setNext(MidiPortHandle* next) { next_ = next; }

 private:
  ReaderWriterMutex& mutex_;
  MidiPort* port_;
  MidiPortHandle* next_ = nullptr;
};

// The MIDI clock of the standalone host. Its offset is the settings page's
// value times 1000 (the clock counts in thousandths of the page's unit).
class MidiClock {
 public:
  void setOffset(int64_t offset) { offset_.store(offset, std::memory_order_relaxed); }
  int64_t offset() const { return offset_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> offset_{0};
};

// Channel messages received by ports that do not run on the audio thread,
// for the next device buffer. A full queue drops the message and counts it.
class MidiInputQueue {
 public:
  static constexpr uint32_t kCapacity = 1024;

  // Any thread but the audio thread.
  bool push(uint8_t status, uint8_t data1, uint8_t data2);
  // The audio thread: moves up to `capacity` messages into `out` (at frame
  // 0) and returns how many. Never waits.
  int32_t drain(HostMidiMessage* out, int32_t capacity) noexcept;
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
  };
  std::mutex producerMutex_;
  Entry entries_[kCapacity];
  std::atomic<uint32_t> head_{0};  // next to read (consumer)
  std::atomic<uint32_t> tail_{0};  // next to write (producer)
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace VL::AB
