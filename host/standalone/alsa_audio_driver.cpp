#include "host/standalone/alsa_audio_driver.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/core/thread_helpers.h"
#include "platform/debug_log.h"

namespace VL::ORA::STANDALONE {

namespace {

constexpr const char* kLogChannel = "+AB.Alsa";

// Keeps the ALSA library's own messages off standard error where a missing
// part is expected (no sequencer in a container); we say it once ourselves.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Largest channel count a PCM takes in one direction; 0 when it cannot be
// asked (not there, or busy).
uint32_t channelLimit(const std::string& pcm, snd_pcm_stream_t stream) {
  snd_pcm_t* handle = nullptr;
  if (snd_pcm_open(&handle, pcm.c_str(), stream, SND_PCM_NONBLOCK) < 0) return 0;
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  unsigned int channels = 0;
  if (snd_pcm_hw_params_any(handle, params) >= 0) snd_pcm_hw_params_get_channels_max(params, &channels);
  snd_pcm_close(handle);
  return channels;
}

bool pcmOpens(const std::string& pcm) {
  snd_lib_error_set_handler(&quietAlsaErrors);
  snd_pcm_t* handle = nullptr;
  const bool opens = snd_pcm_open(&handle, pcm.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0;
  if (opens) snd_pcm_close(handle);
  snd_lib_error_set_handler(nullptr);
  return opens;
}

// A card's name and identifier from its control device; false when it
// cannot be asked.
bool cardIdentity(int card, std::string& id, std::string& name) {
  snd_ctl_t* ctl = nullptr;
  const std::string device = "hw:" + std::to_string(card);
  if (snd_ctl_open(&ctl, device.c_str(), SND_CTL_NONBLOCK) < 0) return false;
  snd_ctl_card_info_t* info = nullptr;
  snd_ctl_card_info_alloca(&info);
  const bool ok = snd_ctl_card_info(ctl, info) >= 0;
  if (ok) {
    id = snd_ctl_card_info_get_id(info);
    name = snd_ctl_card_info_get_name(info);
  }
  snd_ctl_close(ctl);
  return ok;
}

// Configures a PCM for interleaved float frames at exactly `rate` and a
// period near `period`; the period chosen is written back.
bool setParameters(snd_pcm_t* pcm, uint32_t channels, uint32_t rate, int32_t& period) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
  if (snd_pcm_hw_params_set_rate_resample(pcm, hw, 0) < 0) return false;
  if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
  if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT_LE) < 0) return false;
  if (snd_pcm_hw_params_set_channels(pcm, hw, channels) < 0) return false;
  if (snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0) return false;
  snd_pcm_uframes_t frames = snd_pcm_uframes_t(period);
  int dir = 0;
  if (snd_pcm_hw_params_set_period_size_near(pcm, hw, &frames, &dir) < 0) return false;
  unsigned int periods = 2;
  if (snd_pcm_hw_params_set_periods_near(pcm, hw, &periods, &dir) < 0) return false;
  if (snd_pcm_hw_params(pcm, hw) < 0) return false;
  snd_pcm_hw_params_get_period_size(hw, &frames, &dir);
  period = int32_t(frames);
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
  snd_pcm_sw_params_set_avail_min(pcm, sw, frames);
  return snd_pcm_sw_params(pcm, sw) >= 0;
}

// The channels a direction streams: the limit the hardware PCM gives; two
// when it cannot be asked or answers beyond the limit (a software PCM that
// takes any count).
uint32_t streamChannels(const std::string& hardware, snd_pcm_stream_t stream, uint32_t limit) {
  const uint32_t hw = channelLimit(hardware, stream);
  return hw == 0 || hw > limit ? 2u : hw;
}

}  // namespace

const uint32_t AlsaAudioDevice::kCandidateRates[8] = {44100, 48000, 88200, 96000, 176400, 192000, 22050, 32000};

// ---------------------------------------------------------------------------
// Device

AlsaAudioDevice::AlsaAudioDevice(AlsaAudioDriver* driver, AlsaPcm pcm) : AudioDevice(driver), pcm_(std::move(pcm)) {
  if (pcm_.hardware.empty()) pcm_.hardware = pcm_.pcm;
}

AlsaAudioDevice::~AlsaAudioDevice() { close(); }

bool AlsaAudioDevice::configure() {
  closeStreams();
  const std::string& pcm = pcm_.pcm;
  // The card's limits first: once the plug layer has the card, the card
  // refuses to be opened again to be asked.
  const uint32_t outputs = streamChannels(pcm_.hardware, SND_PCM_STREAM_PLAYBACK, kMaxChannels);
  const uint32_t inputs = streamChannels(pcm_.hardware, SND_PCM_STREAM_CAPTURE, kMaxChannels);
  if (snd_pcm_open(&playback_, pcm.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    playback_ = nullptr;
    VL::GP::debugLog(kLogChannel, "The ALSA device \"" + pcm + "\" cannot be opened for playback.");
    return false;
  }
  outputs_ = outputs;
  int32_t period = period_;
  if (!setParameters(playback_, outputs_, rate_, period)) {
    VL::GP::debugLog(kLogChannel, "The ALSA device \"" + pcm + "\" refuses " + std::to_string(rate_) + " Hz with " +
                                      std::to_string(outputs_) + " channels.");
    closeStreams();
    return false;
  }
  period_ = period;
  // Capture is optional (a card without inputs has none), and follows the
  // playback side's period.
  snd_lib_error_set_handler(&quietAlsaErrors);
  if (snd_pcm_open(&capture_, pcm.c_str(), SND_PCM_STREAM_CAPTURE, 0) < 0) capture_ = nullptr;
  snd_lib_error_set_handler(nullptr);
  if (capture_ != nullptr) {
    inputs_ = inputs;
    int32_t capturePeriod = period_;
    const std::string what = "The ALSA device \"" + pcm + "\" plays without inputs: its capture side ";
    if (!setParameters(capture_, inputs_, rate_, capturePeriod)) {
      VL::GP::debugLog(kLogChannel, what + "refuses " + std::to_string(rate_) + " Hz with " + std::to_string(inputs_) +
                                        " channels.");
      snd_pcm_close(capture_);
      capture_ = nullptr;
    } else if (capturePeriod != period_) {
      VL::GP::debugLog(kLogChannel, what + "runs with periods of " + std::to_string(capturePeriod) +
                                        " frames where playback has " + std::to_string(period_) + ".");
      snd_pcm_close(capture_);
      capture_ = nullptr;
    } else if (snd_pcm_link(capture_, playback_) < 0) {
      // Unlinked streams still run; they start one after the other.
    }
  }
  if (capture_ == nullptr) inputs_ = 0;
  const size_t frames = size_t(period_);
  captureFrames_.assign(frames * std::max<uint32_t>(inputs_, 1), 0.0f);
  playbackFrames_.assign(frames * outputs_, 0.0f);
  inputPlanes_.assign(frames * std::max<uint32_t>(inputs_, 1), 0.0f);
  outputPlanes_.assign(frames * outputs_, 0.0f);
  inputPointers_.assign(std::max<uint32_t>(inputs_, 1), nullptr);
  outputPointers_.assign(outputs_, nullptr);
  for (uint32_t c = 0; c < inputs_; ++c) inputPointers_[c] = inputPlanes_.data() + c * frames;
  for (uint32_t c = 0; c < outputs_; ++c) outputPointers_[c] = outputPlanes_.data() + c * frames;
  return true;
}

void AlsaAudioDevice::closeStreams() {
  if (capture_ != nullptr) {
    snd_pcm_unlink(capture_);
    snd_pcm_close(capture_);
  }
  if (playback_ != nullptr) snd_pcm_close(playback_);
  capture_ = playback_ = nullptr;
  inputs_ = outputs_ = 0;
}

bool AlsaAudioDevice::open() {
  if (isOpen()) return true;
  return configure();
}

void AlsaAudioDevice::close() {
  stop();
  closeStreams();
}

void AlsaAudioDevice::start() {
  if (!isOpen() || isRunning()) return;
  if (snd_pcm_prepare(playback_) < 0) return;
  if (capture_ != nullptr) snd_pcm_prepare(capture_);
  // Two periods of silence ahead, so the first read has its output's room.
  std::fill(playbackFrames_.begin(), playbackFrames_.end(), 0.0f);
  for (int k = 0; k < 2; ++k) snd_pcm_writei(playback_, playbackFrames_.data(), snd_pcm_uframes_t(period_));
  if (capture_ != nullptr && snd_pcm_state(capture_) != SND_PCM_STATE_RUNNING) snd_pcm_start(capture_);
  stopRequested_ = false;
  callbacks_.setRunning(true);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    callbacks_.setRunning(false);
    VL::GP::debugLog(kLogChannel, "The ALSA device's thread could not be started.");
  }
}

void AlsaAudioDevice::stop() {
  stopRequested_ = true;
  {
    std::lock_guard<std::mutex> lock(callbacks_.callbackMutex());
    callbacks_.setRunning(false);
  }
  if (thread_.joinable()) thread_.join();
  if (playback_ != nullptr) snd_pcm_drop(playback_);
  if (capture_ != nullptr) snd_pcm_drop(capture_);
}

bool AlsaAudioDevice::recover(snd_pcm_t* pcm, long result) noexcept {
  if (result == -EPIPE || result == -ESTRPIPE || result == -EINTR) {
    if (result == -EPIPE) callbacks_.message(VL::AB::kDriverOverload, 0);
    return snd_pcm_recover(pcm, int(result), 1) >= 0;
  }
  return false;
}

void AlsaAudioDevice::run() noexcept {
  // Real-time priority when the system grants it; a normal thread works too,
  // with more xruns under load.
  sched_param param{};
  param.sched_priority = std::max(1, sched_get_priority_max(SCHED_FIFO) / 2);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  try {
    VL::AB::setCurrentThreadName("Ampora ALSA");
  } catch (...) {
  }
  const snd_pcm_uframes_t period = snd_pcm_uframes_t(period_);
  const size_t frames = size_t(period_);
  bool lost = false;
  while (!stopRequested_.load(std::memory_order_acquire) && !lost) {
    if (capture_ != nullptr) {
      snd_pcm_uframes_t done = 0;
      while (done < period && !lost) {
        const snd_pcm_sframes_t n = snd_pcm_readi(capture_, captureFrames_.data() + done * inputs_, period - done);
        if (n >= 0)
          done += snd_pcm_uframes_t(n);
        else if (!recover(capture_, long(n)))
          lost = true;
        if (stopRequested_.load(std::memory_order_acquire)) break;
      }
      for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < inputs_; ++c) inputPlanes_[c * frames + i] = captureFrames_[i * inputs_ + c];
    }
    if (lost) break;
    const bool processed = callbacks_.bufferSwitch(uint32_t(period), double(rate_), [&](int64_t start, int64_t end) {
      VL::AB::DeviceBlock block;
      block.inputs = inputPointers_.data();
      block.inputCount = int32_t(inputs_);
      block.outputs = outputPointers_.data();
      block.outputCount = int32_t(outputs_);
      block.frames = int32_t(frames);
      block.windowStartUs = start;
      block.windowEndUs = end;
      if (VL::AB::AudioDeviceClient* target = client())
        target->processDeviceBlock(block);
      else
        std::fill(outputPlanes_.begin(), outputPlanes_.end(), 0.0f);
    });
    if (!processed) std::fill(outputPlanes_.begin(), outputPlanes_.end(), 0.0f);
    for (size_t i = 0; i < frames; ++i)
      for (uint32_t c = 0; c < outputs_; ++c) playbackFrames_[i * outputs_ + c] = outputPlanes_[c * frames + i];
    snd_pcm_uframes_t done = 0;
    while (done < period && !lost && !stopRequested_.load(std::memory_order_acquire)) {
      const snd_pcm_sframes_t n = snd_pcm_writei(playback_, playbackFrames_.data() + done * outputs_, period - done);
      if (n >= 0)
        done += snd_pcm_uframes_t(n);
      else if (!recover(playback_, long(n)))
        lost = true;
    }
  }
  if (lost) {
    // Unplugged or otherwise gone: the host lets go of the device.
    callbacks_.setRunning(false);
    postEvents(VL::AB::kDeviceLost);
  }
}

bool AlsaAudioDevice::outputChannelCount(int32_t& count) {
  count = isOpen() ? int32_t(outputs_) : 0;
  return isOpen();
}

bool AlsaAudioDevice::inputChannelCount(int32_t& count) {
  count = isOpen() ? int32_t(inputs_) : 0;
  return isOpen();
}

// Every channel of an ALSA stream always streams; switching one only says
// whether the host uses it.
bool AlsaAudioDevice::setOutputChannelActive(uint32_t channel, bool active) {
  (void)active;
  return isOpen() && channel < outputs_;
}

bool AlsaAudioDevice::setInputChannelActive(uint32_t channel, bool active) {
  (void)active;
  return isOpen() && channel < inputs_;
}

bool AlsaAudioDevice::outputChannelName(uint32_t channel, std::string& out) {
  if (!isOpen() || channel >= outputs_) return false;
  out = "Output " + std::to_string(channel + 1);
  return true;
}

bool AlsaAudioDevice::inputChannelName(uint32_t channel, std::string& out) {
  if (!isOpen() || channel >= inputs_) return false;
  out = "Input " + std::to_string(channel + 1);
  return true;
}

bool AlsaAudioDevice::supportedSampleRates(std::vector<uint32_t>& out) {
  out.clear();
  if (!isOpen()) return false;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(playback_, hw) < 0) return false;
  snd_pcm_hw_params_set_rate_resample(playback_, hw, 0);
  for (uint32_t rate : kCandidateRates)
    if (snd_pcm_hw_params_test_rate(playback_, hw, rate, 0) == 0) out.push_back(rate);
  std::sort(out.begin(), out.end());
  if (std::find(out.begin(), out.end(), rate_) == out.end()) out.push_back(rate_);
  return true;
}

bool AlsaAudioDevice::sampleRate(int32_t& rate) {
  if (!isOpen()) return false;
  rate = int32_t(rate_);
  return true;
}

bool AlsaAudioDevice::setSampleRate(uint32_t rate) {
  if (rate == rate_) return true;
  if (isRunning() || rate < kMinRate || rate > kMaxRate) return false;
  const uint32_t old = rate_;
  rate_ = rate;
  if (!isOpen()) return true;
  if (configure()) return true;
  rate_ = old;
  configure();
  return false;
}

bool AlsaAudioDevice::latency(int32_t& value) {
  if (!isOpen()) return false;
  value = period_;
  return true;
}

bool AlsaAudioDevice::setLatency(int32_t& value) {
  if (isRunning()) return false;
  const int32_t requested = std::clamp(value, kMinPeriod, kMaxPeriod);
  const int32_t old = period_;
  period_ = requested;
  if (isOpen() && !configure()) {
    period_ = old;
    configure();
  }
  value = period_;
  return value == requested;
}

int32_t AlsaAudioDevice::maxBlockFrames() const { return isOpen() ? period_ : 0; }

// ---------------------------------------------------------------------------
// Sequencer ports

// Open marks the port; it is subscribed while it runs, so what arrives at
// our port comes from the ports that run and from subscriptions made from
// outside.
bool AlsaMidiPort::open() {
  if (driver_ == nullptr) return false;
  open_ = true;
  return true;
}

void AlsaMidiPort::close() {
  stop();
  open_ = false;
}

bool AlsaMidiPort::start() {
  if (!open_) return false;
  if (running_) return true;
  if (driver_ == nullptr || !driver_->subscribe(client_, port_, true)) return false;
  running_ = true;
  return true;
}

void AlsaMidiPort::setAddress(int client, int port) {
  if (client == client_ && port == port_) return;
  // A port that runs follows its client to the new numbers.
  const bool running = running_;
  if (running) stop();
  client_ = client;
  port_ = port;
  if (running) start();
}

void AlsaMidiPort::stop() {
  if (!running_) return;
  if (driver_ != nullptr) driver_->subscribe(client_, port_, false);
  running_ = false;
}

// ---------------------------------------------------------------------------
// Driver

AlsaAudioDriver::AlsaAudioDriver(std::string sequencerName, std::vector<AlsaPcm> extraPcms)
    : sequencerName_(std::move(sequencerName)), extraPcms_(std::move(extraPcms)) {}

AlsaAudioDriver::~AlsaAudioDriver() {
  devices_.clear();
  stopReader_ = true;
  if (reader_.joinable()) reader_.join();
  if (sequencer_ != nullptr) snd_seq_close(sequencer_);
}

std::vector<VL::AB::AudioDevice*> AlsaAudioDriver::devices() {
  std::vector<VL::AB::AudioDevice*> list;
  for (auto& d : devices_) list.push_back(d.get());
  return list;
}

bool AlsaAudioDriver::enumerateCards() {
  std::vector<AlsaPcm> found;
  int card = -1;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    std::string id, name;
    AlsaPcm p;
    if (cardIdentity(card, id, name) && !id.empty()) {
      p.name = name.empty() ? id : name;
      p.pcm = "plughw:CARD=" + id;
      p.hardware = "hw:CARD=" + id;
    } else {
      p.name = "Card " + std::to_string(card);
      p.pcm = "plughw:" + std::to_string(card);
      p.hardware = "hw:" + std::to_string(card);
    }
    found.push_back(p);
  }
  if (nullUsable_ < 0) nullUsable_ = pcmOpens("null") ? 1 : 0;
  if (nullUsable_ == 1) found.push_back(AlsaPcm{"null", "null", "null", true});
  for (const auto& extra : extraPcms_) found.push_back(extra);
  bool changed = false;
  for (const AlsaPcm& p : found) {
    const bool known = std::any_of(devices_.begin(), devices_.end(),
                                   [&p](const std::unique_ptr<AlsaAudioDevice>& d) { return d->pcmName() == p.pcm; });
    if (known) continue;
    // Two cards of one name are told apart by their PCM.
    AlsaPcm shown = p;
    for (const auto& d : devices_) {
      std::string other;
      d->name(other);
      if (other == p.name) shown.name = p.name + " (" + p.pcm + ")";
    }
    devices_.push_back(std::make_unique<AlsaAudioDevice>(this, shown));
    changed = true;
  }
  for (auto& d : devices_) {
    const bool present =
        std::any_of(found.begin(), found.end(), [&d](const AlsaPcm& p) { return p.pcm == d->pcmName(); });
    d->setPresent(present);
  }
  return changed;
}

VL::AB::AudioDevice* AlsaAudioDriver::lookFor(const std::string& name) {
  enumerateCards();
  for (auto& d : devices_) {
    if (!d->isPresent()) continue;
    std::string n;
    d->name(n);
    if (name.empty() ? !d->isSilent() : n == name) return d.get();
  }
  return nullptr;
}

bool AlsaAudioDriver::enumerate() {
  const bool changed = enumerateCards();
  if (openSequencer()) {
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    const int self = snd_seq_client_id(sequencer_);
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(sequencer_, clientInfo) >= 0) {
      const int client = snd_seq_client_info_get_client(clientInfo);
      if (client == SND_SEQ_CLIENT_SYSTEM || client == self) continue;
      snd_seq_port_info_set_client(portInfo, client);
      snd_seq_port_info_set_port(portInfo, -1);
      while (snd_seq_query_next_port(sequencer_, portInfo) >= 0) {
        const unsigned caps = snd_seq_port_info_get_capability(portInfo);
        if ((caps & (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)) !=
            (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ))
          continue;
        const int port = snd_seq_port_info_get_port(portInfo);
        const std::string name =
            std::string(snd_seq_client_info_get_name(clientInfo)) + ": " + snd_seq_port_info_get_name(portInfo);
        std::lock_guard<std::mutex> lock(portsMutex_);
        // A port is known by its names: a client that comes back gets new
        // numbers, and its port stays the one the settings know.
        auto known = std::find_if(midiPorts_.begin(), midiPorts_.end(),
                                  [&](const std::unique_ptr<AlsaMidiPort>& p) { return p->name() == name; });
        if (known == midiPorts_.end())
          midiPorts_.push_back(std::make_unique<AlsaMidiPort>(this, client, port, name));
        else
          (*known)->setAddress(client, port);
      }
    }
  }
  return changed;
}

void AlsaAudioDriver::collectMidiPorts(std::vector<VL::AB::MidiPort*>& ports) {
  std::lock_guard<std::mutex> lock(portsMutex_);
  for (auto& p : midiPorts_) ports.push_back(p.get());
}

void AlsaAudioDriver::setMidiSink(VL::AB::MidiInputQueue* sink) {
  std::lock_guard<std::mutex> lock(sinkMutex_);
  sink_ = sink;
}

bool AlsaAudioDriver::openSequencer() {
  if (sequencer_ != nullptr) return true;
  if (sequencerTried_) return false;
  sequencerTried_ = true;
  snd_lib_error_set_handler(&quietAlsaErrors);
  const int opened = snd_seq_open(&sequencer_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
  snd_lib_error_set_handler(nullptr);
  if (opened < 0) {
    sequencer_ = nullptr;
    VL::GP::debugLog(kLogChannel, "The ALSA sequencer is not available; no ALSA MIDI ports.");
    return false;
  }
  snd_seq_set_client_name(sequencer_, sequencerName_.c_str());
  inputPort_ = snd_seq_create_simple_port(sequencer_, "MIDI In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (inputPort_ < 0) {
    snd_seq_close(sequencer_);
    sequencer_ = nullptr;
    return false;
  }
  try {
    reader_ = std::thread([this] { readSequencer(); });
  } catch (...) {
    VL::GP::debugLog(kLogChannel, "The ALSA sequencer's reader could not be started.");
  }
  return true;
}

bool AlsaAudioDriver::subscribe(int client, int port, bool on) {
  if (sequencer_ == nullptr || inputPort_ < 0) return false;
  const int result = on ? snd_seq_connect_from(sequencer_, inputPort_, client, port)
                        : snd_seq_disconnect_from(sequencer_, inputPort_, client, port);
  return result >= 0;
}

void AlsaAudioDriver::readSequencer() noexcept {
  try {
    VL::AB::setCurrentThreadName("Ampora ALSA MIDI");
  } catch (...) {
  }
  const int count = snd_seq_poll_descriptors_count(sequencer_, POLLIN);
  std::vector<pollfd> fds(size_t(std::max(count, 1)));
  snd_seq_poll_descriptors(sequencer_, fds.data(), unsigned(fds.size()), POLLIN);
  while (!stopReader_.load()) {
    if (poll(fds.data(), nfds_t(fds.size()), 100) <= 0) continue;
    snd_seq_event_t* event = nullptr;
    while (snd_seq_event_input(sequencer_, &event) >= 0 && event != nullptr) {
      uint8_t status = 0, data1 = 0, data2 = 0;
      const uint8_t channel = event->data.note.channel & 0x0F;
      switch (event->type) {
        case SND_SEQ_EVENT_NOTEON:
          status = 0x90 | channel, data1 = event->data.note.note, data2 = event->data.note.velocity;
          break;
        case SND_SEQ_EVENT_NOTEOFF:
          status = 0x80 | channel, data1 = event->data.note.note, data2 = event->data.note.velocity;
          break;
        case SND_SEQ_EVENT_KEYPRESS:
          status = 0xA0 | channel, data1 = event->data.note.note, data2 = event->data.note.velocity;
          break;
        case SND_SEQ_EVENT_CONTROLLER:
          status = 0xB0 | (event->data.control.channel & 0x0F), data1 = uint8_t(event->data.control.param),
          data2 = uint8_t(event->data.control.value);
          break;
        case SND_SEQ_EVENT_PGMCHANGE:
          status = 0xC0 | (event->data.control.channel & 0x0F), data1 = uint8_t(event->data.control.value);
          break;
        case SND_SEQ_EVENT_CHANPRESS:
          status = 0xD0 | (event->data.control.channel & 0x0F), data1 = uint8_t(event->data.control.value);
          break;
        case SND_SEQ_EVENT_PITCHBEND: {
          const int value = std::clamp(event->data.control.value + 8192, 0, 16383);
          status = 0xE0 | (event->data.control.channel & 0x0F), data1 = uint8_t(value & 0x7F),
          data2 = uint8_t(value >> 7);
          break;
        }
        default:
          break;
      }
      // Every port subscribed to ours counts: ours that run, and those
      // subscribed from outside.
      if (status == 0) continue;
      std::lock_guard<std::mutex> lock(sinkMutex_);
      if (sink_ != nullptr) sink_->push(status, data1 & 0x7F, data2 & 0x7F);
    }
  }
}

}  // namespace VL::ORA::STANDALONE
