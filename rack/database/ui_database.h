#pragma once

// The user interface's part of the rack document: the editor's view size
// and height, the browser's visibility, the preferences window height, the
// two output meter values that the audio rack writes, and the channel
// through which the rack databases post messages to the user interface.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "rack/database/database_owner.h"

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::DB {

class UIDatabase : public DatabaseOwner {
 public:
  using MessageListener = std::function<void(const std::string& text, const std::string& title)>;

  // Appends "uidatabase" ("formmanager" false, "viewsize", "editorheight",
  // "browservisible").
  void writeXml(VL::GP::XmlNode& root) const;
  // Reads "uidatabase" under the root; a document of the older layout
  // ("formmanager" true) changes nothing here.
  void readXml(const VL::GP::XmlNode& root);

  int32_t viewSize() const { return viewSize_; }
  void setViewSize(int32_t size) { viewSize_ = size; }
  int32_t editorHeight() const { return editorHeight_; }
  void setEditorHeight(int32_t height) { editorHeight_ = height; }
  bool browserVisible() const { return browserVisible_; }
  void setBrowserVisible(bool visible) { browserVisible_ = visible; }
  int32_t preferencesWindowHeight() const { return preferencesHeight_; }
  void setPreferencesWindowHeight(int32_t height) { preferencesHeight_ = height; }
  bool formManagerDataPending() const { return formManagerDataPending_; }

  // The output peaks of the last processed section (audio thread writes,
  // the title bar reads).
  void setMeters(float left, float right) noexcept {
    meterLeft_.store(left, std::memory_order_relaxed);
    meterRight_.store(right, std::memory_order_relaxed);
  }
  float meterLeft() const { return meterLeft_.load(std::memory_order_relaxed); }
  float meterRight() const { return meterRight_.load(std::memory_order_relaxed); }

  void addMessageListener(int32_t key, MessageListener listener);
  void removeMessageListener(int32_t key);
  // Calls every listener in key order with the text and the title.
  void postMessage(const std::string& text, const std::string& title);

 private:
  std::recursive_mutex listenersMutex_;
  std::map<int32_t, MessageListener> listeners_;
  int32_t viewSize_ = 0;
  int32_t editorHeight_ = 0;
  bool browserVisible_ = true;
  int32_t preferencesHeight_ = 0;
  bool formManagerDataPending_ = false;
  std::atomic<float> meterLeft_{0.0f};
  std::atomic<float> meterRight_{0.0f};
};

}  // namespace VL::ORA::DB
