#pragma once

// The application layers of a VST 2 plug-in:
// - VL::QT::App, the UI application running on Qt inside the host;
// - VL::VST2::AppHeadless<Base, Instrument, PlugIn>, which answers the
//   create-plug-in event (110001) and marks the process as a VST plug-in;
// - VL::VST2::App<Base, Instrument, PlugIn>, which adds the editor event
//   (101001) and createEditor.
// The product's application derives from App with its own instrument and
// plug-in classes and supplies the creation itself (createPlugIn).

#include <string>

#include "app/app_module.h"
#include "app/application.h"
#include "app/event_target.h"
#include "host/shell/app/plugin_requests.h"

namespace VL::QT {

// The UI application on Qt.
class App : public VL::UIA::Application {
 public:
  App() = default;
};

}  // namespace VL::QT

namespace VL::VST2 {

// The plug-in format code of VST 2 (pluginFormatName gives "VST").
constexpr uint32_t kPluginFormatVst2 = 2;

template <class Base, class Instrument, class PlugIn>
class AppHeadless : public Base {
 public:
  using InstrumentType = Instrument;
  using PlugInType = PlugIn;

  AppHeadless() { VL::UIA::setPluginFormat(kPluginFormatVst2); }

  // A plug-in is no standalone application: the type text is empty.
  std::string applicationType() const override { return std::string(); }

  bool initialise() override { return Base::initialise(); }
  void deinitialise(bool created) override { Base::deinitialise(created); }

  // 110001 creates the plug-in and its instrument; everything else goes to
  // the base application.
  bool handleEvent(int id, void* data, int extra) override {
    if (id == VL::UIA::kEventCreatePlugIn) {
      if (!data) return false;
      return createPlugIn(*static_cast<CreatePlugInRequest*>(data), false);
    }
    return Base::handleEvent(id, data, extra);
  }

 protected:
  // Creates the plug-in object for the request and the instrument behind
  // it and initialises its host interface; with applyRatePolicy also the
  // instrument's sample-rate policy. On success the request names the
  // plug-in and its descriptor and true is answered; on failure nothing is
  // left behind and false is answered.
  virtual bool createPlugIn(CreatePlugInRequest& request, bool applyRatePolicy) = 0;
};

template <class Base, class Instrument, class PlugIn>
class App : public AppHeadless<Base, Instrument, PlugIn> {
 public:
  App() = default;

  // The editor for the request's instrument, owned by the caller; null
  // when none can be made.
  virtual VL::AB::Editor* createEditor(CreateEditorRequest& request) {
    (void)request;
    return nullptr;
  }

  // 101001 asks for an editor and is handled whether one was made or not.
  bool handleEvent(int id, void* data, int extra) override {
    if (id == VL::UIA::kEventOpenEditor) {
      if (!data) return false;
      auto& request = *static_cast<CreateEditorRequest*>(data);
      request.editor = createEditor(request);
      return true;
    }
    return AppHeadless<Base, Instrument, PlugIn>::handleEvent(id, data, extra);
  }
};

}  // namespace VL::VST2
