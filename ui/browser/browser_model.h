#pragma once

// QBrowserModel: the root of the browser's view models, through which QML
// reaches the header (rack or component presets shown), the rack browser,
// the component browser and the info panel. It fills them in a fixed order
// on `reloadBrowser`, refreshes the visible section at once and the hidden
// one at the next switch on `refreshBrowser`, keeps the info panel up to
// date (later, while it is hidden), and defers tag edits to the next turn
// of the event loop.
// Threads: the user-interface thread only.

#include <QObject>
#include <QVariant>

#include <any>
#include <functional>

#include "ui/browser/browser_types.h"
#include "ui/browser/callback_guard.h"
#include "ui/browser/component_browser_model.h"
#include "ui/browser/info_panel_view_model.h"
#include "ui/browser/rack_browser_model.h"
#include "ui/browser/state/browser_state.h"

namespace vl::ampora::qt {

class QBrowserHeaderViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showingComponents READ showingComponents WRITE setShowingComponents NOTIFY showingComponentsChanged)

 public:
  explicit QBrowserHeaderViewModel(bool showingComponents, QObject* parent = nullptr)
      : QObject(parent), showingComponents_(showingComponents) {}

  bool showingComponents() const { return showingComponents_; }
  // Writing the current value changes nothing and emits nothing.
  void setShowingComponents(bool showing);

 signals:
  void showingComponentsChanged();

 private:
  bool showingComponents_;
};

class QBrowserModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool rackPresetInfoVisible READ rackPresetInfoVisible NOTIFY rackPresetInfoVisibleChanged)
  Q_PROPERTY(vl::ampora::qt::QBrowserHeaderViewModel* header READ header CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QRackBrowserModel* rackModel READ rackModel CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QComponentBrowserModel* componentModel READ componentModel CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserInfoPanelViewModel* infoPanelModel READ infoPanelModel CONSTANT)

 public:
  // The holder must contain a browser_state::UserState, which outlives the
  // model; anything else throws std::bad_any_cast and builds nothing.
  QBrowserModel(std::any& stateHolder, BrowserBackends backends, QObject* parent = nullptr);
  ~QBrowserModel() override;

  bool rackPresetInfoVisible() const { return state_->rackPresetInfoVisible && browserVisible_; }
  QBrowserHeaderViewModel* header() const { return header_; }
  QRackBrowserModel* rackModel() const { return rack_; }
  QComponentBrowserModel* componentModel() const { return component_; }
  QBrowserInfoPanelViewModel* infoPanelModel() const { return infoPanel_; }
  bool hasPendingSectionRefresh() const { return static_cast<bool>(pendingSection_); }
  bool hasPendingInfoUpdate() const { return static_cast<bool>(pendingInfo_); }

  void reloadBrowser(const QVariant& presetToSelect);
  void refreshBrowser();
  void refreshFileInfo(const QueryResult::Identifier& identifier) { infoPanel_->refreshFileInfo(identifier); }

  Q_INVOKABLE void showRackPresetInfo(bool visible);

 public slots:
  void setBrowserVisible(bool visible);

 signals:
  void rackPresetInfoVisibleChanged();

 private:
  static browser_state::UserState* castState(std::any& holder);
  void requestRackTagTree(BrowserUpdateReason reason, const QVariant& presetToSelect);
  void requestComponentTopLevel(BrowserUpdateReason reason);
  void updateInfoPanel(BrowserUpdateReason reason);
  void onHeaderSwitch();

  bool browserVisible_ = false;
  browser_state::UserState* state_;
  QBrowserHeaderViewModel* header_ = nullptr;
  QRackBrowserModel* rack_ = nullptr;
  QComponentBrowserModel* component_ = nullptr;
  QBrowserInfoPanelViewModel* infoPanel_ = nullptr;
  RackBackend rackRequests_;
  ComponentBackend componentRequests_;
  std::function<void()> pendingSection_;
  std::function<void()> pendingInfo_;
  CallbackGuard guard_;
};

}  // namespace vl::ampora::qt
