// The editor's command wiring and the reactions it carries out itself
// (see editor_commands.h).

#include "ui/editor/editor_commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "platform/registry.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/component_descriptor.h"
#include "rack/component/undo.h"
#include "rack/database/components_database.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "ui/editor/ampora_editor.h"
#include "ui/objects/panel/parameter_bridge_qt.h"
#include "ui/objects/panel/parameter_control_menu.h"
#include "ui/controls/popup_menu.h"
#include "ui/objects/rack/rack_connector.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_menu.h"
#include "ui/objects/rack/rack_model.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/application_menu.h"
#include "ui/objects/shell/command_menu.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/preferences.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"
#include "ui/panels/panel_maker.h"

namespace vl::ampora::gui {

using vl::ampora::qt::QMessageBoxButton;
using vl::ampora::qt::QVisibleOverlay;

namespace {

QString translated(const char* text) { return QCoreApplication::translate("AmporaEditor", text); }

// A key for this editor's subscriptions, unique in the process.
int32_t nextSubscriptionKey() {
  static std::atomic<int32_t> next{0x45440000};
  return next.fetch_add(1);
}

VL::ORA::DB::AbstractEventDatabase* controllerDatabase(VL::ORA::DB::Database* document) {
  VL::ORA::DB::RealTimeControlDatabase* realTime = document != nullptr ? document->realTimeControlDatabase() : nullptr;
  return realTime != nullptr ? &realTime->remoteControl().events() : nullptr;
}

// The rack preset commands' MIDI assignments (the command menu's target),
// kept by the rack document's controller database.
class RackCommandMidi : public vl::ampora::qt::CommandMidiTarget {
 public:
  explicit RackCommandMidi(VL::ORA::DB::Database* document) : document_(document) {}
  void learnCommandMidiControl(int commandKind) override {
    if (auto* controls = controllerDatabase(document_)) controls->requestEventKind(commandKind);
  }
  std::string commandMidiControlText(int commandKind) const override {
    auto* controls = controllerDatabase(document_);
    return controls != nullptr ? controls->midiControlTextForMode(commandKind) : std::string();
  }
  void clearCommandMidiControl(int commandKind) override {
    if (auto* controls = controllerDatabase(document_)) controls->clearMidiControlOfMode(commandKind);
  }

 private:
  VL::ORA::DB::Database* document_;
};

}  // namespace

VL::PM::UndoBuffer* AmporaEditor::undoBuffer() const {
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  return document != nullptr ? document->undoBuffer() : nullptr;
}

// --- Wiring ----------------------------------------------------------------------------

void AmporaEditor::setupRackMenu() {
  // Built once (the editor's connections hold the objects); built again
  // for each new window, so the popups open over it.
  if (!rackMenu_) rackMenu_ = std::make_unique<vl::ampora::qt::QRackMenu>();
  if (!controlMenu_)
    controlMenu_ = std::make_unique<vl::ampora::qt::QControlMenu>(this);
  else
    controlMenu_->buildMenu(this, false, true, false);
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  VL::ORA::DB::ComponentsDatabase* types = document != nullptr ? document->componentsDatabase() : nullptr;
  std::map<int32_t, std::string> categories;
  std::vector<vl::ampora::qt::QRackMenu::ComponentEntry> entries;
  if (types != nullptr) {
    categories = types->categoryNames();
    // Only types that make sound and have a panel: the others would add a
    // silent component the rack cannot show.
    for (const VL::ORA::COMP::ComponentDescriptor* descriptor : types->allDescriptors()) {
      if (descriptor == nullptr || VL::ORA::DB::isFixedComponentType(descriptor->typeId())) continue;
      if (vl::ampora::qt::panelFactory(descriptor->typeId()) == nullptr) continue;
      if (descriptor->typeId() == vl::ampora::qt::QRackConnector::kGlobalFxType) continue;
      entries.push_back({descriptor->typeId(), descriptor->name(), descriptor->category()});
    }
  }
  rackMenu_->initialise(
      this, standalone_, categories, entries, [this] { return undoCommandName(); },
      [this] { return redoCommandName(); });
}

void AmporaEditor::setupCommands() {
  using vl::ampora::qt::QApplicationMenu;
  using vl::ampora::qt::QPreferences;
  using vl::ampora::qt::QRackMenu;
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  subscriptionKey_ = nextSubscriptionKey();

  // The document's notices.
  if (document != nullptr && document->uiDatabase() != nullptr) {
    document->uiDatabase()->addMessageListener(
        subscriptionKey_, [this](const std::string& text, const std::string& title) {
          showMessageBox(QString::fromUtf8(title.c_str()), QString::fromUtf8(text.c_str()),
                         {QMessageBoxButton(translated("OK"))});
        });
  }
  if (document != nullptr) commandMidi_ = std::make_unique<RackCommandMidi>(document);
  if (VL::ORA::DB::AbstractEventDatabase* controls = controllerDatabase(document)) {
    // A learned controller (the next MIDI event after "Learn MIDI
    // Control"), reported on the user-interface thread by the controllers'
    // timer.
    controls->setEventListener(
        subscriptionKey_, [this](int32_t code, VL::ORA::COMP::ParameterBase* parameter, int32_t kind) {
          assignControllerChecked(code, parameter, parameter != nullptr ? kParameterAssignmentMode : kind);
        });
  }

  // Preferences.
  connect(
      preferences_, &QPreferences::aq5InstallationNotFound, this, [this](const QString& text) { showMessage(text); },
      Qt::DirectConnection);
  connect(preferences_, &QPreferences::wheelForControlsEnabledChanged, this, &AmporaEditor::updateWheelForControls);
  updateWheelForControls();
  connect(preferences_, &QPreferences::resetLibraryTriggered, this,
          [this] { showMessage(translated(kResetLibraryNotice)); });
  connect(preferences_, &QPreferences::midiChannelChanged, this, [] {});
  connect(preferences_, &QPreferences::touchscreenModeEnabledChanged, this,
          [] { QPreferences::applyTouchscreenSetting(); });
  QPreferences::applyTouchscreenSetting();

  connectApplicationMenu();

  // The rack header and the message box.
  if (rackHeader_ != nullptr)
    connect(rackHeader_, &vl::ampora::qt::QRackHeader::saveCurrentPreset, this,
            &AmporaEditor::saveCurrentPresetChecked);
  connect(messageBoxViewModel_, &vl::ampora::qt::QMessageBoxViewModel::updated, this,
          [this] { visibleOverlay_->setConfirmationOverlay(QVisibleOverlay::ConfirmationOverlay::MessageBoxOverlay); });

  // The rack menu.
  QRackMenu* rackMenu = rackMenu_.get();
  connect(rackMenu, &QRackMenu::appendComponentAction, this,
          [this](ulong componentId, vl::ampora::qt::QComponentUI* reference) {
            if (rackConnector_ != nullptr && componentId <= 0x7FFFFFFFul)
              rackConnector_->appendComponent(int(componentId), reference);
          });
  connect(rackMenu, &QRackMenu::cutAction, this, &AmporaEditor::cutComponents);
  connect(rackMenu, &QRackMenu::copyAction, this, &AmporaEditor::copyComponents);
  connect(rackMenu, &QRackMenu::pasteAction, this, &AmporaEditor::pasteComponents);
  connect(rackMenu, &QRackMenu::deleteAction, this, &AmporaEditor::deleteComponents);
  connect(rackMenu, &QRackMenu::undoAction, this, &AmporaEditor::undoLastCommand);
  connect(rackMenu, &QRackMenu::redoAction, this, &AmporaEditor::redoLastCommand);
  connect(rackMenu, &QRackMenu::enableDisableAutomationAction, this, [this](vl::ampora::qt::QComponentUI* panel) {
    if (rackConnector_ != nullptr && panel != nullptr) rackConnector_->enableDisableAutomation(panel);
  });
  connect(rackMenu, &QRackMenu::cleanupAutomationAction, this, [document] {
    if (document != nullptr && document->realTimeControlDatabase() != nullptr)
      document->realTimeControlDatabase()->hostAutomation().rebuildAndAnnounce(VL::ORA::DB::AutomationPart::kRack);
  });
  connect(rackMenu, &QRackMenu::clearAllMidiControlsAction, this, [document] {
    if (auto* controls = controllerDatabase(document)) controls->clearAllMidiControls();
  });
  connect(rackMenu, &QRackMenu::clearAllGlobalMidiControlsAction, this, [document] {
    if (auto* controls = controllerDatabase(document)) controls->clearAllGlobalMidiControls();
  });
  connect(rackMenu, &QRackMenu::saveGlobalControlsAction, this, [this, document] {
    auto* controls = controllerDatabase(document);
    if (controls != nullptr && !controls->saveControllerFile())
      showMessage(translated("The global MIDI controls could not be saved."));
  });
  connect(rackMenu, &QRackMenu::loadGlobalControlsAction, this, &AmporaEditor::confirmLoadGlobalControls);
  if (rack_ != nullptr)
    connect(rack_, &vl::ampora::qt::QRack::showMenuRequested, this, &AmporaEditor::onShowMenuRequested);

  // The title bar.
  connect(titleBar_, &vl::ampora::qt::QTitleBar::powerButtonClicked, this, &AmporaEditor::onPowerButtonClicked);
}

void AmporaEditor::makeApplicationMenu() {
  applicationMenu_ = std::make_unique<vl::ampora::qt::QApplicationMenu>(
      keyboardHandler_.get(), new vl::halvex::audiocomponentscommon::QPopupMenu(this),
      [this] { return undoCommandName(); }, [this] { return redoCommandName(); },
      [this] { return rack_ != nullptr && rack_->getNumSelectedComponents() > 0; }, standalone_);
}

void AmporaEditor::connectApplicationMenu() {
  using vl::ampora::qt::QApplicationMenu;
  QApplicationMenu* menu = applicationMenu_.get();
  connect(menu, &QApplicationMenu::showPreferences, this, &AmporaEditor::showPreferences);
  connect(menu, &QApplicationMenu::newAction, this, [this] {
    if (rackConnector_ != nullptr) rackConnector_->clearRack();
    showRackPresetSaveNewAsOverlay();
  });
  connect(menu, &QApplicationMenu::saveAction, this, [this] {
    if (currentPresetSaver_) currentPresetSaver_();
  });
  connect(menu, &QApplicationMenu::saveAsAction, this, &AmporaEditor::showRackPresetSaveCurrentAsOverlay);
  connect(menu, &QApplicationMenu::undoAction, this, &AmporaEditor::undoLastCommand);
  connect(menu, &QApplicationMenu::redoAction, this, &AmporaEditor::redoLastCommand);
  connect(menu, &QApplicationMenu::cutAction, this, &AmporaEditor::cutComponents);
  connect(menu, &QApplicationMenu::copyAction, this, &AmporaEditor::copyComponents);
  connect(menu, &QApplicationMenu::pasteAction, this, &AmporaEditor::pasteComponents);
  connect(menu, &QApplicationMenu::deleteAction, this, &AmporaEditor::deleteComponents);
  connect(menu, &QApplicationMenu::selectAllAction, this, &AmporaEditor::selectAllComponents);
  connect(menu, &QApplicationMenu::openWebPage, this, [this] { openHelpPage(0); });
  connect(menu, &QApplicationMenu::openKnowledgeBase, this, [this] { openHelpPage(1); });
  connect(menu, &QApplicationMenu::openManual, this, [this] { openHelpPage(2); });
}

// --- Clipboard commands ------------------------------------------------------------------

void AmporaEditor::cutComponents() {
  if (rackConnector_ == nullptr) return;
  rackConnector_->rack().cutComponents();
  rackConnector_->syncSelectionFlags();
}

void AmporaEditor::copyComponents() {
  if (rackConnector_ != nullptr) rackConnector_->rack().copyComponents();
}

void AmporaEditor::pasteComponents() {
  if (rackConnector_ == nullptr) return;
  rackConnector_->rack().pasteComponents();
  rackConnector_->syncSelectionFlags();
}

void AmporaEditor::deleteComponents() {
  if (rackConnector_ != nullptr) rackConnector_->removeSelectedComponents();
}

void AmporaEditor::selectAllComponents() {
  if (rackConnector_ == nullptr) return;
  rackConnector_->rack().selectAll();
  rackConnector_->syncSelectionFlags();
}

// --- Reactions ----------------------------------------------------------------------------

void AmporaEditor::showMessageBox(const QString& title, const QString& text, std::vector<QMessageBoxButton> buttons) {
  messageBoxViewModel_->setContent(title, text, std::move(buttons));
}

void AmporaEditor::showMessage(const QString& text) {
  if (text.isEmpty()) return;
  showMessageBox(QString(), text, {QMessageBoxButton(translated("OK"))});
}

void AmporaEditor::setStatusText(const QString& text) {
  if (text == statusText_) return;
  statusText_ = text;
  emit statusTextChanged();
}

void AmporaEditor::onImportProgress(int kind, float progress) {
  switch (kind) {
    case 0:
      setStatusText(translated("Importing rack presets ..."));
      visibleOverlay_->setStatusOverlay(QVisibleOverlay::StatusOverlay::BrowserScanningStatusOverlay);
      break;
    case 1:
      setStatusText(translated("Importing component presets ..."));
      visibleOverlay_->setStatusOverlay(QVisibleOverlay::StatusOverlay::BrowserScanningStatusOverlay);
      break;
    case 2:
      setStatusText(translated("Import complete"));
      visibleOverlay_->setStatusOverlay(QVisibleOverlay::StatusOverlay::BrowserScanningStatusCompleteOverlay);
      break;
    default:
      break;
  }
  // A progress that is no number shows no progress; the steps are 0.005.
  if (!std::isfinite(progress)) return;
  const float clamped = std::min(std::max(progress, 0.0f), 1.0f);
  const float stepped = float(std::round(double(clamped) * 200.0) * 0.005);
  if (stepped == importProgress_) return;
  importProgress_ = stepped;
  emit importProgressChanged();
}

void AmporaEditor::toggleSoundDesignMode() {
  soundDesignMode_ = !soundDesignMode_;
  preferences_->setAutoSaveAsFactoryPresetsEnabled(soundDesignMode_);
  appInfo_->setSoundDesignMode(soundDesignMode_);
  const QString text =
      translated("Sound design mode %1").arg(soundDesignMode_ ? translated("enabled") : translated("disabled"));
  if (!text.isEmpty()) visibleOverlay_->setStatusOverlay(QVisibleOverlay::StatusOverlay::StatusOverlay);
  setStatusText(text);
}

void AmporaEditor::confirmLoadGlobalControls() {
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  showMessageBox(QString(), translated(kLoadGlobalControlsQuestion),
                 {QMessageBoxButton(translated("NO")), QMessageBoxButton(translated("YES"), [document] {
                    if (auto* controls = controllerDatabase(document)) controls->loadControllerFile();
                  })});
}

void AmporaEditor::confirmResetLibrary() {
  showMessageBox(QString(), translated(kResetLibraryQuestion),
                 {QMessageBoxButton(translated("NO")), QMessageBoxButton(translated("YES"), [this] {
                    if (preferences_ != nullptr) preferences_->resetLibrary();
                  })});
}

void AmporaEditor::saveCurrentPresetChecked() {
  const bool factory = rackHeader_ != nullptr && rackHeader_->currentPresetIsFactory();
  if (factory && appInfo_->isSoundDesignMode()) {
    showMessageBox(QString(), translated(kOverwriteFactoryQuestion),
                   {QMessageBoxButton(translated("NO")), QMessageBoxButton(translated("YES"), [this] {
                      if (currentPresetSaver_) currentPresetSaver_();
                    })});
    return;
  }
  if (currentPresetSaver_) currentPresetSaver_();
}

void AmporaEditor::assignControllerChecked(int controller, VL::ORA::COMP::ParameterBase* parameter, int mode) {
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  VL::ORA::DB::AbstractEventDatabase* controls = controllerDatabase(document);
  if (controls == nullptr) return;
  // A parameter assignment needs its parameter; the commands need none.
  if (mode == kParameterAssignmentMode && parameter == nullptr) return;
  const VL::ORA::DB::BindingCheck check = controls->checkMidiBinding(controller, parameter);
  if (check.kind == 0) {
    controls->addMidiControl(controller, parameter, mode);
  } else if (check.kind == 2) {
    // The parameter may go while the question is open: the answer finds
    // it again by its component's uuid and its identifier, and assigns
    // nothing when it is gone.
    const VL::ORA::COMP::Component* component = parameter != nullptr ? parameter->component() : nullptr;
    const VL::ORA::COMP::Uuid uuid = component != nullptr ? component->uuid() : VL::ORA::COMP::Uuid{};
    const std::string id = parameter != nullptr ? parameter->id() : std::string();
    const bool forParameter = parameter != nullptr;
    auto assign = [this, controller, mode, uuid, id, forParameter] {
      VL::ORA::DB::Database* db = instrument_ != nullptr ? instrument_->database() : nullptr;
      VL::ORA::DB::AbstractEventDatabase* events = controllerDatabase(db);
      if (events == nullptr) return;
      VL::ORA::COMP::ParameterBase* target = nullptr;
      if (forParameter) {
        VL::ORA::DB::SoundDatabase* sound = db->soundDatabase();
        VL::ORA::COMP::Component* owner = sound != nullptr ? sound->rack().findById(uuid) : nullptr;
        target = owner != nullptr && owner->audio() != nullptr ? owner->audio()->findParameter(id) : nullptr;
        if (target == nullptr) return;
      }
      events->addMidiControl(controller, target, mode);
    };
    showMessageBox(QString(), QString::fromUtf8(check.text.c_str()),
                   {QMessageBoxButton(translated("NO")), QMessageBoxButton(translated("YES"), assign)});
  }
}

void AmporaEditor::undoLastCommand() {
  VL::PM::UndoBuffer* undo = undoBuffer();
  if (undo == nullptr) return;
  std::lock_guard<VL::PM::UndoBuffer> lock(*undo);
  if (vl::ampora::qt::ParameterBridgeQt::openTouchCount() > 0) return;
  if (undo->canUndo()) undo->undoStep();
}

void AmporaEditor::redoLastCommand() {
  VL::PM::UndoBuffer* undo = undoBuffer();
  if (undo == nullptr) return;
  std::lock_guard<VL::PM::UndoBuffer> lock(*undo);
  if (vl::ampora::qt::ParameterBridgeQt::openTouchCount() > 0) return;
  if (undo->canRedo()) undo->redoStep();
}

std::string AmporaEditor::undoCommandName() const {
  VL::PM::UndoBuffer* undo = undoBuffer();
  return undo != nullptr ? undo->undoName() : std::string();
}

std::string AmporaEditor::redoCommandName() const {
  VL::PM::UndoBuffer* undo = undoBuffer();
  return undo != nullptr ? undo->redoName() : std::string();
}

void AmporaEditor::onPowerButtonClicked() {
  VL::ORA::DB::SoundDatabase* sound = instrument_ != nullptr ? instrument_->soundDatabase() : nullptr;
  if (sound == nullptr) return;
  switch (sound->state()) {
    case VL::ORA::DB::SoundDatabase::kRunning:
      sound->setStopped();
      break;
    case VL::ORA::DB::SoundDatabase::kStopped:
    case VL::ORA::DB::SoundDatabase::kSilent:
      sound->setRunning();
      break;
    default:
      break;
  }
}

void AmporaEditor::updateWheelForControls() {
  wheelDisabledByPreference_ = !preferences_->wheelForControlsEnabled();
  setWheelForControlsEnabled(!wheelDisabledByPreference_ && !rackScrolling_);
}

void AmporaEditor::openHelpPage(int page) {
  static constexpr const char* kValues[] = {kProductPageUrlValue, kKnowledgeBaseUrlValue, kManualUrlValue};
  if (page < 0 || page > 2) return;
  std::string address;
  VL::GP::registryReadString(kValues[page], "", address, VL::GP::RegistryView::User);
  const QUrl url(QString::fromUtf8(address.c_str()), QUrl::StrictMode);
  if (address.empty() || !url.isValid() || url.isRelative()) {
    showMessage(translated(kNoWebAddressText));
    return;
  }
  if (urlOpener_)
    urlOpener_(url);
  else
    QDesktopServices::openUrl(url);
}

QString AmporaEditor::usageDataArticleUrl() const {
  std::string address;
  VL::GP::registryReadString(kUsageDataArticleUrlValue, "", address, VL::GP::RegistryView::User);
  const QUrl url(QString::fromUtf8(address.c_str()), QUrl::StrictMode);
  if (address.empty() || !url.isValid() || url.isRelative()) return QString();
  return url.toString();
}

void AmporaEditor::openUsageDataArticle() {
  const QString address = usageDataArticleUrl();
  if (address.isEmpty()) return;
  if (urlOpener_)
    urlOpener_(QUrl(address));
  else
    QDesktopServices::openUrl(QUrl(address));
}

}  // namespace vl::ampora::gui
