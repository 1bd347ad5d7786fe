// The browser's documents under Qt Quick Test (data/browser/tst_*.qml, real
// mouse and key events in windows on the X server), in an engine set up as
// the editor's, over the browser's own view-model classes: editable texts
// and switches whose owner (this fixture) accepts or refuses each edit, tag
// clouds with their selection models, and result lists with their context
// menus. The run must not print a single QML warning.

#include <gtest/gtest.h>

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QDir>

#include "../browser/fake_backends.h"
#include "support/editor_qml_types.h"
#include "support/qt_test_main.h"
#include "support/quick_test_report.h"
#include "ui/browser/browser_model.h"
#include "ui/browser/component_browser_model.h"
#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/info_panel_view_model.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/string_edit.h"
#include "ui/browser/user_spaces_view_model.h"
#include "ui/libs/quick/mouse_cursor_helper.h"

namespace {

using ampora_test::FakeLibrary;
using vl::ampora::qt::BrowserUpdateReason;
using vl::ampora::qt::BrowserUserSpace;
using vl::ampora::qt::PresetMetadata;
using vl::ampora::qt::QBrowserContextMenuItem;
using vl::ampora::qt::QBrowserFilterStackViewModel;
using vl::ampora::qt::QBrowserModel;
using vl::ampora::qt::QBrowserResultListViewModel;
using vl::ampora::qt::QBrowserResultsSortOptionsViewModel;
using vl::ampora::qt::QBrowserTagCloudViewModel;
using vl::ampora::qt::QBrowserUserSpacesViewModel;
using vl::ampora::qt::QueryResult;
using vl::ampora::qt::QueryResultIdentifiers;
using vl::ampora::qt::Tag;
using vl::ampora::qt::TagTree;
using vl::ampora::qt::UserEditableBool;
using vl::ampora::qt::UserEditableString;
using vl::ampora::qt::browser_state::FilterStackUserState;
using vl::ampora::qt::browser_state::ResultListUserState;

// The rack page of the browser model as the rack browser's document reads
// it, made of the browser's own view models; it records the loads and
// moves the document asks for.
class RackPage : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* searchText MEMBER searchText CONSTANT)
  Q_PROPERTY(QObject* filterByUserSaved MEMBER filterByUserSaved CONSTANT)
  Q_PROPERTY(QObject* userSpaceFilter MEMBER userSpaceFilter CONSTANT)
  Q_PROPERTY(QObject* filterStack MEMBER filterStack CONSTANT)
  Q_PROPERTY(QObject* resultsSortOptions MEMBER resultsSortOptions CONSTANT)
  Q_PROPERTY(QObject* results MEMBER results CONSTANT)
  Q_PROPERTY(QVariantList loaded MEMBER loaded)
  Q_PROPERTY(QVariantList moves MEMBER moves)

 public:
  using QObject::QObject;

  Q_INVOKABLE void loadPreset(const QModelIndex& index) { loaded << index.row(); }
  // Records the drop row and the selected rows.
  Q_INVOKABLE void selectedResultsMoved(const QModelIndex& drop) {
    auto* list = qobject_cast<QBrowserResultListViewModel*>(results);
    QVariantList rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end(), [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
    moves << QVariant(QVariantList{drop.row(), rows});
  }
  // Switches the sort order to the user's order (custom) or back.
  Q_INVOKABLE void showUserOrder(bool on) {
    auto* options = qobject_cast<QBrowserResultsSortOptionsViewModel*>(resultsSortOptions);
    options->singleUserSpaceSelected(on);
    if (on) options->sortIndexChanged(options->rowCount() - 1);
  }

  QObject* searchText = nullptr;
  QObject* filterByUserSaved = nullptr;
  QObject* userSpaceFilter = nullptr;
  QObject* filterStack = nullptr;
  QObject* resultsSortOptions = nullptr;
  QObject* results = nullptr;
  QVariantList loaded;
  QVariantList moves;
  int32_t sortType = 0;
};

// Makes the view models the cases show and plays their owner.
class BrowserFixture : public QObject {
  Q_OBJECT
  // How often a context-menu command ran.
  Q_PROPERTY(int commands MEMBER commands_)
  // The user spaces the last context-menu edit added (their names).
  Q_PROPERTY(QStringList addedToUserSpaces MEMBER addedToUserSpaces_)
  // Whether the owner takes the edits it is sent.
  Q_PROPERTY(bool acceptEdits MEMBER acceptEdits_)
  // The edits the owner was sent, as texts ("true"/"false" for switches).
  Q_PROPERTY(QStringList edits READ edits)

 public:
  QStringList edits() const { return edits_; }

  Q_INVOKABLE void reset() {
    edits_.clear();
    acceptEdits_ = true;
    commands_ = 0;
    addedToUserSpaces_.clear();
    calls_.clear();
  }

  // A result list of one row per element of `rows` ({name, order,
  // userSaved, spaces: indexes into `spaceNames`}), identified by row
  // number. The user spaces are coloured Fuchsia, Blue, Lime, ...; the
  // context menu offers `commands` (enabled only while every selected
  // preset is the user's when the name begins with "Delete").
  Q_INVOKABLE QObject* resultList(const QVariantList& rows, const QStringList& spaceNames,
                                  const QStringList& commands) {
    static const char* const kColours[] = {"#FB477E", "#4D92FB", "#A1FB1A", "#FA7242"};
    states_.push_back(std::make_unique<ResultListUserState>());
    auto* list = new QBrowserResultListViewModel(states_.back().get(), this);
    std::vector<BrowserUserSpace> spaces;
    for (int i = 0; i < spaceNames.size(); ++i)
      spaces.push_back({QVariant(QStringLiteral("space%1").arg(i)), spaceNames[i], QColor(kColours[i % 4])});
    list->setUserSpaces(spaces);
    list->contextMenuViewModel()->userSpacesViewModel()->setUserSpaces(spaces, {});
    std::vector<QBrowserContextMenuItem> items;
    for (const QString& command : commands) {
      QBrowserContextMenuItem::EnabledPredicate predicate;
      if (command.startsWith(QStringLiteral("Delete")))
        predicate = [](const std::vector<QueryResult>& selected) {
          for (const QueryResult& result : selected)
            if (!result.userSaved) return false;
          return !selected.empty();
        };
      items.emplace_back(
          command, [this] { ++commands_; }, predicate);
    }
    list->contextMenuViewModel()->setOtherItems(std::move(items));
    connect(list, &QBrowserResultListViewModel::userSpacesChanged, this,
            [this, spaces](const auto&, const auto& selected, const auto&) {
              addedToUserSpaces_.clear();
              for (const QVariant& id : selected)
                for (const BrowserUserSpace& space : spaces)
                  if (space.identifier == id) addedToUserSpaces_ << space.name;
            });
    std::vector<QueryResult> results;
    for (int row = 0; row < rows.size(); ++row) {
      const QVariantMap fields = rows[row].toMap();
      QueryResult result;
      result.identifier = row;
      result.name = fields.value(QStringLiteral("name")).toString();
      if (fields.contains(QStringLiteral("order"))) result.order = fields.value(QStringLiteral("order")).toInt();
      result.userSaved = fields.value(QStringLiteral("userSaved")).toBool();
      for (const QVariant& space : fields.value(QStringLiteral("spaces")).toList())
        result.userSpaces.push_back(QStringLiteral("space%1").arg(space.toInt()));
      results.push_back(result);
    }
    list->setResults(std::move(results), BrowserUpdateReason::Initial);
    return list;
  }

  // A filter stack of one accordion per key of `categories` (in the map's
  // order), whose first cloud holds the listed tags.
  Q_INVOKABLE QObject* filterStack(const QVariantMap& categories) {
    filterStates_.push_back(std::make_unique<FilterStackUserState>());
    auto* stack = new QBrowserFilterStackViewModel(filterStates_.back().get(), this);
    const TagTree tree = tagTreeOf(categories);
    std::vector<Tag::Identifier> order;
    for (const Tag& category : tree.topLevel()) order.push_back(category.identifier);
    stack->setFilterOrder(order);
    stack->setTagTree(tree);
    return stack;
  }

  // User spaces of these names, coloured Fuchsia, Blue, Lime, ...
  Q_INVOKABLE QObject* userSpaces(const QStringList& names) {
    static const char* const kColours[] = {"#FB477E", "#4D92FB", "#A1FB1A", "#FA7242"};
    auto* spaces = new QBrowserUserSpacesViewModel(this);
    std::vector<BrowserUserSpace> list;
    for (int i = 0; i < names.size(); ++i) list.push_back({QVariant(i), names[i], QColor(kColours[i % 4])});
    spaces->setUserSpaces(list, {});
    return spaces;
  }

  // A rack page over `rows` (as for resultList), user spaces `spaces` and
  // the filter categories `categories` (as for filterStack).
  Q_INVOKABLE QObject* rackPage(const QVariantList& rows, const QStringList& spaces, const QVariantMap& categories) {
    auto* page = new RackPage(this);
    page->searchText = editableString(QString());
    page->filterByUserSaved = editableBool(false);
    page->userSpaceFilter = userSpaces(spaces);
    page->filterStack = filterStack(categories);
    page->resultsSortOptions = new QBrowserResultsSortOptionsViewModel(&page->sortType, page);
    page->results = resultList(rows, spaces, {});
    return page;
  }

  // The owner restores a remembered scroll position with a refill.
  Q_INVOKABLE void restoreScrollPosition(QObject* object, double position) {
    auto* list = qobject_cast<QBrowserResultListViewModel*>(object);
    list->setScrollPosition(position);
    list->setResults(list->results(), BrowserUpdateReason::Refresh);
  }

  // The owner makes row `row` the current result (and asks the list to
  // show it).
  Q_INVOKABLE void makeCurrent(QObject* object, int row) {
    qobject_cast<QBrowserResultListViewModel*>(object)->setCurrentResult(QVariant(row));
  }

  // Where a case saves a window grab for a look by eye.
  Q_INVOKABLE QString screenshotPath(const QString& name) const {
    QDir folder(QStringLiteral(AMPORA_BINARY_DIR "/screenshots"));
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name + QStringLiteral(".png"));
  }

  Q_INVOKABLE QObject* editableString(const QString& value) {
    auto* text = new UserEditableString(this);
    text->setValue(value);
    connect(text, &UserEditableString::valueEdited, this, [this](const QString& edited) { edits_ << edited; });
    return text;
  }

  Q_INVOKABLE QObject* editableBool(bool value) {
    auto* flag = new UserEditableBool(this);
    flag->setValue(value);
    connect(flag, &UserEditableBool::valueEdited, this, [this, flag](bool edited) {
      edits_ << (edited ? QStringLiteral("true") : QStringLiteral("false"));
      if (acceptEdits_) flag->setValue(edited);
    });
    return flag;
  }

  // A cloud of one row per name.
  Q_INVOKABLE QObject* tagCloud(const QStringList& names) {
    std::vector<QBrowserTagCloudViewModel::CloudTag> tags;
    for (const QString& name : names) tags.push_back({{}, name});
    auto* cloud = new QBrowserTagCloudViewModel(std::move(tags), this);
    cloud->browserSelectionModel()->connectEditSignals();
    return cloud;
  }

  // A whole browser model over a fake library, reloaded and answered.
  // `content` may hold: "presets" (rack preset names; those beginning with
  // "My " are the user's), "categories" (component category -> tile
  // names), "pinned" (tile names), "componentPresets" (names), "tagTree"
  // (rack tag category -> tag names) and "metadata" (per preset: id, name,
  // author, vendor, comment, writeable, tags as category -> tag names).
  // Pins and loads are recorded in `calls`.
  Q_INVOKABLE QObject* browser(const QVariantMap& content) {
    auto world = std::make_unique<BrowserWorld>();
    FakeLibrary& library = world->library;
    setPresets(library, content.value(QStringLiteral("presets")).toStringList());
    library.tagTree = tagTreeOf(content.value(QStringLiteral("tagTree")).toMap());
    for (const Tag& category : library.tagTree.topLevel()) library.filterOrder.push_back(category.identifier);
    const QVariantMap tiles = content.value(QStringLiteral("categories")).toMap();
    library.componentResponse.tagTree = tagTreeOf(tiles, QLatin1Char('\t'));
    for (auto it = tiles.cbegin(); it != tiles.cend(); ++it)
      for (const QVariant& pinned : content.value(QStringLiteral("pinned")).toList())
        if (it.value().toList().contains(pinned))
          library.componentResponse.pinnedTiles.insert(QVariant(it.key() + QLatin1Char('\t') + pinned.toString()));
    for (const QVariant& name : content.value(QStringLiteral("componentPresets")).toList())
      library.componentResults.push_back({name, std::nullopt, name.toString(), false, {}});
    for (const QVariant& entry : content.value(QStringLiteral("metadata")).toList()) {
      const QVariantMap fields = entry.toMap();
      PresetMetadata record;
      record.identifier = fields.value(QStringLiteral("id"));
      record.name = fields.value(QStringLiteral("name")).toString();
      record.author = fields.value(QStringLiteral("author")).toString();
      record.vendor = fields.value(QStringLiteral("vendor")).toString();
      record.comment = fields.value(QStringLiteral("comment")).toString();
      record.writeable = fields.value(QStringLiteral("writeable")).toBool();
      record.dateModified = QStringLiteral("Mon Jan 1 00:00:00 2024");
      record.fileSize = QStringLiteral("1.0 KB");
      record.tags = tagTreeOf(fields.value(QStringLiteral("tags")).toMap());
      library.metadata.push_back(record);
    }
    world->model = std::make_unique<QBrowserModel>(world->holder, library.backends());
    QBrowserModel* model = world->model.get();
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    auto* component = model->componentModel();
    component->setDragDataProvider([](const QVariant& id) {
      return vl::ampora::qt::QComponentPresetLoadData(id.toString(), QStringLiteral("Factory"), 7);
    });
    // Pins as the library does: the refreshed tiles come back at once.
    connect(component, &vl::ampora::qt::QComponentBrowserModel::tilePinned, this,
            [this, &library, component](const std::string& name, bool pinned) {
              const QString tile = QString::fromStdString(name);
              calls_ << QStringLiteral("%1 %2").arg(pinned ? "pin" : "unpin", tile);
              const vl::ampora::qt::TagTree& tree = library.componentResponse.tagTree;
              for (const Tag& category : tree.topLevel())
                for (const Tag& child : tree.children(category.identifier))
                  if (child.name == tile) {
                    if (pinned)
                      library.componentResponse.pinnedTiles.insert(child.identifier);
                    else
                      library.componentResponse.pinnedTiles.erase(child.identifier);
                  }
              component->applyComponentResponse(library.componentResponse, BrowserUpdateReason::Refresh);
            });
    connect(component, &vl::ampora::qt::QComponentBrowserModel::loadPresetWithIdentifier, this,
            [this](const QVariant& id) { calls_ << QStringLiteral("load component preset ") + id.toString(); });
    connect(model->rackModel(), &vl::ampora::qt::QRackBrowserModel::loadPresetWithIdentifier, this,
            [this](const QVariant& id) { calls_ << QStringLiteral("load rack preset ") + id.toString(); });
    model->setBrowserVisible(true);
    model->reloadBrowser(QVariant());
    library.deliverQueries();
    worlds_.push_back(std::move(world));
    return model;
  }

  // The library of `browser` holds these presets now; the browser reloads.
  Q_INVOKABLE void refill(QObject* browser, const QStringList& presets) {
    for (auto& world : worlds_)
      if (world->model.get() == browser) {
        setPresets(world->library, presets);
        world->model->reloadBrowser(QVariant());
        world->library.deliverQueries();
      }
  }

  // The info panel of `browser` shows the presets of these identifiers.
  Q_INVOKABLE void showPresets(QObject* browser, const QStringList& ids) {
    QueryResultIdentifiers identifiers;
    for (const QString& id : ids) identifiers.push_back(QVariant(id));
    qobject_cast<QBrowserModel*>(browser)->infoPanelModel()->showPresets(identifiers, BrowserUpdateReason::UserChange);
  }

  // Pins, unpins and loads the browsers asked for, in order.
  Q_INVOKABLE QStringList calls() const { return calls_; }

 private:
  bool acceptEdits_ = true;
  QStringList edits_;
  int commands_ = 0;
  QStringList addedToUserSpaces_;
  std::vector<std::unique_ptr<ResultListUserState>> states_;
  std::vector<std::unique_ptr<FilterStackUserState>> filterStates_;

  // A browser model with the library it asks and the state it keeps; the
  // model goes first.
  struct BrowserWorld {
    FakeLibrary library;
    std::any holder = vl::ampora::qt::browser_state::UserState();
    std::unique_ptr<QBrowserModel> model;
  };

  static void setPresets(FakeLibrary& library, const QStringList& names) {
    library.results.clear();
    int order = 0;
    for (const QString& name : names)
      library.results.push_back({name, order++, name, name.startsWith(QStringLiteral("My ")), {}});
  }

  // Top level: the keys (in the map's order); below each, its tags
  // (identifiers "key/tag", or with another separator).
  static TagTree tagTreeOf(const QVariantMap& categories, QChar separator = QLatin1Char('/')) {
    TagTree tree;
    std::vector<Tag> top;
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
      top.push_back({QVariant(it.key()), it.key()});
      std::vector<Tag> children;
      for (const QVariant& name : it.value().toList())
        children.push_back({QVariant(it.key() + separator + name.toString()), name.toString()});
      tree.setChildren(QVariant(it.key()), children);
    }
    tree.setTopLevel(top);
    return tree;
  }

  QStringList calls_;
  std::vector<std::unique_ptr<BrowserWorld>> worlds_;
};

class QuickTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    ampora_test::addEditorImportPaths(*engine);
    engine->rootContext()->setContextProperty(QStringLiteral("browserFixture"), &fixture_);
  }

 private:
  BrowserFixture fixture_;
};

TEST(BrowserDocuments, PassTheirQuickTestsWithoutWarnings) {
  QuickTestSetup setup;
  ampora_test::expectQuickTestsPassWithoutWarnings("browser_documents", std::string(AMPORA_TEST_DATA_DIR) + "/browser",
                                                   &setup);
}

}  // namespace

int main(int argc, char** argv) {
  ampora_test::registerEditorQmlTypes();
  // Synthesised pointer events: drags follow the event positions.
  vl::quick::support::setMouseCursorHidingEnabled(false);
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}

#include "browser_documents_test.moc"
