#pragma once

// The user interface's part of the rack document: the editor's view size
// and height, the browser's visibility, the editor-layout data of older
// documents, the preferences window height, the two output meter values
// that the audio rack writes, and the channel through which the rack
// databases post messages (errors) to the user interface. It also gives the
// preferences the five program-wide switches that live in the settings
// rather than in the document.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/xml.h"
#include "rack/component/component_registries.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class Stream;
}

namespace VL::ORA::DB {

class UIDatabase : public DatabaseOwner, public VL::ORA::COMP::UserMessageSink {
 public:
  using MessageListener = std::function<void(const std::string& text, const std::string& title)>;

  // Reads "VirtualXKStyle" (0 when absent).
  UIDatabase();
  ~UIDatabase() override;

  // Appends "uidatabase" ("formmanager" false, "viewsize", "editorheight",
  // "browservisible").
  void writeXml(VL::GP::XmlNode& root) const;
  // Reads "uidatabase" under the root. A document of the older layout
  // ("formmanager" true) gives its whole element to the pending
  // editor-layout data and changes nothing else.
  void readXml(const VL::GP::XmlNode& root);
  // The binary form of older documents: one chunk block (tag 2) with a
  // single byte 0; reading takes the byte (when the tag is above 1) and
  // uses nothing. Writing throws ChunkBlockError when the stream fails.
  void writeChunk(VL::GP::Stream& stream) const;
  void readChunk(VL::GP::Stream& stream);

  // The switches: each reads its setting (with its default), writes the
  // opposite and answers whether the write succeeded.
  bool toggleShowTooltips();
  bool toggleShowLegacyComponents();
  bool toggleShowSidechainInToolbar();
  bool toggleWheelForControls();
  bool toggleTouchscreenMode();

  int32_t viewSize() const { return viewSize_; }
  void setViewSize(int32_t size) { viewSize_ = size; }
  int32_t editorHeight() const { return editorHeight_; }
  void setEditorHeight(int32_t height) { editorHeight_ = height; }
  bool browserVisible() const { return browserVisible_; }
  void setBrowserVisible(bool visible) { browserVisible_ = visible; }
  int32_t preferencesWindowHeight() const { return preferencesHeight_; }
  void setPreferencesWindowHeight(int32_t height) { preferencesHeight_ = height; }
  int32_t virtualXkStyle() const { return virtualXkStyle_; }
  bool formManagerDataPending() const { return formManagerDataPending_; }
  // Root "pending-formmanager-data" with the older documents' elements
  // below it; made when the first such element arrives (empty before).
  const VL::GP::Document& pendingFormManagerData() const { return pendingFormManagerData_; }

  // The output meter: the highest peak of the processed sections since the
  // last take (audio thread raises, the editor's tick takes), so a click in
  // one section between two reads is still shown.
  void setMeters(float left, float right) noexcept {
    raise(meterLeft_, left);
    raise(meterRight_, right);
  }
  // The peaks since the last take, each reset to 0 (any thread).
  void takeMeters(float& left, float& right) noexcept {
    left = meterLeft_.exchange(0.0f, std::memory_order_relaxed);
    right = meterRight_.exchange(0.0f, std::memory_order_relaxed);
  }
  float meterLeft() const { return meterLeft_.load(std::memory_order_relaxed); }
  float meterRight() const { return meterRight_.load(std::memory_order_relaxed); }

  // An empty listener is not kept (posting never calls an empty function).
  void addMessageListener(int32_t key, MessageListener listener);
  void removeMessageListener(int32_t key);
  // Calls every listener in key order with its own copies of the text and
  // the title, on the calling thread, under the listeners' recursive mutex
  // (a listener may post again but must not wait for another thread that
  // posts).
  void postMessage(const std::string& text, const std::string& title) override;

 private:
  std::recursive_mutex listenersMutex_;
  std::map<int32_t, MessageListener> listeners_;
  int32_t virtualXkStyle_ = 0;
  VL::GP::Document pendingFormManagerData_;
  bool formManagerDataPending_ = false;
  int32_t viewSize_ = 0;
  int32_t editorHeight_ = 0;
  bool browserVisible_ = true;
  int32_t preferencesHeight_ = 0;
  static void raise(std::atomic<float>& held, float value) noexcept {
    float now = held.load(std::memory_order_relaxed);
    // Not-a-number never compares greater, so it is never kept.
    while (value > now && !held.compare_exchange_weak(now, value, std::memory_order_relaxed)) {
    }
  }

  std::atomic<float> meterLeft_{0.0f};
  std::atomic<float> meterRight_{0.0f};
};

// The switches of the user interface's preferences, read without a rack
// document (false when absent).
bool readShowLegacyComponentsSetting();
bool readTouchscreenModeSetting();
bool readWheelForControlsSetting();

}  // namespace VL::ORA::DB
