#include "ui/browser/info_panel_view_model.h"

#include <QCoreApplication>

#include <algorithm>

namespace vl::ampora::qt {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("vl::ampora::qt::QBrowserInfoPanelViewModel", text); }

// Children lists compare by identifier and name, in order.
bool sameChildren(const TagTree::Children& a, const TagTree::Children& b) { return a == b; }

// The category's two upper levels differ between the trees.
bool subtreeDiffers(const TagTree& a, const TagTree& b, const Tag::Identifier& category) {
  const TagTree::Children& first = a.children(category);
  if (!sameChildren(first, b.children(category))) return true;
  for (const Tag& child : first)
    if (!sameChildren(a.children(child.identifier), b.children(child.identifier))) return true;
  return false;
}

}  // namespace

// --- Node ------------------------------------------------------------------

QBrowserInfoPanelNodeViewModel::QBrowserInfoPanelNodeViewModel(const Tag& category, const TagTree& fullTree,
                                                               const TagTree& presetTags, TagEdit edit, TagEdit check,
                                                               TagToggle toggle)
    : category_(category),
      fullTree_(fullTree),
      presetTags_(presetTags),
      edit_(std::move(edit)),
      check_(std::move(check)),
      toggle_(std::move(toggle)) {
  registerBrowserMetaTypes();
  qRegisterMetaType<BrowserInfoTagCloudModel>();
  computeLevels();
  firstLevelModel_ = makeModel(firstLevel_);
  for (const InfoPanelLevel& level : secondLevels_) secondLevelModelList_.push_back(makeModel(level));
  updateSecondLevelModels();
}

InfoPanelLevel QBrowserInfoPanelNodeViewModel::levelOf(const Tag::Identifier& parent) const {
  InfoPanelLevel level{parent, fullTree_.children(parent), {}};
  for (const Tag& carried : presetTags_.children(parent)) {
    for (size_t row = 0; row < level.tags.size(); ++row) {
      if (sameIdentifier(level.tags[row].identifier, carried.identifier)) {
        level.selectedRows.push_back(static_cast<int>(row));
        break;
      }
    }
  }
  return level;
}

void QBrowserInfoPanelNodeViewModel::computeLevels() {
  firstLevel_ = levelOf(category_.identifier);
  secondLevels_.clear();
  for (const Tag& tag : firstLevel_.tags) secondLevels_.push_back(levelOf(tag.identifier));
}

BrowserInfoTagCloudModel QBrowserInfoPanelNodeViewModel::makeModel(const InfoPanelLevel& level) {
  auto* cloud = new QBrowserTagCloudViewModel(this);
  cloud->setTags(level.tags);
  selectRowsSilently(cloud->browserSelectionModel(), level.selectedRows);
  connect(cloud, &QBrowserTagCloudViewModel::tagEdited, this,
          [this](const TagIdentifiers& selected, const TagIdentifiers& deselected) {
            if (toggle_) toggle_(selected, deselected);
          });
  const Tag::Identifier parent = level.parent;
  auto* editModel = new QBrowserStringEditModel(
      [this, parent](const QString& text, QBrowserStringEditModel::ErrorCallback done) {
        if (edit_) edit_(PresetMetadataBackend::TagEditRequest{parent, text}, std::move(done));
      },
      [this, parent](const QString& text, QBrowserStringEditModel::ErrorCallback done) {
        if (check_)
          check_(PresetMetadataBackend::TagEditRequest{parent, text}, std::move(done));
        else
          done(std::nullopt);
      },
      this);
  return BrowserInfoTagCloudModel{editModel, cloud};
}

QVariantMap QBrowserInfoPanelNodeViewModel::toMap(const BrowserInfoTagCloudModel& model) {
  return {{QStringLiteral("tagCloudModel"), QVariant::fromValue<QObject*>(model.tagCloudModel.data())},
          {QStringLiteral("tagEditModel"), QVariant::fromValue<QObject*>(model.tagEditModel.data())}};
}

void QBrowserInfoPanelNodeViewModel::updateSecondLevelModels() {
  secondLevelModels_.clear();
  for (int row : firstLevel_.selectedRows) {
    const auto r = static_cast<size_t>(row);
    if (r >= secondLevels_.size() || secondLevels_[r].tags.empty()) continue;
    secondLevelModels_.push_back(toMap(secondLevelModelList_[r]));
  }
  emit secondLevelModelsChanged();
}

void QBrowserInfoPanelNodeViewModel::updatePresetTags(const TagTree& presetTags) {
  if (presetTags == presetTags_) return;
  presetTags_ = presetTags;
  computeLevels();
  const auto refresh = [](const BrowserInfoTagCloudModel& model, const InfoPanelLevel& level) {
    if (model.tagEditModel) emit model.tagEditModel->reset();
    if (model.tagCloudModel) selectRowsSilently(model.tagCloudModel->browserSelectionModel(), level.selectedRows);
  };
  refresh(firstLevelModel_, firstLevel_);
  for (size_t i = 0; i < secondLevelModelList_.size() && i < secondLevels_.size(); ++i)
    refresh(secondLevelModelList_[i], secondLevels_[i]);
  updateSecondLevelModels();
}

// --- Panel -----------------------------------------------------------------

QBrowserInfoPanelViewModel::QBrowserInfoPanelViewModel(PresetMetadataBackend backend, QObject* parent)
    : QObject(parent),
      nodes_(list_model_helpers::makeListModel<QBrowserInfoPanelNodeViewModel*>({}, this)),
      backend_(std::move(backend)),
      author_(new UserEditableString(this)),
      vendor_(new UserEditableString(this)),
      comment_(new UserEditableString(this)),
      nameEdit_(nullptr) {
  registerBrowserMetaTypes();
  qRegisterMetaType<PresetEditableMetadataID>();
  nameEdit_ = new QBrowserStringEditModel(
      [this](const QString& text, QBrowserStringEditModel::ErrorCallback done) {
        if (text.simplified() == shown_.name || !backend_.renamePreset) return;
        backend_.renamePreset(PresetMetadataBackend::RenamePresetRequest{shown_.identifier, text},
                              guard_.wrap([this](const QueryResult::Identifier& renamed) {
                                showPresets({renamed}, BrowserUpdateReason::UserChange);
                                emit presetRenamed(renamed);
                              }),
                              [done](const StringEditError& error) { done(std::optional<StringEditError>(error)); });
      },
      [this](const QString& text, QBrowserStringEditModel::ErrorCallback done) {
        if (!backend_.checkRename) {
          done(std::nullopt);
          return;
        }
        backend_.checkRename(PresetMetadataBackend::RenamePresetRequest{shown_.identifier, text}, std::move(done));
      },
      this);
  const auto announce = [this](UserEditableString* field, PresetEditableMetadataID id) {
    connect(field, &UserEditableString::valueEdited, this, [this, id](const QString& text) {
      if (hasSingleIdentifier()) emit stringsMetadataChanged(shown_.identifier, text, id);
    });
  };
  announce(author_, Author);
  announce(vendor_, Vendor);
  announce(comment_, Comment);
  clearMetadata();
}

QBrowserInfoPanelViewModel::~QBrowserInfoPanelViewModel() {
  for (QBrowserInfoPanelNodeViewModel* node : *nodes_.items) delete node;
}

bool QBrowserInfoPanelViewModel::hasSingleIdentifier() const {
  return shown_.identifier.isValid() && !shown_.identifier.isNull();
}

void QBrowserInfoPanelViewModel::showPresets(const QueryResultIdentifiers& identifiers, BrowserUpdateReason reason) {
  if (reason == BrowserUpdateReason::UserChange) {
    if (identifiers.empty() || !backend_.requestMetadata) {
      applyMetadata({}, lastTree_);
      return;
    }
    backend_.requestMetadata(identifiers, guard_.wrap([this](const std::vector<PresetMetadata>& records) {
      applyMetadata(records, lastTree_);
    }));
    return;
  }
  if (!backend_.requestFullRackPresetTagTree) return;
  backend_.requestFullRackPresetTagTree(
      PresetMetadataBackend::FullRackPresetTagTreeRequest{}, guard_.wrap([this, identifiers](const TagTree& tree) {
        if (identifiers.empty() || !backend_.requestMetadata) {
          applyMetadata({shown_}, tree);
          return;
        }
        backend_.requestMetadata(identifiers, guard_.wrap([this, tree](const std::vector<PresetMetadata>& records) {
          applyMetadata(records, tree);
        }));
      }));
}

void QBrowserInfoPanelViewModel::refreshFileInfo(const QueryResult::Identifier& identifier) {
  if (!hasSingleIdentifier() || !sameIdentifier(identifier, shown_.identifier) || !backend_.requestChangedMetadata)
    return;
  backend_.requestChangedMetadata(identifier, guard_.wrap([this, identifier](const MetadataQueriedOnDBChanged& info) {
    // An answer for a preset that is no longer shown changes nothing.
    if (!sameIdentifier(identifier, shown_.identifier)) return;
    if (info.fileSize != shown_.fileSize) {
      shown_.fileSize = info.fileSize;
      emit fileSizeChanged();
    }
    if (info.dateModified != shown_.dateModified) {
      shown_.dateModified = info.dateModified;
      emit dateChanged();
    }
  }));
}

void QBrowserInfoPanelViewModel::applyMetadata(const std::vector<PresetMetadata>& records, const TagTree& tree) {
  const bool treeChanged = tree != lastTree_;
  if (records.empty())
    clearMetadata();
  else if (records.size() == 1)
    applyOne(records.front(), tree, treeChanged);
  else
    applyMany(records);
  if (treeChanged) lastTree_ = tree;
}

void QBrowserInfoPanelViewModel::applyOne(const PresetMetadata& r, const TagTree& tree, bool treeChanged) {
  const TagTree& nodeTree = r.writeable ? tree : r.tags;
  if (r.writeable && !shown_.writeable)
    rebuildNodes(tree, r.tags);
  else if (r.writeable && !treeChanged)
    for (QBrowserInfoPanelNodeViewModel* node : *nodes_.items) node->updatePresetTags(r.tags);
  else if (!r.writeable || tree.topLevel() != lastTree_.topLevel())
    rebuildNodes(nodeTree, r.tags);
  else
    replaceChangedNodes(tree, r.tags);

  const auto update = [this](QString& field, const QString& value, void (QBrowserInfoPanelViewModel::*signal)()) {
    if (field == value) return;
    field = value;
    emit(this->*signal)();
  };
  update(shown_.dateModified, r.dateModified, &QBrowserInfoPanelViewModel::dateChanged);
  update(shown_.fileSize, r.fileSize, &QBrowserInfoPanelViewModel::fileSizeChanged);
  update(shown_.name, r.name, &QBrowserInfoPanelViewModel::presetNameChanged);
  if (shown_.writeable != r.writeable) {
    shown_.writeable = r.writeable;
    emit writeableChanged();
  }
  update(shown_.requiredPack, r.requiredPack, &QBrowserInfoPanelViewModel::requiredPackChanged);
  update(shown_.componentPackID, r.componentPackID, &QBrowserInfoPanelViewModel::componentPackIDChanged);
  update(shown_.presetPackID, r.presetPackID, &QBrowserInfoPanelViewModel::presetPackIDChanged);
  shown_.identifier = r.identifier;
  shown_.tags = r.tags;
  shown_.comment = r.comment;
  shown_.author = r.author;
  shown_.vendor = r.vendor;
  author_->setValue(r.author);
  vendor_->setValue(r.vendor);
  comment_->setValue(r.comment);
  if (multipleSelection_) setMultipleSelection(false);
}

void QBrowserInfoPanelViewModel::applyMany(const std::vector<PresetMetadata>& records) {
  const auto update = [this](QString& field, const QString& value, void (QBrowserInfoPanelViewModel::*signal)()) {
    if (field == value) return;
    field = value;
    emit(this->*signal)();
  };
  const auto common = [&records](QString PresetMetadata::*field, const QString& various) {
    const QString& first = records.front().*field;
    for (const PresetMetadata& r : records)
      if (r.*field != first) return various;
    return first;
  };
  update(shown_.dateModified, QString(), &QBrowserInfoPanelViewModel::dateChanged);
  update(shown_.fileSize, QString(), &QBrowserInfoPanelViewModel::fileSizeChanged);
  update(shown_.name, tr("Multiple Items"), &QBrowserInfoPanelViewModel::presetNameChanged);
  if (shown_.writeable) {
    shown_.writeable = false;
    emit writeableChanged();
  }
  shown_.author = common(&PresetMetadata::author, tr("Various Authors"));
  shown_.vendor = common(&PresetMetadata::vendor, tr("Various Vendors"));
  update(shown_.requiredPack, common(&PresetMetadata::requiredPack, tr("Various")),
         &QBrowserInfoPanelViewModel::requiredPackChanged);
  update(shown_.componentPackID, common(&PresetMetadata::componentPackID, tr("Various")),
         &QBrowserInfoPanelViewModel::componentPackIDChanged);
  update(shown_.presetPackID, common(&PresetMetadata::presetPackID, tr("Various")),
         &QBrowserInfoPanelViewModel::presetPackIDChanged);
  shown_.comment.clear();
  shown_.identifier = QVariant();
  shown_.tags = TagTree();
  author_->setValue(shown_.author);
  vendor_->setValue(shown_.vendor);
  comment_->setValue(shown_.comment);
  setMultipleSelection(true);
}

void QBrowserInfoPanelViewModel::setMultipleSelection(bool value) {
  if (multipleSelection_ == value) return;
  multipleSelection_ = value;
  emit multipleSelectionChanged();
}

void QBrowserInfoPanelViewModel::clearMetadata() {
  const PresetMetadata empty;
  const bool date = shown_.dateModified != empty.dateModified;
  const bool name = shown_.name != empty.name;
  const bool size = shown_.fileSize != empty.fileSize;
  const bool writeable = shown_.writeable != empty.writeable;
  const bool required = shown_.requiredPack != empty.requiredPack;
  const bool component = shown_.componentPackID != empty.componentPackID;
  const bool presetPack = shown_.presetPackID != empty.presetPackID;
  shown_ = empty;
  if (date) emit dateChanged();
  if (name) emit presetNameChanged();
  if (size) emit fileSizeChanged();
  if (writeable) emit writeableChanged();
  if (required) emit requiredPackChanged();
  if (component) emit componentPackIDChanged();
  if (presetPack) emit presetPackIDChanged();
  author_->setValue(QString());
  vendor_->setValue(QString());
  comment_->setValue(QString());
  replaceNodes({});
  setMultipleSelection(false);
}

QBrowserInfoPanelNodeViewModel* QBrowserInfoPanelViewModel::makeNode(const Tag& category, const TagTree& tree,
                                                                     const TagTree& presetTags) {
  auto edit = [this](const PresetMetadataBackend::TagEditRequest& request,
                     QBrowserStringEditModel::ErrorCallback done) { addTag(request, std::move(done)); };
  auto check = [this](const PresetMetadataBackend::TagEditRequest& request,
                      QBrowserStringEditModel::ErrorCallback done) {
    if (backend_.checkTagEdit)
      backend_.checkTagEdit(request, std::move(done));
    else
      done(std::nullopt);
  };
  auto toggle = [this](const TagIdentifiers& selected, const TagIdentifiers& deselected) {
    if (hasSingleIdentifier()) emit tagsMetadataChanged(shown_.identifier, selected, deselected);
  };
  return new QBrowserInfoPanelNodeViewModel(category, tree, presetTags, edit, check, toggle);
}

void QBrowserInfoPanelViewModel::addTag(const PresetMetadataBackend::TagEditRequest& request,
                                        QBrowserStringEditModel::ErrorCallback done) {
  if (!backend_.editTag) return;
  backend_.editTag(request, guard_.wrap([this](const Tag::Identifier& tag) {
    if (hasSingleIdentifier()) emit tagsMetadataChanged(shown_.identifier, {tag}, {});
  }),
                   [done](const std::optional<StringEditError>& error) { done(error); });
}

void QBrowserInfoPanelViewModel::replaceNodes(std::vector<QBrowserInfoPanelNodeViewModel*> nodes) {
  std::vector<QBrowserInfoPanelNodeViewModel*> old;
  nodes_.model->beginReset();
  old.swap(*nodes_.items);
  *nodes_.items = std::move(nodes);
  nodes_.model->endReset();
  emit nodes_.model->modelChanged();
  for (QBrowserInfoPanelNodeViewModel* node : old) delete node;
  emit tagTreeNodesChanged();
}

void QBrowserInfoPanelViewModel::rebuildNodes(const TagTree& tree, const TagTree& presetTags) {
  std::vector<QBrowserInfoPanelNodeViewModel*> nodes;
  for (const Tag& category : QBrowserFilterStackViewModel::sortedTopLevel(tree.topLevel(), filterOrder_))
    nodes.push_back(makeNode(category, tree, presetTags));
  replaceNodes(std::move(nodes));
}

void QBrowserInfoPanelViewModel::replaceChangedNodes(const TagTree& tree, const TagTree& presetTags) {
  const std::vector<Tag> categories = QBrowserFilterStackViewModel::sortedTopLevel(lastTree_.topLevel(), filterOrder_);
  std::vector<QBrowserInfoPanelNodeViewModel*>& items = *nodes_.items;
  for (size_t i = 0; i < categories.size() && i < items.size(); ++i) {
    if (!subtreeDiffers(lastTree_, tree, categories[i].identifier)) {
      items[i]->updatePresetTags(presetTags);
      continue;
    }
    QBrowserInfoPanelNodeViewModel* old = items[i];
    items[i] = makeNode(categories[i], tree, presetTags);
    const QModelIndex row = nodes_.model->index(static_cast<int>(i));
    emit nodes_.model->dataChanged(row, row);
    delete old;
  }
}

}  // namespace vl::ampora::qt
