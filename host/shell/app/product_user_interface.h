#pragma once

// The product's user interface as the product's application starts and uses
// it. The user interface is built in the layers above the plug-in shell, so
// the shell never names it: the exported module hands it to the application
// module when the library is loaded, and tests hand their own. An empty
// member leaves its step out (no QML registrations, no editor, no effects
// library).

#include <functional>
#include <memory>

namespace VL::AB {
class Editor;
class IInstrument;
}  // namespace VL::AB

namespace VL::ORA::APP {

struct ProductUserInterface {
  // The application's start-up step 4 (UI thread, before any QML engine
  // exists): the compiled QML documents, the product's QML modules, the
  // shape item types and the mouse-cursor helper, in that order.
  std::function<void()> registerQmlTypes;
  // A new editor for the instrument, owned by the caller, or null when none
  // can be made (UI thread). May throw: the application reports it and
  // answers no editor.
  std::function<VL::AB::Editor*(VL::AB::IInstrument*)> createEditor;
  // The application's start-up step 8: loads the effects library of the
  // wrapped effects and returns its one lasting owner, which the
  // application holds until it ends. Throws std::exception saying why the
  // library is not available.
  std::function<std::shared_ptr<void>()> loadEffectsLibrary;
};

}  // namespace VL::ORA::APP
