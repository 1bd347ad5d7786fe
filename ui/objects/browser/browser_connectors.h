#pragma once

// The browser connectors: the joints between the browser's view models and
// the instrument's browser controller.
//
// - QRackBrowserConnector: rack presets: loading (load failures come back as
//   `presetFileLoadingError` texts), deleting, showing a preset's folder in
//   the desktop's file manager, stepping to the next, previous or a random
//   preset, saving over the active preset or as a new one with name checks,
//   proposing a free name, exporting the curated factory presets, and
//   reporting the active preset's name and factory state.
// - QComponentBrowserConnector: component presets: the load request
//   towards the rack and the deletion of user component presets, reported
//   per component type.
// - QBrowserConnector: the owner the editor makes with each browser model:
//   it builds the two connectors, wires the browser models' requests to
//   them and the browser's edits to the library (browser_backends.h), and
//   reloads the browser on the controller's request.
//
// Threads: the user-interface thread; every call reaches the controller
// synchronously except `refreshBrowser`, which the controller queues.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/shell/browser/browser_controller.h"
#include "ui/browser/browser_model.h"
#include "ui/browser/component_preset_load_data.h"
#include "ui/objects/browser/browser_backends.h"
#include "ui/objects/rack/rack_header.h"

namespace vl::ampora::qt {

// The text shown for a failed load: kind 0 the file is missing (the path
// on the fourth line), 1 the file is corrupted, anything else a general
// failure.
QString loadErrorMessage(const VL::ORA::GUI::LoadResult& error);

// Where the export of a curated preset named `name` goes inside `folder`:
// the name made a safe file name (never a path), and numbered while a file
// of that name is already there, so that nothing is replaced.
std::filesystem::path curatedExportPath(const std::filesystem::path& folder, const std::string& name);

class QRackBrowserConnector : public QObject {
  Q_OBJECT

 public:
  QRackBrowserConnector(QRackBrowserModel* model, VL::ORA::GUI::AQ4BrowserController* controller,
                        QObject* parent = nullptr);

  // Loads the preset at once; an identifier that names no preset does
  // nothing.
  void loadPresetWithIdentifier(const QueryResult::Identifier& identifier);
  // The controller's active preset changed: the result list marks it and
  // the rack header hears its name and whether it is factory content.
  void onActivePresetChanged(int32_t item);
  // The preset's "URL" as a browser identifier; invalid for no preset.
  QVariant presetIdentifier(int32_t item) const;

 signals:
  void presetInfoChanged(const vl::ampora::qt::PresetInfo& info);
  void presetFileLoadingError(const QString& message);

 public slots:
  void deletePresets(const vl::ampora::qt::QueryResultIdentifiers& identifiers);
  // Opens the folder of the preset's file in the file manager; item -1
  // (no preset) opens nothing.
  void showPresetOnDisk(int32_t item);
  void loadNextPreset();
  void loadPrevPreset();
  void loadRandomPreset();
  void saveCurrentPreset();
  vl::ampora::qt::QRackHeader::SavePresetError savePresetAs(const QString& presetName,
                                                            vl::ampora::qt::QRackHeader::PresetMetadataAction action);
  // Writes every curated factory preset into the folder with its curated
  // order; returns nothing and reports nothing.
  void exportCuratedFactoryPresets(const std::string& targetDir);

 public:
  Q_INVOKABLE QString suggestPresetName(const QString& presetName,
                                        vl::ampora::qt::QRackHeader::PresetMetadataAction action) const;

 private:
  void reportLoad(const VL::ORA::GUI::LoadResult& result);

  QRackBrowserModel* model_;
  VL::ORA::GUI::AQ4BrowserController* controller_;
};

class QComponentBrowserConnector : public QObject {
  Q_OBJECT

 public:
  QComponentBrowserConnector(QComponentBrowserModel* model, VL::ORA::GUI::AQ4BrowserController* controller,
                             QObject* parent = nullptr);

  // Deletes the user component presets; one `componentPresetsDatabaseChanged`
  // names the component type of each deleted preset (repeated for several
  // presets of one type). Identifiers that name no preset are skipped.
  void deletePresets(const QueryResultIdentifiers& identifiers);

 signals:
  void loadPreset(int componentId, const QString& presetName, const QString& presetBank);
  void componentPresetsDatabaseChanged(const std::vector<int>& componentIds);

 private:
  QComponentBrowserModel* model_;
  VL::ORA::GUI::AQ4BrowserController* controller_;
};

class QBrowserConnector : public QObject {
  Q_OBJECT

 public:
  // The model and the controller (and the components database, when given)
  // outlive the connector.
  QBrowserConnector(QBrowserModel* model, VL::ORA::GUI::AQ4BrowserController* controller, QObject* parent = nullptr,
                    VL::ORA::DB::ComponentsDatabase* components = nullptr, BrowserLibraryOptions options = {});

  ~QBrowserConnector() override;

  // The editor's joints of the rack header and the controller: the
  // controller's active preset reaches `onActivePresetChanged` (on this
  // object's thread) until the connector goes; the header's step and random
  // requests, its save-as and its name suggestions reach the rack connector;
  // `presetInfoChanged` updates the header.
  void connectRackHeader(QRackHeader& header);

  QRackBrowserConnector* rackConnector() { return &rack_; }
  QComponentBrowserConnector* componentConnector() { return &component_; }

 public slots:
  // Reloads the browser and selects the active preset (the controller
  // queues it).
  void refreshBrowser();

 private:
  QBrowserModel* model_;
  QRackBrowserConnector rack_;
  QComponentBrowserConnector component_;
  VL::ORA::GUI::AQ4BrowserController* controller_;
};

// Makes the connectors, the browser models and their values known to the
// meta-type system and, uncreatable, to "com.velorine.ampora.Types" 1.0.
// Once per process.
void registerBrowserConnectorQmlTypes();

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(std::vector<int>)
