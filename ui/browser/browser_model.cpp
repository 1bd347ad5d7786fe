#include "ui/browser/browser_model.h"

#include <QMetaObject>

#include <memory>

namespace vl::ampora::qt {

void QBrowserHeaderViewModel::setShowingComponents(bool showing) {
  if (showing == showingComponents_) return;
  showingComponents_ = showing;
  emit showingComponentsChanged();
}

browser_state::UserState* QBrowserModel::castState(std::any& holder) {
  auto* state = std::any_cast<browser_state::UserState>(&holder);
  if (state == nullptr) throw std::bad_any_cast();
  return state;
}

QBrowserModel::QBrowserModel(std::any& stateHolder, BrowserBackends backends, QObject* parent)
    : QObject(parent), state_(castState(stateHolder)) {
  registerBrowserMetaTypes();
  header_ = new QBrowserHeaderViewModel(state_->showingComponents, this);

  RackBackend rackRequests = backends.rack;
  UserSpaceOrderQuery customOrder = [runQuery = backends.rack.runQuery](const UserSpace::Identifier& space,
                                                                        Callback<std::vector<QueryResult>> done) {
    if (!runQuery) return;
    OraQuery query;
    query.userSpaces = {space};
    query.sortType = static_cast<int32_t>(ResultSortType::Custom);
    runQuery(query, std::move(done));
  };
  rack_ = new QRackBrowserModel(&state_->rack, rackRequests, std::move(customOrder), this);
  component_ = new QComponentBrowserModel(&state_->component, backends.component, this);

  // A tag edit never runs inside the call that asked for it: it is posted to
  // the next turn of this model's event loop.
  PresetMetadataBackend metadata = backends.metadata;
  if (auto editTag = metadata.editTag) {
    metadata.editTag = [this, editTag](const PresetMetadataBackend::TagEditRequest& request,
                                       Callback<Tag::Identifier> done,
                                       Callback<std::optional<StringEditError>> refused) {
      QMetaObject::invokeMethod(
          this, [editTag, request, done, refused] { editTag(request, done, refused); }, Qt::QueuedConnection);
    };
  }
  infoPanel_ = new QBrowserInfoPanelViewModel(std::move(metadata), this);

  rackRequests_ = backends.rack;
  componentRequests_ = backends.component;

  connect(header_, &QBrowserHeaderViewModel::showingComponentsChanged, this, &QBrowserModel::onHeaderSwitch);
  connect(rack_->results()->selectionModel(), &QBrowserSelectionModel::selectionEdited, this,
          [this] { updateInfoPanel(BrowserUpdateReason::UserChange); });
  connect(infoPanel_, &QBrowserInfoPanelViewModel::presetRenamed, this,
          [this](const QueryResult::Identifier& identifier) { rack_->results()->setCurrentResult(identifier); });
}

QBrowserModel::~QBrowserModel() {
  guard_.invalidate();
  pendingSection_ = nullptr;
  pendingInfo_ = nullptr;
}

void QBrowserModel::reloadBrowser(const QVariant& presetToSelect) {
  if (!rackRequests_.requestStandardUserSpaces) return;
  rackRequests_.requestStandardUserSpaces(
      RackBackend::StandardUserSpacesRequest{},
      guard_.wrap([this, presetToSelect](const std::vector<BrowserUserSpace>& spaces) {
        rack_->setUserSpaces(spaces);
        if (!rackRequests_.requestStandardFilterOrder) return;
        rackRequests_.requestStandardFilterOrder(
            RackBackend::StandardFilterOrderRequest{},
            guard_.wrap([this, presetToSelect](const std::vector<QVariant>& order) {
              rack_->filterStack()->setFilterOrder(order);
              infoPanel_->setFilterOrder(order);
              requestRackTagTree(BrowserUpdateReason::Initial, presetToSelect);
              requestComponentTopLevel(BrowserUpdateReason::Initial);
              updateInfoPanel(BrowserUpdateReason::Initial);
            }));
      }));
}

void QBrowserModel::requestRackTagTree(BrowserUpdateReason reason, const QVariant& presetToSelect) {
  if (!rackRequests_.requestTagTree) return;
  const OraTopLevelFilter filter{state_->rack.searchText, state_->rack.filterByUserSaved, state_->rack.userSpaces};
  rackRequests_.requestTagTree(filter, guard_.wrap([this, reason, presetToSelect](const TagTree& tree) {
    rack_->filterStack()->setTagTree(tree);
    rack_->runRackQuery(reason, presetToSelect);
  }));
}

void QBrowserModel::requestComponentTopLevel(BrowserUpdateReason reason) {
  if (!componentRequests_.requestTopLevel) return;
  const ComponentTopLevelFilter filter{state_->component.searchText, state_->component.filterByUserSaved};
  componentRequests_.requestTopLevel(filter, guard_.wrap([this, reason](const ComponentResponse& response) {
    component_->applyComponentResponse(response, reason);
  }));
}

void QBrowserModel::updateInfoPanel(BrowserUpdateReason reason) {
  if (rackPresetInfoVisible() || reason != BrowserUpdateReason::UserChange) {
    infoPanel_->showPresets(state_->rack.resultList.selectedResults, reason);
    return;
  }
  // Runs later with the selection of that moment.
  pendingInfo_ = [this, reason] { infoPanel_->showPresets(state_->rack.resultList.selectedResults, reason); };
}

void QBrowserModel::refreshBrowser() {
  if (header_->showingComponents()) {
    requestComponentTopLevel(BrowserUpdateReason::Refresh);
    pendingSection_ = [this] { requestRackTagTree(BrowserUpdateReason::Refresh, QVariant()); };
  } else {
    requestRackTagTree(BrowserUpdateReason::Refresh, QVariant());
    pendingSection_ = [this] { requestComponentTopLevel(BrowserUpdateReason::Refresh); };
  }
  updateInfoPanel(BrowserUpdateReason::Refresh);
}

void QBrowserModel::onHeaderSwitch() {
  state_->showingComponents = header_->showingComponents();
  if (!pendingSection_) return;
  const std::function<void()> refresh = std::move(pendingSection_);
  pendingSection_ = nullptr;
  refresh();
}

void QBrowserModel::showRackPresetInfo(bool visible) {
  if (visible == state_->rackPresetInfoVisible) return;
  state_->rackPresetInfoVisible = visible;
  emit rackPresetInfoVisibleChanged();
  if (visible && pendingInfo_) {
    const std::function<void()> update = std::move(pendingInfo_);
    pendingInfo_ = nullptr;
    update();
  }
}

void QBrowserModel::setBrowserVisible(bool visible) {
  if (visible == browserVisible_) return;
  browserVisible_ = visible;
  emit rackPresetInfoVisibleChanged();
}

}  // namespace vl::ampora::qt
