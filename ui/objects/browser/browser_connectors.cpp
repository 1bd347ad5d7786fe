#include "ui/objects/browser/browser_connectors.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>

#include <mutex>
#include <optional>

#include "presets/manager/attribute_database_names.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_attribute_keys.h"
#include "presets/manager/rack_repository.h"
#include "ui/libs/qml_registrations.h"
#include "ui/objects/browser/browser_library.h"

namespace vl::ampora::qt {

namespace MGR = VL::PM::MGR;
using VL::ORA::GUI::AQ4BrowserController;
using VL::ORA::GUI::LoadResult;

namespace {

int32_t itemOf(const AQ4BrowserController& controller, const QVariant& identifier) {
  int32_t item = -1;
  if (identifier.isValid()) controller.findPresetByUrl(identifier.toString().toStdString(), item);
  return item;
}

// The ordering tag texts of the curated list and of its factory part.
const std::string& curatedTagText() {
  static const std::string text = [] {
    MGR::TagPath path = browser_library::curatedFactoryTagPath();
    path.levels.resize(1);
    return path.text();
  }();
  return text;
}

const std::string& curatedFactoryTagText() {
  static const std::string text = browser_library::curatedFactoryTagPath().text();
  return text;
}

}  // namespace

QString loadErrorMessage(const LoadResult& error) {
  const QString path = QString::fromStdU16String(error.path);
  switch (error.kind) {
    case MGR::FileMissing:
      return QStringLiteral(
                 "A file could not be found at its original location:\n\n%1\n\nThis preset will be removed from "
                 "the browser the next time Ampora is restarted.")
          .arg(path);
    case MGR::FileCorrupted:
      return QStringLiteral("The following file is corrupted:\n") + path;
    default:
      return QStringLiteral("An error occured loading the preset");
  }
}

std::filesystem::path curatedExportPath(const std::filesystem::path& folder, const std::string& name) {
  std::string stem = MGR::AQ4BrowserManager::sanitizePresetFileName(name);
  if (stem.empty()) stem = "New Preset";
  // The stem holds no separator and no dot any more, so the file stays in
  // the folder.
  return MGR::AQ4BrowserManager::uniquePresetPath(folder / "export", stem, ".vaqr");
}

// --- Rack presets ----------------------------------------------------------------

QRackBrowserConnector::QRackBrowserConnector(QRackBrowserModel* model, AQ4BrowserController* controller,
                                             QObject* parent)
    : QObject(parent), model_(model), controller_(controller) {}

QVariant QRackBrowserConnector::presetIdentifier(int32_t item) const {
  std::string url;
  if (item == -1 || !controller_->getPresetUrl(item, url)) return {};
  return QString::fromStdString(url);
}

void QRackBrowserConnector::reportLoad(const LoadResult& result) {
  if (!result.failed) return;
  const QString message = loadErrorMessage(result);
  if (!message.isEmpty()) emit presetFileLoadingError(message);
}

void QRackBrowserConnector::loadPresetWithIdentifier(const QueryResult::Identifier& identifier) {
  const int32_t item = itemOf(*controller_, identifier);
  if (item == -1) return;
  reportLoad(controller_->loadPreset(item));
}

void QRackBrowserConnector::onActivePresetChanged(int32_t item) {
  if (model_ != nullptr) model_->results()->setCurrentResult(presetIdentifier(item));
  std::string name;
  if (item != -1) controller_->getPresetName(item, name);
  PresetInfo info;
  info.name = QString::fromStdString(name);
  info.isFactory = item != -1 && MGR::AQ4BrowserManager::isNonUserPackPreset(item);
  emit presetInfoChanged(info);
}

void QRackBrowserConnector::deletePresets(const QueryResultIdentifiers& identifiers) {
  for (const QVariant& identifier : identifiers) {
    const int32_t item = itemOf(*controller_, identifier);
    if (item != -1) controller_->deleteRackPreset(item, true, true);
  }
}

void QRackBrowserConnector::showPresetOnDisk(int32_t item) {
  if (item == -1) return;
  const std::filesystem::path file = MGR::AQ4BrowserManager::presetFilePathOfItem(item);
  if (file.empty()) return;
  // The desktop's own handler for folders opens the file manager; no shell
  // and no command line is involved.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().u8string())));
}

void QRackBrowserConnector::loadNextPreset() { reportLoad(controller_->loadNextPreset(0)); }

void QRackBrowserConnector::loadPrevPreset() { reportLoad(controller_->loadPrevPreset(0)); }

void QRackBrowserConnector::loadRandomPreset() { reportLoad(controller_->loadRandomPreset(0)); }

void QRackBrowserConnector::saveCurrentPreset() { controller_->saveCurrentPreset(); }

QRackHeader::SavePresetError QRackBrowserConnector::savePresetAs(const QString& presetName,
                                                                 QRackHeader::PresetMetadataAction action) {
  const QString trimmed = presetName.trimmed();
  if (trimmed.isEmpty()) return QRackHeader::SavePresetError::NameEmpty;
  // The controller checks existence before validity, saves and answers
  // with the same numbering as the header's enumeration.
  const int32_t result = controller_->savePresetAs(trimmed.toStdString(), action == QRackHeader::Resave ? 1 : 0);
  return static_cast<QRackHeader::SavePresetError>(result);
}

QString QRackBrowserConnector::suggestPresetName(const QString& presetName,
                                                 QRackHeader::PresetMetadataAction action) const {
  std::string name = presetName.toStdString();
  if (name.empty() && action == QRackHeader::Resave) controller_->activePresetName(name);
  if (name.empty()) name = "New Preset";
  return QString::fromStdString(controller_->suggestPresetName(name));
}

void QRackBrowserConnector::exportCuratedFactoryPresets(const std::string& targetDir) {
  MGR::AQ4BrowserManager* manager = controller_->manager();
  if (manager == nullptr || targetDir.empty()) return;
  const std::filesystem::path folder = std::filesystem::u8path(targetDir);
  MGR::PresetResultList list;
  manager->queryTagPathItems(browser_library::curatedFactoryTagPath(), list, MGR::Curated);
  const int32_t nameKey = VL::DB::propertyKeyId(MGR::nameAttribute);
  for (const auto& entry : list.entries) {
    const int32_t item = entry.item;
    const std::filesystem::path source = MGR::AQ4BrowserManager::presetFilePathOfItem(item);
    if (source.empty()) continue;
    VL::ORA::VLS::RackRepository repository;
    uint32_t status = 0;
    if (repository.load(status, source.u16string()) != 0) continue;
    std::string name;
    MGR::AQ4BrowserManager::getItemStringProperty(item, nameKey, name);
    const int32_t order = MGR::AQ4BrowserManager::orderNumberOfItem(item, curatedFactoryTagText());
    VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
    metadata.presetOrdering[curatedFactoryTagText()] = static_cast<uint32_t>(order);
    metadata.presetOrdering[curatedTagText()] = static_cast<uint32_t>(order);
    VL::PM::PRS::AQSoundInfo info = metadata.soundInfo;
    MGR::AQ4BrowserManager::readSoundInfoFromDatabase(info, item);
    metadata.soundInfo = info;
    if (manager->writeCategoriesToSoundInfo) manager->writeSoundInfoRecord(repository, info);
    repository.setMetadata(metadata);
    const std::filesystem::path target = curatedExportPath(folder, name);
    if (target.empty()) continue;
    repository.saveToFile(status, target.u16string());
  }
}

// --- Component presets -----------------------------------------------------------

QComponentBrowserConnector::QComponentBrowserConnector(QComponentBrowserModel* model, AQ4BrowserController* controller,
                                                       QObject* parent)
    : QObject(parent), model_(model), controller_(controller) {}

void QComponentBrowserConnector::deletePresets(const QueryResultIdentifiers& identifiers) {
  std::vector<int> componentIds;
  for (const QVariant& identifier : identifiers) {
    const QComponentPresetLoadData data = componentPresetLoadData(*controller_, identifier);
    const int32_t item = itemOf(*controller_, identifier);
    if (item == -1) continue;
    componentIds.push_back(data.componentId());
    controller_->deleteComponentPreset(item);
  }
  if (!componentIds.empty()) emit componentPresetsDatabaseChanged(componentIds);
}

// --- The owner -------------------------------------------------------------------

QBrowserConnector::QBrowserConnector(QBrowserModel* model, AQ4BrowserController* controller, QObject* parent,
                                     VL::ORA::DB::ComponentsDatabase* components, BrowserLibraryOptions options)
    : QObject(parent),
      model_(model),
      rack_(model->rackModel(), controller),
      component_(model->componentModel(), controller),
      controller_(controller) {
  connect(model->rackModel(), &QRackBrowserModel::loadPresetWithIdentifier, &rack_,
          &QRackBrowserConnector::loadPresetWithIdentifier);
  connect(model->componentModel(), &QComponentBrowserModel::loadPresetWithIdentifier, &component_,
          [this](const QVariant& identifier) {
            const QComponentPresetLoadData data = componentPresetLoadData(*controller_, identifier);
            emit component_.loadPreset(data.componentId(), data.name(), data.bank());
          });
  // User spaces, custom orders, info-panel edits, pinned tiles, the drag
  // data and the library's change notifications.
  connectBrowserEdits(*model, *controller, components, std::move(options));
  connect(model->rackModel(), &QRackBrowserModel::showPresetOnDisk, this,
          [this](const QVariant& identifier) { rack_.showPresetOnDisk(itemOf(*controller_, identifier)); });
}

QBrowserConnector::~QBrowserConnector() { controller_->activePresetListeners.disconnect(this); }

void QBrowserConnector::connectRackHeader(QRackHeader& header) {
  QPointer<QRackBrowserConnector> rack(&rack_);
  controller_->activePresetListeners.connect(this, [rack](int32_t item) {
    if (rack) QMetaObject::invokeMethod(rack, [rack, item] { rack->onActivePresetChanged(item); });
  });
  connect(&rack_, &QRackBrowserConnector::presetInfoChanged, &header, &QRackHeader::updatePresetInfo);
  connect(&header, &QRackHeader::loadNextPreset, &rack_, &QRackBrowserConnector::loadNextPreset);
  connect(&header, &QRackHeader::loadPrevPreset, &rack_, &QRackBrowserConnector::loadPrevPreset);
  connect(&header, &QRackHeader::loadRandomPresetRequested, &rack_, &QRackBrowserConnector::loadRandomPreset);
  header.setSavePresetCallback([rack](const QString& name, QRackHeader::PresetMetadataAction action) {
    return rack ? rack->savePresetAs(name, action) : QRackHeader::SavePresetError::UnknownError;
  });
  header.setSuggestPresetNameCallback([rack](const QString& name, QRackHeader::PresetMetadataAction action) {
    return rack ? rack->suggestPresetName(name, action) : QString();
  });
}

void QBrowserConnector::refreshBrowser() {
  const int32_t active = controller_->activePresetId();
  model_->reloadBrowser(active != -1 ? rack_.presetIdentifier(active) : QVariant());
}

// --- QML -------------------------------------------------------------------------

void registerBrowserConnectorQmlTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr const char* module = "com.velorine.ampora.Types";
    qRegisterMetaType<QComponentPresetLoadData>("QComponentPresetLoadData");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<QBrowserConnector*>("qt::QBrowserConnector*");
    qRegisterMetaType<QRackBrowserConnector*>("qt::QRackBrowserConnector*");
    qRegisterMetaType<QComponentBrowserConnector*>("qt::QComponentBrowserConnector*");
    qRegisterMetaType<QBrowserModel*>("qt::QBrowserModel*");
    qRegisterMetaType<QBrowserHeaderViewModel*>("qt::QBrowserHeaderViewModel*");
    qRegisterMetaType<QRackBrowserModel*>("qt::QRackBrowserModel*");
    qRegisterMetaType<QComponentBrowserModel*>("qt::QComponentBrowserModel*");
    qRegisterMetaType<QBrowserInfoPanelViewModel*>("qt::QBrowserInfoPanelViewModel*");
    auto& registrations = vl::quick::QmlRegistrations::instance();
    const QString made = QStringLiteral("Made by the editor");
    registrations.addType(qmlRegisterUncreatableType<QBrowserConnector>(module, 1, 0, "QBrowserConnector", made));
    registrations.addType(
        qmlRegisterUncreatableType<QRackBrowserConnector>(module, 1, 0, "QRackBrowserConnector", made));
    registrations.addType(
        qmlRegisterUncreatableType<QComponentBrowserConnector>(module, 1, 0, "QComponentBrowserConnector", made));
    registrations.addType(qmlRegisterUncreatableType<QBrowserModel>(module, 1, 0, "QBrowserModel", made));
    registrations.addType(
        qmlRegisterUncreatableType<QBrowserHeaderViewModel>(module, 1, 0, "BrowserHeaderViewModel", made));
    registrations.addType(qmlRegisterUncreatableType<QRackBrowserModel>(module, 1, 0, "QRackBrowserModel", made));
    registrations.addType(qmlRegisterUncreatableType<QRackBrowserModel>(module, 1, 0, "RackBrowserViewModel", made));
    registrations.addType(
        qmlRegisterUncreatableType<QComponentBrowserModel>(module, 1, 0, "QComponentBrowserModel", made));
    registrations.addType(
        qmlRegisterUncreatableType<QBrowserInfoPanelViewModel>(module, 1, 0, "InfoPanelViewModel", made));
  });
}

}  // namespace vl::ampora::qt
