#include "host/shell/interface_base.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "dsp/coefficients/ora_limiter_coefficients.h"
#include "platform/timing.h"

namespace VL::AB {

namespace {

// Groups read from an instrument at most (an instrument that reports groups
// without channels must not keep the reading going for ever).
constexpr int32_t kMaxGroups = 16;
// Longest host block taken at all.
constexpr int32_t kMaxHostBlock = 1 << 20;

uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Asks the instrument for its input or output groups in order until they
// hold `want` channels (or it has no more, or kMaxGroups were read) and
// hands each to `take(info, channels)`.
template <class Take>
void forEachChannelGroup(IInstrument& instrument, bool input, uint32_t want, Take take) {
  uint32_t total = 0;
  for (int32_t g = 0; total < want && g < kMaxGroups; ++g) {
    ChannelInfo ci;
    const bool ok = input ? instrument.getInputProperties(g, ci) : instrument.getOutputProperties(g, ci);
    if (!ok) break;
    const uint32_t channels = channelCountOfArrangement(ci.arrangement);
    take(ci, channels);
    total += channels;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Masks

void InterfaceBase::MaskArray::resize(size_t n) {
  auto fresh = std::make_unique<std::atomic<uint32_t>[]>(std::max<size_t>(n, 1));
  for (size_t i = 0; i < n; ++i) fresh[i].store(i < size ? bits[i].load() : 0u);
  bits = std::move(fresh);
  size = n;
}

uint32_t InterfaceBase::MaskArray::get(size_t i) const {
  return i < size ? bits[i].load(std::memory_order_relaxed) : 0u;
}

// ---------------------------------------------------------------------------
// Construction

InterfaceBase::InterfaceBase(uint32_t inputs, uint32_t outputs)
    : m_outputs(std::min(outputs, kMaxBlockChannels)),
      m_inputs(std::min(inputs, kMaxBlockChannels)),
      m_events(1000, 1000),
      m_notifications(10, 10, kMaxNotificationNodes) {
  m_cpuLoadFactor = 4851000.0 / double(VL::GP::counterFrequency());
}

InterfaceBase::~InterfaceBase() {
  if (m_instrument) InterfaceBase::shutdown();
}

void InterfaceBase::setInstrument(IInstrument* instrument) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_instrument && m_instrument.get() != instrument) InterfaceBase::shutdown();
  m_ready = false;
  m_initialised = false;
  m_instrumentInputs = m_instrumentOutputs = nullptr;
  m_hostInputs = m_hostOutputs = nullptr;
  m_instrument.reset(instrument);
}

// ---------------------------------------------------------------------------
// Life cycle

bool InterfaceBase::initialise() {
  if (!m_instrument) return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_ready = false;
  if (!m_instrument->activate()) return false;
  m_instrumentInputs = &m_instrument->m_inputGroups;
  m_instrumentOutputs = &m_instrument->m_outputGroups;
  refreshChannelInfo();
  createInputGroups(m_ownInputs);
  createOutputGroups(m_ownOutputs);
  createInputGroups(*m_instrumentInputs);
  createOutputGroups(*m_instrumentOutputs);
  refreshChannelInfo();
  resizeConnectionMasks();
  if (!applyRates()) return false;
  if (m_clock) m_clock->configurationChanged();
  m_initialised = true;
  m_instrument->setSampleRate(m_internalRate);
  m_instrument->configurationChanged();
  m_ready = m_internalRate != 0;
  return m_ready;
}

void InterfaceBase::deinitialise() {
  m_ready = false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const bool was = m_initialised.exchange(false);
  if (m_instrument && was) m_instrument->deactivate();
  m_events.takePending(false, 1.0);
  m_events.recycle();
  // Queued notifications are discarded. The notification list belongs to
  // the draining thread: when one is delivering, it recycles its own list
  // and only what is still pending is given back here.
  m_notifications.discardPending();
  if (!m_draining.exchange(true, std::memory_order_acquire)) {
    m_notifications.recycle();
    m_draining.store(false, std::memory_order_release);
  }
  m_cursor = nullptr;
}

void InterfaceBase::shutdown() {
  m_ready = false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_instrument) return;
  InterfaceBase::deinitialise();
  m_instrumentInputs = m_instrumentOutputs = nullptr;
  m_hostInputs = m_hostOutputs = nullptr;
  m_instrument.reset();
}

bool InterfaceBase::isProcessingEnabled() const {
  return m_ready.load(std::memory_order_acquire) && m_suspendCount.load(std::memory_order_acquire) == 0;
}

void InterfaceBase::stop() {
  m_ready = false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
}

void InterfaceBase::suspendProcessing(bool suspend) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (suspend) {
    m_suspendCount.fetch_add(1);
  } else {
    int32_t n = m_suspendCount.load();
    while (n > 0 && !m_suspendCount.compare_exchange_weak(n, n - 1)) {
    }
  }
}

void InterfaceBase::setOfflineMode(bool offline) {
  m_offline = offline;
  if (m_instrument) m_instrument->setOfflineMode(offline);
}

// ---------------------------------------------------------------------------
// Channel groups

void InterfaceBase::readGroupInfo(std::vector<ChannelInfo>& info, bool input) {
  std::vector<ChannelInfo> groups;
  forEachChannelGroup(*m_instrument, input, input ? m_inputs : m_outputs,
                      [&groups](ChannelInfo& ci, uint32_t) { groups.push_back(std::move(ci)); });
  bool same = groups.size() == info.size();
  for (size_t i = 0; same && i < groups.size(); ++i)
    same = groups[i].arrangement == info[i].arrangement && groups[i].name == info[i].name;
  if (!same) info = std::move(groups);
}

void InterfaceBase::refreshChannelInfo() {
  if (!m_instrument) return;
  readGroupInfo(m_inputChannelInfo, true);
  readGroupInfo(m_outputChannelInfo, false);
}

void InterfaceBase::createGroups(ChannelGroupList& list, bool input) {
  list.clear();
  const uint32_t want = input ? m_inputs : m_outputs;
  if (want == 0 || !m_instrument) return;
  forEachChannelGroup(*m_instrument, input, want, [&list](const ChannelInfo& ci, uint32_t channels) {
    auto block = std::make_unique<AudioBlock>();
    block->allocate(channels, 0);
    block->layoutCode = ci.arrangement;
    list.blocks.push_back(std::move(block));
  });
}

void InterfaceBase::createInputGroups(ChannelGroupList& list) { createGroups(list, true); }

void InterfaceBase::createOutputGroups(ChannelGroupList& list) { createGroups(list, false); }

void InterfaceBase::resizeConnectionMasks() {
  m_hostInputMask.resize(m_ownInputs.size());
  m_inputMask.resize(m_ownInputs.size());
  m_hostOutputMask.resize(m_ownOutputs.size());
  m_outputMask.resize(m_ownOutputs.size());
}

uint32_t InterfaceBase::convertedCapacity() const {
  const double scale = m_hostRate != 0 ? double(m_internalRate) / double(m_hostRate) : 1.0;
  const double forBlock = std::ceil(double(m_maxBlockSize) * scale) + 64.0;
  return uint32_t(std::max<double>(m_internalRate, forBlock));
}

void InterfaceBase::setupGroupRouting() {
  m_scaleEventPositions = false;
  if (m_instrumentInputs == nullptr || m_instrumentOutputs == nullptr) return;
  if (m_resampling) {
    m_hostInputs = &m_ownInputs;
    m_hostOutputs = &m_ownOutputs;
    const uint32_t capacity = convertedCapacity();
    for (ChannelGroupList* list : {m_instrumentInputs, m_instrumentOutputs}) {
      list->allocateAll(capacity);
      list->setFrames(0);
      list->shiftEvents = false;
    }
    m_scaleEventPositions = true;
  } else {
    m_hostInputs = m_instrumentInputs;
    m_hostOutputs = m_instrumentOutputs;
    // The bridge wraps the host's buffers in these blocks on the audio
    // thread; any buffers they own are freed here, not there.
    for (ChannelGroupList* list : {m_instrumentInputs, m_instrumentOutputs}) {
      for (auto& b : list->blocks) {
        if (!b->ownsBuffers) continue;
        const uint32_t c = b->channelCount;
        const int32_t layout = b->layoutCode;
        b->freeChannels();
        b->channelCount = c;
        b->layoutCode = layout;
        b->channels = nullptr;
      }
      list->frames = 0;
      list->capacityFrames = 0;
    }
  }
  m_hostInputPointers.assign(std::max<size_t>(m_hostInputs->totalChannels(), 1), nullptr);
  m_hostOutputPointers.assign(std::max<size_t>(m_hostOutputs->totalChannels(), 1), nullptr);
  applyInputConnections();
  applyOutputConnections();
}

// ---------------------------------------------------------------------------
// Connections

void InterfaceBase::applyMasks(ChannelGroupList& list, const MaskArray& own, const MaskArray& host) {
  for (size_t i = 0; i < list.size(); ++i) {
    AudioBlock& b = list[i];
    const uint32_t c = b.channelCount;
    const uint32_t unused = c >= 32 ? 0u : (~0u << c);
    const uint32_t mask = unused | own.get(i) | host.get(i);
    if (mask == ~0u) {
      b.allSilent = true;
    } else {
      b.allSilent = false;
      b.setSilenceMask32(mask);
    }
  }
}

void InterfaceBase::applyInputConnections() {
  m_inputMaskChanged.exchange(0);
  if (m_instrumentInputs != nullptr) applyMasks(*m_instrumentInputs, m_inputMask, m_hostInputMask);
  if (m_instrumentInputs != &m_ownInputs) applyMasks(m_ownInputs, m_inputMask, m_hostInputMask);
}

void InterfaceBase::applyOutputConnections() {
  m_outputMaskChanged.exchange(0);
  if (m_instrumentOutputs != nullptr) applyMasks(*m_instrumentOutputs, m_outputMask, m_hostOutputMask);
  if (m_instrumentOutputs != &m_ownOutputs) applyMasks(m_ownOutputs, m_outputMask, m_hostOutputMask);
}

bool InterfaceBase::setChannelConnected(MaskArray& masks, std::atomic<int32_t>& counter, int32_t group, int32_t channel,
                                        bool connected) {
  if (group < 0 || size_t(group) >= masks.size) return false;
  std::atomic<uint32_t>& m = masks.bits[size_t(group)];
  if (channel < 0) {
    const uint32_t target = connected ? 0u : ~0u;
    if (m.exchange(target) != target) counter.fetch_add(1);
  } else if (channel < 32) {
    const uint32_t bit = 1u << channel;
    const uint32_t old = connected ? m.fetch_and(~bit) : m.fetch_or(bit);
    if (((old & bit) != 0) != !connected) counter.fetch_add(1);
  } else {
    return false;
  }
  return true;
}

void InterfaceBase::setInputChannelConnected(int32_t group, int32_t channel, bool connected) {
  if (!setChannelConnected(m_inputMask, m_inputMaskChanged, group, channel, connected)) return;
  if (m_initialised && m_inputMaskChanged.load() != 0 && m_instrument) m_instrument->connectionsChanged();
}

void InterfaceBase::setOutputChannelConnected(int32_t group, int32_t channel, bool connected) {
  if (!setChannelConnected(m_outputMask, m_outputMaskChanged, group, channel, connected)) return;
  if (m_initialised && m_outputMaskChanged.load() != 0 && m_instrument) m_instrument->connectionsChanged();
}

int32_t InterfaceBase::inputBusIndex(int32_t bus) const {
  if (bus < 0 || size_t(bus) >= m_ownInputs.size()) return -1;
  const uint32_t c = m_ownInputs[size_t(bus)].channelCount;
  const uint32_t all = c >= 32 ? ~0u : ((1u << c) - 1u);
  return (c == 0 || (m_inputMask.get(size_t(bus)) & all) == all) ? -1 : bus;
}

int32_t InterfaceBase::outputBusIndex(int32_t bus) const {
  if (bus < 0 || size_t(bus) >= m_ownOutputs.size()) return -1;
  const uint32_t c = m_ownOutputs[size_t(bus)].channelCount;
  const uint32_t all = c >= 32 ? ~0u : ((1u << c) - 1u);
  return (c == 0 || (m_outputMask.get(size_t(bus)) & all) == all) ? -1 : bus;
}

void InterfaceBase::setHostInputMask(int32_t group, uint32_t mask) {
  if (group < 0 || size_t(group) >= m_hostInputMask.size) return;
  if (m_hostInputMask.bits[size_t(group)].exchange(mask) != mask) m_inputMaskChanged.fetch_add(1);
}

void InterfaceBase::setHostOutputMask(int32_t group, uint32_t mask) {
  if (group < 0 || size_t(group) >= m_hostOutputMask.size) return;
  if (m_hostOutputMask.bits[size_t(group)].exchange(mask) != mask) m_outputMaskChanged.fetch_add(1);
}

// ---------------------------------------------------------------------------
// Sample rates

uint32_t InterfaceBase::findResampleRatio(uint32_t rate, uint32_t& num, uint32_t& den) const {
  static const uint32_t kRatios[][2] = {{1, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 3}, {1, 4},
                                        {2, 1}, {3, 2}, {4, 3}, {3, 1}, {4, 1}};
  for (const auto& r : kRatios) {
    const uint64_t candidate = uint64_t(rate) * r[0] / r[1];
    if (candidate == 0 || candidate > std::numeric_limits<uint32_t>::max()) continue;
    if (!m_instrument || m_instrument->isSampleRateSupported(uint32_t(candidate))) {
      num = r[0];
      den = r[1];
      return uint32_t(candidate);
    }
  }
  return 0;
}

bool InterfaceBase::isSampleRateUsable(uint32_t rate) const {
  auto usable = [this](uint32_t r) {
    uint32_t n, d;
    return !m_instrument || m_instrument->isSampleRateSupported(r) || findResampleRatio(r, n, d) != 0;
  };
  if (rate < kMinHostRate || rate > kMaxHostRate) return false;
  if (usable(rate)) return true;
  if (rate == 48000) return usable(44100);
  if (rate == 44100) return usable(48000);
  return false;
}

void InterfaceBase::ratePolicyFactors(uint32_t hostRate, uint32_t& down, uint32_t& up) {
  down = up = 1;
  if (hostRate == 0) return;
  double x = std::exp2(std::round(std::log2(double(kMinDirectRate) / double(hostRate))));
  uint32_t d = 1;
  while (x < 1.0) {
    x *= 2.0;
    d *= 2;
  }
  down = d;
  up = uint32_t(x);
}

bool InterfaceBase::applyRatePolicy(uint32_t givenRate) {
  // The ratio follows from the host rate alone, whatever ratio an earlier
  // host rate left behind, so that one host rate always gives one internal
  // rate.
  (void)givenRate;
  uint32_t down = 1, up = 1;
  if (m_hostRate < kMinDirectRate || m_hostRate > kMaxDirectRate) ratePolicyFactors(m_hostRate, down, up);
  if (down == up) down = up = 1;
  if (m_explicitRatio && m_ratioNum == up && m_ratioDen == down) return false;
  setResampleRatio(down, up);
  return true;
}

void InterfaceBase::setResampleRatio(uint32_t den, uint32_t num) {
  if (den == 0 || num == 0) return;
  if (num == den) num = den = 1;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_explicitRatio && m_ratioNum == num && m_ratioDen == den) return;
  m_explicitRatio = true;
  m_ratioNum = num;
  m_ratioDen = den;
  if (m_initialised)
    setSampleRate(m_hostRate);
  else
    computeRates();
}

bool InterfaceBase::computeRates() {
  const uint32_t host = m_hostRate;
  auto supported = [this](uint32_t r) { return !m_instrument || m_instrument->isSampleRateSupported(r); };
  uint32_t internal = 0;
  uint32_t num = 1, den = 1;
  if (supported(host)) {
    if (m_explicitRatio && m_ratioNum != m_ratioDen) {
      const uint64_t r = uint64_t(host) * m_ratioNum / m_ratioDen;
      if (r > 0 && r <= kMaxHostRate * 64ull) {
        internal = uint32_t(r);
        num = m_ratioNum;
        den = m_ratioDen;
      }
    } else {
      internal = host;
    }
  } else {
    internal = findResampleRatio(host, num, den);
    if (internal == 0) {
      for (uint32_t fallback : {44100u, 48000u}) {
        uint32_t n = 1, d = 1;
        if (supported(fallback))
          internal = fallback;
        else
          internal = findResampleRatio(fallback, n, d);
        if (internal != 0) {
          const uint32_t g = std::gcd(internal, host);
          num = internal / g;
          den = host / g;
          break;
        }
      }
    }
  }
  m_internalRate = internal;
  m_usedNum = num;
  m_usedDen = den;
  const bool was = m_resampling;
  m_resampling = internal != 0 && internal != host;
  m_eventPositionScale = m_resampling ? double(internal) / double(host) : 1.0;
  if (m_resampling && !was) {
    m_inputConverter.reset();
    m_outputConverter.reset();
  }
  return internal != 0;
}

bool InterfaceBase::applyRates() {
  try {
    if (!computeRates()) return false;
    if (m_resampling) configureConverters();
    setupGroupRouting();
  } catch (...) {
    // Out of memory for converters or converted blocks: not ready, silence.
    m_resampling = false;
    return false;
  }
  return true;
}

bool InterfaceBase::setHostSampleRate(double hostRate) {
  if (!std::isfinite(hostRate) || hostRate < double(kMinHostRate) || hostRate >= double(kMaxHostRate) + 1.0) {
    m_ready = false;
    return false;
  }
  return setSampleRate(uint32_t(hostRate));
}

bool InterfaceBase::setSampleRate(uint32_t rate) {
  m_ready = false;
  if (rate < kMinHostRate || rate > kMaxHostRate) return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_hostRate = rate;
  m_cpuLoadFactor = double(rate) * 110.0 / double(VL::GP::counterFrequency());
  if (!applyRates()) return false;
  if (m_clock) m_clock->configurationChanged();
  // Nothing of this call's state is written after the instrument is told:
  // the instrument may change the ratio from inside, which applies it anew.
  m_ready = m_initialised.load();
  if (m_instrument) m_instrument->setSampleRate(m_internalRate);
  return m_internalRate != 0;
}

void InterfaceBase::configureConverters() {
  m_inputConverter.configure(float(m_hostRate), float(m_internalRate), int(m_inputs), 2);
  m_outputConverter.configure(float(m_internalRate), float(m_hostRate), int(m_outputs), 2);
  m_convertedInputs = m_inputs;
  m_convertedOutputs = m_outputs;
  // The ceiling limiter: unity gain and a full mix on its lanes, the
  // release at the host's rate, recovery from the step after an over (host
  // blocks have no fixed length to count a hold in); the levels follow the
  // instrument's ceiling block by block.
  m_ceilingRamp = VL::DSP::ParameterRamp<4>{};
  m_ceilingRamp.current[VL::DSP::OraLimiterKernel::kGainLeftLane] = 1.0f;
  m_ceilingRamp.current[VL::DSP::OraLimiterKernel::kGainRightLane] = 1.0f;
  m_ceilingRamp.current[VL::DSP::OraLimiterKernel::kMixLane] = 1.0f;
  m_ceilingCoefficients.releaseFactor = VL::DSP::oraLimiterReleaseFactor(kCeilingRelease, float(m_hostRate));
  m_ceilingCoefficients.holdBlocks = 0;
  m_ceilingLimiter.reset();
}

void InterfaceBase::resetConverters() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_inputConverter.reset();
  m_outputConverter.reset();
  m_ceilingLimiter.reset();
}

void InterfaceBase::setMaxBlockSize(uint32_t frames) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (frames <= m_maxBlockSize) return;
  m_maxBlockSize = std::min<uint32_t>(frames, kMaxHostBlock);
  if (m_resampling && m_instrumentInputs != nullptr) {
    try {
      setupGroupRouting();
    } catch (...) {
      m_ready = false;
    }
  }
}

// ---------------------------------------------------------------------------
// Processing

bool InterfaceBase::resampleBlock(int32_t frames) {
  SampleRateConverter& in = m_inputConverter;
  const int32_t outFrames = in.outputFrameCount(frames);
  if (m_instrumentOutputs->frames != outFrames && !m_instrumentOutputs->setFrames(uint32_t(outFrames))) {
    m_refusedBlocks.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  if (m_inputs > 0 && !m_hostInputs->empty()) {
    const int32_t n = int32_t((*m_hostInputs)[0].frames);
    const int32_t v = in.outputFrameCount(n);
    if (m_instrumentInputs->frames != v && !m_instrumentInputs->setFrames(uint32_t(v))) {
      m_refusedBlocks.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    m_internalFrames = v;
    in.processList(*m_hostInputs, *m_instrumentInputs, n);
  } else {
    m_internalFrames = outFrames;
    in.skip(frames, outFrames);
  }
  m_instrument->m_blockFrames = uint32_t(m_internalFrames);
  m_instrument->process();
  m_outputConverter.processList(*m_instrumentOutputs, *m_hostOutputs, m_internalFrames);
  holdOutputCeiling();
  return true;
}

void InterfaceBase::holdOutputCeiling() noexcept {
  const float ceiling = m_instrument->outputCeiling();
  AudioBlock* block = m_hostOutputs->empty() ? nullptr : &(*m_hostOutputs)[0];
  float* left = nullptr;
  float* right = nullptr;
  if (block != nullptr && !block->allSilent) {
    left = block->isChannelSilent(0) ? nullptr : block->channel(0);
    right = block->isChannelSilent(1) ? nullptr : block->channel(1);
  }
  // A missing side of the pair is the other one (a mono output).
  if (left == nullptr) left = right;
  if (right == nullptr) right = left;
  if (!(ceiling > 0.0f) || left == nullptr) {
    m_ceilingLimiter.reset();
    return;
  }
  m_ceilingCoefficients.limitLevel = ceiling;
  m_ceilingCoefficients.kneeLevel = ceiling;
  const int32_t frames = int32_t(block->frames);
  for (int32_t done = 0; done < frames; done += kCeilingStep) {
    const int32_t n = std::min(kCeilingStep, frames - done);
    m_ceilingLimiter.processBlock(m_ceilingCoefficients, m_ceilingRamp, left + done, right + done, left + done,
                                  right + done, n);
    m_ceilingLimiter.advanceHold(m_ceilingCoefficients);
  }
  for (uint32_t c = 0; c < std::min<uint32_t>(block->channelCount, 2); ++c) {
    ChannelLevel& level = block->levels[c];
    if (level.valid && level.busy == 0) level.level = std::min(level.level, ceiling);
  }
}

void InterfaceBase::recycleBlockEvents() noexcept {
  m_events.recycle();
  m_cursor = nullptr;
}

void InterfaceBase::clipHostOutputs() noexcept {
  for (auto& bp : m_hostOutputs->blocks) {
    AudioBlock& b = *bp;
    if (b.allSilent || b.channels == nullptr) continue;
    for (uint32_t c = 0; c < b.channelCount; ++c) {
      float* x = b.channel(c);
      if (x == nullptr || b.isChannelSilent(c)) continue;
      ChannelLevel& level = b.levels[c];
      const bool keep = level.valid && level.busy == 0;
      ++level.busy;
      for (uint32_t i = 0; i < b.frames; ++i) x[i] = x[i] > 1.0f ? 1.0f : (x[i] < -1.0f ? -1.0f : x[i]);
      --level.busy;
      if (keep)
        level.level = std::min(level.level, 1.0f);
      else
        level.valid = false;
    }
  }
}

void InterfaceBase::processBlock() noexcept {
  std::fenv_t environment;
  std::fegetenv(&environment);
  const VL::GP::FloatControlState saved = VL::GP::currentFloatControlState();
  VL::GP::setProcessingFloatMode();

  if (m_hostOutputs != nullptr && m_instrument && m_instrumentInputs != nullptr && m_instrumentOutputs != nullptr) {
    const int32_t frames = m_hostOutputs->frames;
    const int64_t start = VL::GP::currentTicks();

    if (m_inputMaskChanged.load(std::memory_order_acquire) != 0) applyInputConnections();
    if (m_outputMaskChanged.load(std::memory_order_acquire) != 0) applyOutputConnections();

    bool ok = true;
    try {
      if (m_resampling) {
        ok = resampleBlock(frames);
      } else {
        m_internalFrames = frames;
        m_instrument->m_blockFrames = uint32_t(frames);
        m_instrument->process();
      }
    } catch (...) {
      ok = false;
      m_processFaults.fetch_add(1, std::memory_order_relaxed);
    }
    if (!ok) {
      for (auto& b : m_hostOutputs->blocks) {
        for (uint32_t c = 0; c < b->channelCount; ++c) {
          float* x = b->channel(c);
          if (x != nullptr && frames > 0) std::memset(x, 0, size_t(frames) * sizeof(float));
          b->setChannelSilent(c, true);
        }
      }
    }

    recycleBlockEvents();
    if (m_clipOutputs) clipHostOutputs();

    const int64_t stop = VL::GP::currentTicks();
    const int32_t ticks = VL::GP::elapsedTicks(uint32_t(start), uint32_t(stop));
    if (ticks > 0 && frames > 0) {
      const float instant = float(double(ticks) / double(frames) * m_cpuLoadFactor);
      float load = 0.3f * instant + 0.7f * m_cpuLoad.load(std::memory_order_relaxed);
      if (load > 100.0f) load = 100.0f;
      m_cpuLoadInstant.store(instant, std::memory_order_relaxed);
      m_cpuLoad.store(load, std::memory_order_relaxed);
    }
  } else {
    recycleBlockEvents();
  }

  VL::GP::restoreFloatControlState(saved);
  std::fesetenv(&environment);
}

void InterfaceBase::silenceHostOutputs(float* const* outputs, int32_t frames) const noexcept {
  if (outputs == nullptr || frames <= 0) return;
  for (uint32_t c = 0; c < m_outputs; ++c)
    if (outputs[c] != nullptr) std::memset(outputs[c], 0, size_t(frames) * sizeof(float));
}

void InterfaceBase::wrapHostBuffers(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  // Each block points at the next channels of the host's arrays; channels
  // a group has beyond the host's count get no buffer.
  uint32_t index = 0;
  for (auto& b : m_hostInputs->blocks) {
    for (uint32_t c = 0; c < b->channelCount; ++c) {
      const uint32_t k = index + c;
      m_hostInputPointers[k] = (inputs != nullptr && k < m_inputs) ? const_cast<float*>(inputs[k]) : nullptr;
    }
    b->borrow(inputs != nullptr ? m_hostInputPointers.data() + index : nullptr, uint32_t(frames), true);
    index += b->channelCount;
  }
  m_hostInputs->frames = frames;
  m_hostInputs->capacityFrames = uint32_t(frames);
  index = 0;
  for (auto& b : m_hostOutputs->blocks) {
    for (uint32_t c = 0; c < b->channelCount; ++c) {
      const uint32_t k = index + c;
      m_hostOutputPointers[k] = (outputs != nullptr && k < m_outputs) ? outputs[k] : nullptr;
    }
    b->borrow(outputs != nullptr ? m_hostOutputPointers.data() + index : nullptr, uint32_t(frames), false);
    index += b->channelCount;
  }
  m_hostOutputs->frames = frames;
  m_hostOutputs->capacityFrames = uint32_t(frames);
}

void InterfaceBase::cleanHostOutputs() noexcept {
  for (auto& bp : m_hostOutputs->blocks) {
    AudioBlock& b = *bp;
    if (b.channels == nullptr) continue;
    for (uint32_t c = 0; c < b.channelCount; ++c) {
      if (!b.allSilent && !b.isChannelSilent(c)) continue;
      float* x = b.channel(c);
      if (x != nullptr) std::memset(x, 0, size_t(b.frames) * sizeof(float));
      b.setChannelSilent(c, true);
      b.levels[c].level = 0.0f;
    }
  }
}

bool InterfaceBase::processHostBlock(const float* const* inputs, float* const* outputs, int32_t frames,
                                     const HostMidiMessage* midi, int32_t midiCount) noexcept {
  if (frames <= 0) return false;
  // The host's process call: this thread is the audio thread until it
  // returns.
  const AudioContextScope audioContext;
  if (frames > kMaxHostBlock) {
    m_refusedBlocks.fetch_add(1, std::memory_order_relaxed);
    silenceHostOutputs(outputs, frames);
    return false;
  }
  if (!isProcessingEnabled()) {
    silenceHostOutputs(outputs, frames);
    return false;
  }
  std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
  if (!lock.owns_lock() || !isProcessingEnabled() || m_hostOutputs == nullptr || m_hostInputs == nullptr) {
    silenceHostOutputs(outputs, frames);
    return false;
  }
  prepareTransport(frames);
  for (int32_t i = 0; midi != nullptr && i < midiCount; ++i) insertHostMidi(midi[i]);
  takePendingEvents();
  wrapHostBuffers(inputs, outputs, frames);
  processBlock();
  cleanHostOutputs();
  return true;
}

// ---------------------------------------------------------------------------
// Events

void InterfaceBase::prepareTransport(int32_t hostFrames) noexcept {
  m_blockInternalFrames = m_resampling ? m_inputConverter.outputFrameCount(hostFrames) : hostFrames;
  if (!m_clock) return;
  TransportInfo info;
  try {
    getTransportInfo(info);
  } catch (...) {
    info = TransportInfo{};
  }
  m_clock->update(info, hostFrames);
  m_clock->emitTransportEvents(m_events.list, eventNeeds());
}

bool InterfaceBase::insertHostMidi(const HostMidiMessage& message) noexcept {
  if ((eventNeeds() & kWantsMidi) == 0) return false;
  if (message.status < 0x80 || message.status >= 0xF0) return false;
  int64_t position = message.frame;
  if (m_scaleEventPositions) position = int64_t(double(position) * m_eventPositionScale);
  position = std::clamp<int64_t>(position, 0, std::max<int32_t>(m_blockInternalFrames - 1, 0));
  HostEvent e = HostEvent::midi(int32_t(position), midiSourceId(), HostEvent::kChannelMessage, message.status,
                                message.data1, message.data2);
  const uint8_t kind = message.status & 0xF0;
  if ((kind == 0x80 || kind == 0x90) && message.detune != 0) e.setDetune((float(message.detune) + 64.0f) / 128.0f);
  return m_events.list.insertCopy(int32_t(position), e);
}

void InterfaceBase::takePendingEvents() noexcept { m_events.takePending(m_scaleEventPositions, m_eventPositionScale); }

void InterfaceBase::queueParameterChange(int32_t index, float value) noexcept {
  if ((eventNeeds() & kWantsParameters) == 0) return;
  const HostEvent e = HostEvent::parameter(index, value);
  if (onAudioThread()) {
    m_events.postRealtime(e);
    return;
  }
  try {
    m_events.post(e);
  } catch (...) {
    m_events.pool.countDropped();
  }
}

void InterfaceBase::applyQueuedHostChanges() {
  // Checked before the mutex too: while audio runs, a reader (a host
  // polling parameters) never takes the mutex from the blocks.
  if (onAudioThread() || m_events.pending.empty() || isProcessing()) return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Under the mutex no block runs; a block that ran meanwhile has taken
  // the changes already.
  if (isProcessing() || !m_instrument) return;
  m_events.takePending(false, 1.0);
  try {
    for (const HostEventNode* n = m_events.list.first(); n != nullptr; n = n->next) {
      const HostEvent& e = n->event;
      if (e.type == HostEvent::kParameter && e.subKind() == HostEvent::kHostChange)
        m_instrument->setParameter(e.parameterIndex(), e.parameterValue(), 0);
    }
  } catch (...) {
    // The nodes go back to the pool whatever the instrument reports.
  }
  recycleBlockEvents();
}

void InterfaceBase::applyHostParameter(int32_t index, float value) {
  if (onAudioThread() || isProcessing()) {
    queueParameterChange(index, value);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_instrument) m_instrument->setParameter(index, value, 0);
}

bool InterfaceBase::nextEvent(int32_t position, HostEvent& event, int32_t& nextPosition) noexcept {
  return m_events.list.next(m_cursor, position, event, nextPosition);
}

bool InterfaceBase::nextEvent(const HostEventNode*& cursor, int32_t frame, HostEvent& event,
                              int32_t& nextPosition) const noexcept {
  return m_events.list.next(cursor, frame, event, nextPosition);
}

void InterfaceBase::queueEdit(int32_t index, float value, int32_t subKind, int32_t mode) {
  if (!m_queueEdits.load(std::memory_order_relaxed)) return;
  const HostEvent e = HostEvent::parameter(index, value, subKind);
  if (mode == 2 || onAudioThread())
    m_notifications.postRealtime(e);
  else
    m_notifications.tryPost(e);  // grows up to kMaxNotificationNodes
}

// The host's edit calls are user-interface calls: from the audio context
// they are queued like the other modes and delivered later off it.
void InterfaceBase::beginEdit(int32_t index, int32_t mode) {
  if (mode == 1 && !onAudioThread())
    hostBeginEdit(index);
  else
    queueEdit(index, 0.0f, HostEvent::kBeginEdit, mode);
}

void InterfaceBase::automate(int32_t index, float value, int32_t mode) {
  if (mode == 1 && !onAudioThread())
    hostAutomate(index, value);
  else
    queueEdit(index, value, HostEvent::kAutomate, mode);
}

void InterfaceBase::endEdit(int32_t index, int32_t mode) {
  if (mode == 1 && !onAudioThread())
    hostEndEdit(index);
  else
    queueEdit(index, 0.0f, HostEvent::kEndEdit, mode);
}

bool InterfaceBase::drainNotifications(const std::function<void(const HostEvent&)>& callback) {
  // Two threads walking and recycling the one list would give nodes back
  // twice and hand out nodes that are still being walked.
  if (m_draining.exchange(true, std::memory_order_acquire)) return false;
  m_notifications.takePending(false, 1.0);
  for (const HostEventNode* n = m_notifications.list.first(); n != nullptr; n = n->next) {
    if (!callback) continue;
    try {
      callback(n->event);
    } catch (...) {
      // One failed delivery does not hold back the others, nor leave the
      // nodes out of the pool.
    }
  }
  m_notifications.recycle();
  m_draining.store(false, std::memory_order_release);
  return true;
}

void InterfaceBase::notify(int32_t code, const void* data, int64_t length) {
  std::lock_guard<std::mutex> lock(m_listenerMutex);
  if (m_listener) m_listener(code, data, length);
}

void InterfaceBase::setNotificationListener(NotificationListener listener) {
  std::lock_guard<std::mutex> lock(m_listenerMutex);
  m_listener = std::move(listener);
}

// ---------------------------------------------------------------------------
// Properties

void InterfaceBase::transformChallenge(uint8_t* challenge) {
  static const uint64_t kKeys[3] = {0x6A09E667F3BCC908ull, 0xBB67AE8584CAA73Bull, 0x3C6EF372FE94F82Bull};
  uint64_t lane[3];
  std::memcpy(lane, challenge, sizeof lane);
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < 3; ++i) {
      lane[i] ^= kKeys[(i + round) % 3];
      lane[i] *= 0x9E3779B97F4A7C15ull;
      lane[i] = rotl(lane[i], 23 + round) + lane[(i + 2) % 3];
    }
  }
  std::memcpy(challenge, lane, sizeof lane);
}

bool InterfaceBase::queryPropertySize(int32_t id, uint64_t& size, bool& writable) {
  writable = false;
  switch (id) {
    case 0:
      size = 0;
      return true;
    case 1:
      size = 24;
      return true;
    case 5:
      size = 280;
      return true;
    default:
      return false;
  }
}

bool InterfaceBase::getProperty(int32_t id, void* data) {
  if (id == 0) return true;
  if (data == nullptr) return false;
  if (id == 1) {
    int32_t first;
    std::memcpy(&first, data, sizeof first);
    if (first != 1) return false;
    transformChallenge(static_cast<uint8_t*>(data));
    return true;
  }
  if (id == 5) {
    ParameterTextRequest request;
    std::memcpy(&request, data, sizeof request);
    if (request.capacity == 0 || request.buffer == nullptr || !m_instrument) return false;
    std::string text;
    if (!m_instrument->getParameterDisplay(request.index, request.value, text)) return false;
    const uint64_t copied = std::min<uint64_t>(request.capacity, text.size());
    std::memcpy(request.buffer, text.data(), size_t(copied));
    // Zero padding up to the capacity (bounded: a capacity far beyond any
    // text is a host's error, not a reason to write megabytes).
    const uint64_t padTo = std::min<uint64_t>(request.capacity, std::max<uint64_t>(copied, 4096));
    if (padTo > copied) std::memset(request.buffer + copied, 0, size_t(padTo - copied));
    return true;
  }
  return false;
}

bool InterfaceBase::setProperty(int32_t id, void* data, int32_t flag) {
  if (id != 1 || flag != 0 || data == nullptr) return false;
  int32_t first;
  std::memcpy(&first, data, sizeof first);
  if (first != 1) return false;
  transformChallenge(static_cast<uint8_t*>(data));
  return true;
}

}  // namespace VL::AB
