#include "ui/objects/browser/browser_backends.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <string>
#include <vector>

#include "presets/manager/attribute_database_names.h"
#include "presets/manager/browser_manager.h"
#include "rack/component/component_descriptor.h"
#include "ui/objects/browser/browser_edits.h"
#include "ui/objects/browser/browser_library.h"

namespace vl::ampora::qt {

namespace MGR = VL::PM::MGR;
using VL::ORA::GUI::AQ4BrowserController;

namespace {

bool flag(const std::function<bool()>& f) { return f && f(); }

int32_t key(const char* name) { return VL::DB::propertyKeyId(name); }

// "CP://" category, tab, component name of every component offered.
std::vector<std::string> categoryTiles(const VL::ORA::DB::ComponentsDatabase* components, bool showLegacy) {
  std::vector<std::string> paths;
  if (components == nullptr) return paths;
  for (const VL::ORA::COMP::ComponentDescriptor* descriptor : components->browsableDescriptors()) {
    if (descriptor == nullptr || descriptor->category().empty()) continue;
    if (!showLegacy && descriptor->category() == VL::ORA::DB::kLegacyCategoryName) continue;
    paths.push_back(std::string(MGR::componentPresetScheme) + descriptor->category() + MGR::tagSeparator +
                    descriptor->name());
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

PresetMetadata metadataOf(const AQ4BrowserController& controller, int32_t item, const QVariant& identifier,
                          bool soundDesign) {
  PresetMetadata record;
  record.identifier = identifier;
  const int32_t kind = MGR::AQ4BrowserManager::itemKind(item);
  record.tags = browser_library::tagTreeOfTags(browser_library::carriedTags({item}, kind), kind);
  std::string text;
  if (controller.getPresetAuthor(item, text)) record.author = QString::fromStdString(text);
  text.clear();
  if (controller.getPresetComment(item, text)) record.comment = QString::fromStdString(text);
  const std::filesystem::path path = controller.presetFilePath(item);
  record.dateModified = browser_library::fileDateText(path);
  record.fileSize = browser_library::fileSizeText(path);
  text.clear();
  if (controller.getPresetName(item, text)) record.name = QString::fromStdString(text);
  text.clear();
  if (controller.getPresetVendor(item, text)) record.vendor = QString::fromStdString(text);
  record.writeable = !MGR::AQ4BrowserManager::isNonUserPackPreset(item);
  if (soundDesign) {
    std::vector<std::string> required;
    if (MGR::AQ4BrowserManager::getItemStringListProperty(item, key("__REQUIRED_PRODUCTS"), required) &&
        !required.empty())
      record.requiredPack = QString::fromStdString(required.front());
    uint32_t componentPack = 0, presetPack = 0;
    if (controller.presetFilePackIds(item, componentPack, presetPack)) {
      record.componentPackID = QString::number(componentPack);
      record.presetPackID = QString::number(presetPack);
    }
  }
  return record;
}

}  // namespace

BrowserBackends makeBrowserBackends(AQ4BrowserController& controller, VL::ORA::DB::ComponentsDatabase* components,
                                    BrowserLibraryOptions options) {
  BrowserBackends b;
  AQ4BrowserController* c = &controller;

  b.rack.requestStandardUserSpaces = [options](const RackBackend::StandardUserSpacesRequest&,
                                               Callback<std::vector<BrowserUserSpace>> done) {
    std::vector<BrowserUserSpace> spaces = browser_library::standardUserSpaces();
    if (flag(options.soundDesignMode)) spaces.push_back(browser_library::curatedUserSpace());
    done(spaces);
  };
  b.rack.requestStandardFilterOrder = [](const RackBackend::StandardFilterOrderRequest&,
                                         Callback<std::vector<QVariant>> done) {
    done(browser_library::standardFilterOrder());
  };
  b.rack.requestTagTree = [](const OraTopLevelFilter& filter, Callback<TagTree> done) {
    done(browser_library::rackTagTree(filter));
  };
  b.rack.runQuery = [c](const OraQuery& request, Callback<std::vector<QueryResult>> done) {
    const browser_library::BrowserQuery query = browser_library::buildRackQueryRecord(request);
    std::vector<QueryResult> rows;
    c->runTermQuery(browser_library::fullQueryTerm(query), query.orderingName, query.sort, 0,
                    [&rows](const MGR::PresetResultList& list) { rows = browser_library::toQueryResults(list); });
    done(rows);
  };

  b.component.requestTopLevel = [components, options](const ComponentTopLevelFilter& filter,
                                                      Callback<ComponentResponse> done) {
    const bool legacy = flag(options.showLegacyComponents);
    ComponentResponse response;
    response.tagTree = browser_library::componentTopLevelTags(filter, categoryTiles(components, legacy), legacy);
    if (components != nullptr)
      response.pinnedTiles = browser_library::pinnedComponentTiles(response.tagTree, components->favorites());
    done(response);
  };
  b.component.runQuery = [c](const ComponentQuery& request, Callback<std::vector<QueryResult>> done) {
    const browser_library::BrowserQuery query = browser_library::buildComponentQueryRecord(request);
    std::vector<QueryResult> rows;
    // A tile that is no component tag is answered with no rows (every
    // request is answered once).
    if (query.kind == MGR::kComponentPresetKind)
      c->runTermQuery(browser_library::fullQueryTerm(query), query.orderingName, query.sort, 1,
                      [&rows](const MGR::PresetResultList& list) { rows = browser_library::toQueryResults(list); });
    done(rows);
  };
  b.component.componentIdForName = [components](const std::string& name) -> int32_t {
    if (name.empty()) return 0;
    if (components != nullptr) return static_cast<int32_t>(components->idForName(name));
    return static_cast<int32_t>(VL::ORA::DB::typeIdForName(name));
  };

  b.metadata.requestFullRackPresetTagTree = [](const PresetMetadataBackend::FullRackPresetTagTreeRequest&,
                                               Callback<TagTree> done) {
    done(browser_library::rackTagTree(OraTopLevelFilter{}));
  };
  b.metadata.requestMetadata = [c, options](const QueryResultIdentifiers& identifiers,
                                            Callback<std::vector<PresetMetadata>> done) {
    std::vector<PresetMetadata> records;
    for (const QVariant& identifier : identifiers) {
      const int32_t item = browser_library::findPresetItem(identifier);
      if (item != -1) records.push_back(metadataOf(*c, item, identifier, flag(options.soundDesignMode)));
    }
    done(records);
  };
  b.metadata.requestChangedMetadata = [c](const QueryResult::Identifier& identifier,
                                          Callback<MetadataQueriedOnDBChanged> done) {
    const int32_t item = browser_library::findPresetItem(identifier);
    MetadataQueriedOnDBChanged answer;
    if (item != -1) {
      const std::filesystem::path path = c->presetFilePath(item);
      answer.dateModified = browser_library::fileDateText(path);
      answer.fileSize = browser_library::fileSizeText(path);
    }
    done(answer);
  };
  b.metadata.renamePreset = [c](const PresetMetadataBackend::RenamePresetRequest& request,
                                Callback<QueryResult::Identifier> renamed, Callback<StringEditError> refused) {
    const browser_edits::RenameOutcome outcome =
        browser_edits::applyPresetRename(*c, request.identifier, request.newName);
    if (outcome.error)
      refused(*outcome.error);
    else
      renamed(outcome.identifier);
  };
  b.metadata.checkRename = [c](const PresetMetadataBackend::RenamePresetRequest& request,
                               Callback<std::optional<StringEditError>> done) {
    done(browser_edits::validatePresetRename(*c, request.identifier, request.newName));
  };
  b.metadata.editTag = [c](const PresetMetadataBackend::TagEditRequest& request, Callback<Tag::Identifier> added,
                           Callback<std::optional<StringEditError>> refused) {
    const browser_edits::TagEditOutcome outcome = browser_edits::applyTagEdit(*c, request.parent, request.name);
    if (outcome.error)
      refused(outcome.error);
    else
      added(outcome.identifier);
  };
  b.metadata.checkTagEdit = [](const PresetMetadataBackend::TagEditRequest& request,
                               Callback<std::optional<StringEditError>> done) {
    done(browser_edits::validateTagName(request.parent, request.name));
  };
  return b;
}

QComponentPresetLoadData componentPresetLoadData(const AQ4BrowserController& controller, const QVariant& identifier) {
  QComponentPresetLoadData data;
  const int32_t item = browser_library::findPresetItem(identifier);
  if (item == -1) return data;
  std::string text;
  if (controller.getPresetName(item, text)) data.setName(QString::fromStdString(text));
  std::vector<std::string> banks;
  for (const std::string& attribute : VL::DB::itemAttributes(item)) {
    const MGR::TagPath path = MGR::parseTagPath(attribute);
    if (path.depth() == 3) banks.push_back(path.levels[2]);
  }
  if (banks.size() == 1) data.setBank(QString::fromStdString(banks.front()));
  int32_t typeId = 0;
  MGR::AQ4BrowserManager::getItemIntProperty(item, key(MGR::componentTypeIdKey), typeId);
  data.setComponentId(typeId);
  return data;
}

void connectBrowserEdits(QBrowserModel& model, AQ4BrowserController& controller,
                         VL::ORA::DB::ComponentsDatabase* components, BrowserLibraryOptions options) {
  AQ4BrowserController* c = &controller;
  QObject::connect(model.infoPanelModel(), &QBrowserInfoPanelViewModel::tagsMetadataChanged, &model,
                   [c](const QVariant& preset, const TagIdentifiers& selected, const TagIdentifiers& deselected) {
                     browser_edits::setPresetTags(*c, preset, selected, deselected);
                   });
  QObject::connect(model.infoPanelModel(), &QBrowserInfoPanelViewModel::stringsMetadataChanged, &model,
                   [c](const QVariant& preset, const QString& text, PresetEditableMetadataID id) {
                     browser_edits::setPresetStringMetadata(*c, preset, text, id);
                   });
  QObject::connect(model.rackModel()->results(), &QBrowserResultListViewModel::userSpacesChanged, &model,
                   [c, options](const QueryResultIdentifiers& presets, const UserSpaceIdentifiers& selected,
                                const UserSpaceIdentifiers& deselected) {
                     browser_edits::setUserSpaces(*c, presets, selected, deselected, flag(options.soundDesignMode));
                   });
  QObject::connect(model.rackModel()->results(), &QBrowserResultListViewModel::reorderPresets, &model,
                   [c](const QueryResultIdentifiers& order, const QVariant& space) {
                     browser_edits::reorderUserSpace(*c, order, space);
                   });
  if (MGR::AQ4BrowserManager* manager = controller.manager()) {
    QPointer<QBrowserModel> guarded(&model);
    manager->databaseListeners.subscribe(
        [guarded] {
          if (guarded)
            QMetaObject::invokeMethod(
                guarded, [guarded] { guarded->refreshBrowser(); }, Qt::QueuedConnection);
        },
        &model);
    manager->presetFileWrittenCallbacks.subscribe(
        [guarded](const std::string& url) {
          const QVariant identifier(QString::fromStdString(url));
          if (guarded)
            QMetaObject::invokeMethod(
                guarded, [guarded, identifier] { guarded->refreshFileInfo(identifier); }, Qt::QueuedConnection);
        },
        &model);
    QObject::connect(&model, &QObject::destroyed, [manager, key = static_cast<const void*>(&model)] {
      manager->databaseListeners.unsubscribe(key);
      manager->presetFileWrittenCallbacks.unsubscribe(key);
    });
  }
  model.componentModel()->setDragDataProvider(
      [c](const QVariant& identifier) { return componentPresetLoadData(*c, identifier); });
  if (components == nullptr) return;
  QObject::connect(model.componentModel(), &QComponentBrowserModel::tilePinned, &model,
                   [c, components](const std::string& name, bool pinned) {
                     if (pinned)
                       components->addFavorite(name);
                     else
                       components->removeFavorite(name);
                     components->writeFavorites();
                     if (c->manager() != nullptr) c->manager()->notifyDatabaseListeners();
                   });
}

}  // namespace vl::ampora::qt
