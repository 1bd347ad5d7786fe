#pragma once

// The editor's command wiring: what each signal of the interface objects
// and each notice of the rack document runs (connected once, in the
// editor's constructor), and the reactions the editor carries out itself:
// the in-window message box, the confirmations, the status text and import
// progress, sound design mode, the power button, undo and redo from the
// menus and the Help pages. The definitions are AmporaEditor's members
// (editor_commands.cpp).
//
// The Help pages' addresses are settings values of the product's user key
// without a default; an empty one is reported as kNoWebAddressText.

namespace vl::ampora::gui {

// The settings values of the three Help pages.
constexpr const char* kProductPageUrlValue = "ProductPageUrl";
constexpr const char* kKnowledgeBaseUrlValue = "KnowledgeBaseUrl";
constexpr const char* kManualUrlValue = "ManualUrl";
constexpr const char* kUsageDataArticleUrlValue = "UsageDataArticleUrl";
constexpr const char* kNoWebAddressText = "No web address is configured.";

// The texts of the confirmations and notices.
constexpr const char* kLoadGlobalControlsQuestion =
    "This will replace all MIDI controls and Macro assignments.\nDo you wish to continue?";
constexpr const char* kOverwriteFactoryQuestion =
    "\tWARNING!\nThis will overwrite the existing factory preset!\n\tProceed?";
constexpr const char* kResetLibraryQuestion =
    "Resetting the library removes your tags and orders of presets at the next start. Do you want to reset it?";
constexpr const char* kResetLibraryNotice = "You need to restart Ampora now to complete resetting the library.";

// The MIDI mode of a parameter assignment (as opposed to the preset
// commands 2 and 3).
constexpr int kParameterAssignmentMode = 8;

}  // namespace vl::ampora::gui
