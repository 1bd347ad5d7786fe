#pragma once

// The info panel of the rack browser: what is known about the selected rack
// presets (name, author, vendor, comment, date, size, packs, whether it may
// be changed) and their tags, one node per tag category with tag clouds
// below. The user renames a preset, edits author, vendor and comment, ticks
// tags and adds new ones; the edits leave as signals (and the rename and
// tag requests through the metadata backend). With several presets selected
// it shows one merged view.
// - QBrowserInfoPanelViewModel: the panel;
// - QBrowserInfoPanelNodeViewModel: one tag category, its first-level cloud
//   and one cloud below each first-level tag the preset carries;
// - BrowserInfoTagCloudModel: a cloud paired with the edit model that adds a
//   tag to it.
// Threads: the user-interface thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

#include "ui/browser/browser_types.h"
#include "ui/browser/callback_guard.h"
#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/list_model_helpers.h"
#include "ui/browser/string_edit.h"

namespace vl::ampora::qt {

// Which text an edit of the panel changes.
enum PresetEditableMetadataID : int32_t { Author = 0, Vendor = 1, Comment = 2 };

struct BrowserInfoTagCloudModel {
  Q_GADGET
  Q_PROPERTY(vl::ampora::qt::QBrowserStringEditModel* tagEditModel MEMBER tagEditModel)
  Q_PROPERTY(vl::ampora::qt::QBrowserTagCloudViewModel* tagCloudModel MEMBER tagCloudModel)

 public:
  QPointer<QBrowserStringEditModel> tagEditModel;
  QPointer<QBrowserTagCloudViewModel> tagCloudModel;
};

// One cloud's worth of a node: the children of `parent` in the full tree
// and the rows of those the preset carries.
struct InfoPanelLevel {
  Tag::Identifier parent;
  std::vector<Tag> tags;
  std::vector<int> selectedRows;
};

class QBrowserInfoPanelNodeViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  // QML reads the pairs as maps ("tagCloudModel", "tagEditModel"): the
  // engine takes no gadget of object pointers as a value.
  Q_PROPERTY(QVariantMap firstLevelModel READ firstLevelModelMap CONSTANT)
  Q_PROPERTY(QVariantList secondLevelModels READ secondLevelModels NOTIFY secondLevelModelsChanged)

 public:
  using TagEdit =
      std::function<void(const PresetMetadataBackend::TagEditRequest&, QBrowserStringEditModel::ErrorCallback)>;
  using TagToggle = std::function<void(const TagIdentifiers&, const TagIdentifiers&)>;

  QBrowserInfoPanelNodeViewModel(const Tag& category, const TagTree& fullTree, const TagTree& presetTags, TagEdit edit,
                                 TagEdit check, TagToggle toggle);

  QString name() const { return category_.name; }
  const Tag::Identifier& identifier() const { return category_.identifier; }
  BrowserInfoTagCloudModel firstLevelModel() const { return firstLevelModel_; }
  QVariantMap firstLevelModelMap() const { return toMap(firstLevelModel_); }
  static QVariantMap toMap(const BrowserInfoTagCloudModel& model);
  QVariantList secondLevelModels() const { return secondLevelModels_; }
  const InfoPanelLevel& firstLevel() const { return firstLevel_; }
  const std::vector<InfoPanelLevel>& secondLevels() const { return secondLevels_; }
  const std::vector<BrowserInfoTagCloudModel>& secondLevelCloudModels() const { return secondLevelModelList_; }

  void computeLevels();
  void updatePresetTags(const TagTree& presetTags);
  void updateSecondLevelModels();

 signals:
  void secondLevelModelsChanged();

 private:
  InfoPanelLevel levelOf(const Tag::Identifier& parent) const;
  BrowserInfoTagCloudModel makeModel(const InfoPanelLevel& level);

  Tag category_;
  TagTree fullTree_;
  TagTree presetTags_;
  InfoPanelLevel firstLevel_;
  std::vector<InfoPanelLevel> secondLevels_;
  BrowserInfoTagCloudModel firstLevelModel_;
  std::vector<BrowserInfoTagCloudModel> secondLevelModelList_;
  TagEdit edit_;
  TagEdit check_;
  TagToggle toggle_;
  QVariantList secondLevelModels_;
};

class QBrowserInfoPanelViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::UserEditableString* presetAuthor READ presetAuthor CONSTANT)
  Q_PROPERTY(vl::ampora::qt::UserEditableString* presetVendor READ presetVendor CONSTANT)
  Q_PROPERTY(vl::ampora::qt::UserEditableString* presetComment READ presetComment CONSTANT)
  Q_PROPERTY(QString presetDateModified READ presetDateModified NOTIFY dateChanged)
  Q_PROPERTY(QString presetFileSize READ presetFileSize NOTIFY fileSizeChanged)
  Q_PROPERTY(QString presetName READ presetName NOTIFY presetNameChanged)
  Q_PROPERTY(QAbstractItemModel* tagTreeNodes READ tagTreeNodes NOTIFY tagTreeNodesChanged)
  Q_PROPERTY(vl::ampora::qt::QBrowserStringEditModel* nameEditModel READ nameEditModel CONSTANT)
  Q_PROPERTY(QString requiredPack READ requiredPack NOTIFY requiredPackChanged)
  Q_PROPERTY(QString componentPackID READ componentPackID NOTIFY componentPackIDChanged)
  Q_PROPERTY(QString presetPackID READ presetPackID NOTIFY presetPackIDChanged)
  Q_PROPERTY(bool multipleSelection READ multipleSelection NOTIFY multipleSelectionChanged)
  Q_PROPERTY(bool writeable READ writeable NOTIFY writeableChanged)

 public:
  QBrowserInfoPanelViewModel(PresetMetadataBackend backend, QObject* parent = nullptr);
  ~QBrowserInfoPanelViewModel() override;

  UserEditableString* presetAuthor() const { return author_; }
  UserEditableString* presetVendor() const { return vendor_; }
  UserEditableString* presetComment() const { return comment_; }
  QString presetDateModified() const { return shown_.dateModified; }
  QString presetFileSize() const { return shown_.fileSize; }
  QString presetName() const { return shown_.name; }
  QAbstractItemModel* tagTreeNodes() const { return nodes_.model.data(); }
  QBrowserStringEditModel* nameEditModel() const { return nameEdit_; }
  QString requiredPack() const { return shown_.requiredPack; }
  QString componentPackID() const { return shown_.componentPackID; }
  QString presetPackID() const { return shown_.presetPackID; }
  bool multipleSelection() const { return multipleSelection_; }
  bool writeable() const { return shown_.writeable; }
  const PresetMetadata& displayed() const { return shown_; }
  const std::vector<QBrowserInfoPanelNodeViewModel*>& nodes() const { return *nodes_.items; }

  void setFilterOrder(std::vector<Tag::Identifier> order) { filterOrder_ = std::move(order); }
  void showPresets(const QueryResultIdentifiers& identifiers, BrowserUpdateReason reason);
  void refreshFileInfo(const QueryResult::Identifier& identifier);
  void applyMetadata(const std::vector<PresetMetadata>& records, const TagTree& tree);
  void clearMetadata();

 signals:
  void tagsMetadataChanged(const vl::ampora::qt::QueryResult::Identifier& identifier,
                           const vl::ampora::qt::TagIdentifiers& tagIdsSelected,
                           const vl::ampora::qt::TagIdentifiers& tagIdsDeselected);
  void stringsMetadataChanged(const vl::ampora::qt::QueryResult::Identifier& identifier, const QString& newData,
                              vl::ampora::qt::PresetEditableMetadataID metadataId);
  void tagTreeNodesChanged();
  void dateChanged();
  void fileSizeChanged();
  void writeableChanged();
  void presetNameChanged();
  void multipleSelectionChanged();
  void presetRenamed(const vl::ampora::qt::QueryResult::Identifier& identifier);
  void requiredPackChanged();
  void componentPackIDChanged();
  void presetPackIDChanged();

 private:
  void applyOne(const PresetMetadata& record, const TagTree& tree, bool treeChanged);
  void applyMany(const std::vector<PresetMetadata>& records);
  void rebuildNodes(const TagTree& tree, const TagTree& presetTags);
  void replaceChangedNodes(const TagTree& tree, const TagTree& presetTags);
  QBrowserInfoPanelNodeViewModel* makeNode(const Tag& category, const TagTree& tree, const TagTree& presetTags);
  void replaceNodes(std::vector<QBrowserInfoPanelNodeViewModel*> nodes);
  bool hasSingleIdentifier() const;
  void setMultipleSelection(bool value);
  void addTag(const PresetMetadataBackend::TagEditRequest& request, QBrowserStringEditModel::ErrorCallback done);

  list_model_helpers::ListModelWithItems<QBrowserInfoPanelNodeViewModel*> nodes_;
  PresetMetadataBackend backend_;
  std::vector<Tag::Identifier> filterOrder_;
  PresetMetadata shown_;
  TagTree lastTree_;
  bool multipleSelection_ = false;
  UserEditableString* author_;
  UserEditableString* vendor_;
  UserEditableString* comment_;
  QBrowserStringEditModel* nameEdit_;
  CallbackGuard guard_;
};

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::BrowserInfoTagCloudModel)
Q_DECLARE_METATYPE(vl::ampora::qt::PresetEditableMetadataID)
