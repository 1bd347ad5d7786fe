#pragma once

// A JACK server of the test's own: jackd with its dummy backend under a
// name no user's server has, started by the test, reachable when start()
// answers, and ended by its process id.

#include <jack/jack.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace ampora_test {

// JACK reports every failed connection on standard error; while the tests
// wait for a server to come up that is only noise.
inline void quietJackErrors(const char*) {}

class JackServer {
 public:
  // period: frames per cycle; waitMicroseconds: the time between cycles
  // (0: real time, one period).
  JackServer(std::string name, uint32_t rate, uint32_t period, uint32_t waitMicroseconds = 0)
      : name_(std::move(name)), rate_(rate), period_(period), wait_(waitMicroseconds) {}
  ~JackServer() { stop(); }

  const std::string& name() const { return name_; }

  // Starts jackd and waits until a client can reach it.
  bool start(const std::string& logFile, std::string& error) {
    std::vector<std::string> arguments = {
        "/usr/bin/jackd",       "--no-realtime", "-n", name_, "-d", "dummy", "-r", std::to_string(rate_), "-p",
        std::to_string(period_)};
    if (wait_ != 0) {
      arguments.push_back("-w");
      arguments.push_back(std::to_string(wait_));
    }
    if (!process_.start(arguments, {{"JACK_NO_AUDIO_RESERVATION", "1"}}, logFile)) {
      error = "jackd cannot be started (is the jackd2 package installed?)";
      return false;
    }
    jack_set_error_function(&quietJackErrors);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      if (!process_.running()) {
        error = "jackd ended at once:\n" + process_.output();
        return false;
      }
      jack_status_t status;
      jack_client_t* probe =
          jack_client_open("probe", JackOptions(JackNoStartServer | JackServerName), &status, name_.c_str());
      if (probe != nullptr) {
        jack_client_close(probe);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "jackd does not answer:\n" + process_.output();
    return false;
  }

  // Ends the server (SIGTERM, then SIGKILL) and collects it.
  void stop() {
    process_.signal(SIGTERM);
    if (!process_.wait(std::chrono::seconds(5))) {
      process_.signal(SIGKILL);
      process_.wait(std::chrono::seconds(5));
    }
  }

  bool running() { return process_.running(); }

 private:
  std::string name_;
  uint32_t rate_;
  uint32_t period_;
  uint32_t wait_;
  ChildProcess process_;
};

}  // namespace ampora_test
