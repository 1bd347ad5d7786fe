#include "host/module/product_user_interface.h"

#include "ui/controls/audio_components_common.h"
#include "ui/editor/editor_factory.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/editor/rodedor_effect_loader.h"
#include "ui/glue/ui_types.h"
#include "ui/libs/quick_shapes.h"
#include "ui/panels/panel_maker.h"
#include "ui/qml/ampora_qml_resources.h"

namespace VL::ORA::APP {

ProductUserInterface productUserInterface() {
  ProductUserInterface ui;
  ui.registerQmlTypes = [] {
    vl::ampora::qml::initAmporaQmlResources();
    vl::ampora::gui::registerProductQmlModules();
    // The panels' control library: its bundles and registry, then its
    // native value menu type.
    vl::halvex::audiocomponentscommon::initAudioComponentsCommonResources();
    vl::halvex::audiocomponentscommon::registerControlMenuQmlType();
    vl::quick::registerShapeItemTypes();
    vl::quick::registerMouseCursorHelper();
    // The interface types (once per process), and the components' panels.
    vl::ampora::qt::registerUiMetaTypes();
    vl::ampora::qt::registerUiQmlTypes();
    vl::ampora::qt::registerUiUncreatableTypes();
    vl::ampora::qt::installComponentPanelMaker();
  };
  ui.createEditor = [](VL::AB::IInstrument* instrument) { return vl::ampora::gui::createAmporaEditor(instrument); };
  ui.loadEffectsLibrary = []() -> std::shared_ptr<void> { return vl::ampora::gui::getRodedorEffectLoader(); };
  return ui;
}

}  // namespace VL::ORA::APP
