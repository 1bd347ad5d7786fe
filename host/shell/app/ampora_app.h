#pragma once

// The product's application: created once per process with the first
// plug-in instance, it starts the product's own services (preset database,
// QML registrations, Cmajor host, usage tracking, effects library) and
// answers the events through which the VST bridge asks for a plug-in object
// (110001) and an editor (101001). The QML registrations, the editor and the
// effects library come from the user interface it is given.

#include <memory>
#include <string>

#include "host/shell/app/product_user_interface.h"
#include "host/shell/app/vst2_app.h"
#include "rack/component/cmajor_engine_cache.h"

class AmporaPlugIn;

namespace VL::ORA::AUDIO {
class AmporaInstrument;
}

namespace VL::ORA::APP {

class AmporaApp : public VL::VST2::App<VL::QT::App, VL::ORA::AUDIO::AmporaInstrument, AmporaPlugIn> {
 public:
  using Base = VL::VST2::App<VL::QT::App, VL::ORA::AUDIO::AmporaInstrument, AmporaPlugIn>;

  explicit AmporaApp(ProductUserInterface userInterface = {});
  // Releases the effects library, then the base application.
  ~AmporaApp() override;

  // The start-up steps in their fixed order (the Vezezar Azov's setups are
  // registered after the effects library); false only when the base
  // application's initialisation fails.
  bool initialise() override;
  // Base de-initialisation, then usage tracking and the preset database
  // are stopped (their errors are swallowed) and the setup registry is
  // cleared.
  void deinitialise(bool created) override;

  // 110001: plug-in and instrument with the sample-rate policy; 101001:
  // an editor (possibly none); others: the base application.
  bool handleEvent(int id, void* data, int extra) override;
  VL::AB::Editor* createEditor(VL::VST2::CreateEditorRequest& request) override;

  // True from the end of a successful initialise until deinitialise.
  bool isInitialised() const { return initialised_; }
  // The convolution content folder read at start-up (empty when unset).
  const std::string& convolutionContentFolder() const { return convolutionContentFolder_; }
  // The effects library's lasting owner; null when the library is not
  // available.
  const std::shared_ptr<void>& effectLoader() const { return effectLoader_; }
  // Why the effects library is not available (empty when it is, or when the
  // user interface loads none).
  const std::string& effectLoaderError() const { return effectLoaderError_; }
  // One Cmajor engine per component type for every plug-in instance of the
  // process; the rack reaches it through its instrument.
  VL::ORA::COMP::CmajorEngineCache& cmajorEngineCache() { return cmajorEngineCache_; }
  // The running product application's cache; null when there is none.
  static VL::ORA::COMP::CmajorEngineCache* runningCmajorEngineCache();

 protected:
  bool createPlugIn(VL::VST2::CreatePlugInRequest& request, bool applyRatePolicy) override;

 private:
  ProductUserInterface userInterface_;
  bool initialised_ = false;
  std::string convolutionContentFolder_;
  std::shared_ptr<void> effectLoader_;
  std::string effectLoaderError_;
  VL::ORA::COMP::CmajorEngineCache cmajorEngineCache_;
};

}  // namespace VL::ORA::APP
