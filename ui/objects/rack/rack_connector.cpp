#include "ui/objects/rack/rack_connector.h"

#include <QQmlEngine>
#include <QUrl>
#include <QtDebug>

#include <exception>

#include "presets/manager/sound_info.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/containers/component_container.h"
#include "rack/components/tape_deck.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "ui/objects/panel/container_component_ui.h"

namespace vl::ampora::qt {

using VL::ORA::COMP::Component;
using VL::ORA::DB::Rack;

namespace {

bool isContainerType(uint32_t typeId) {
  return typeId == QRackConnector::kContainerType || typeId == QRackConnector::kGlobalFxType;
}

VL::ORA::COMP::ComponentContainer* asContainer(Component* component) {
  return dynamic_cast<VL::ORA::COMP::ComponentContainer*>(component);
}

// The last member of a component's group: where "behind it" begins.
Component* lastOfGroup(Component* component) {
  const int32_t companions = component->companionCount();
  Component* last = companions > 0 ? component->companionAt(companions - 1) : nullptr;
  return last != nullptr ? last : component;
}

float parameterValue(const Component* component, std::string_view id, float fallback) {
  if (component == nullptr || component->audio() == nullptr) return fallback;
  const VL::ORA::COMP::ParameterBase* p = component->audio()->findParameter(id);
  return p != nullptr ? p->asFloat() : fallback;
}

// Playing or recording: the deck's atomic flags, no lock.
bool deckRunning(const Component* deck) {
  if (deck == nullptr || deck->audio() == nullptr) return false;
  VL::ORA::COMP::ComponentAudioBase* audio = deck->audio();
  const auto* data = dynamic_cast<const VL::ORA::COMP::TapeDeckBase*>(audio->dsp());
  return data != nullptr && (data->isPlaying() || data->getRec());
}

constexpr size_t kFixedSlotOf[QRackHeader::NumberOfFixComponents] = {
    Rack::kTuner,        Rack::kMetronome, Rack::kTapeDeck1, Rack::kTapeDeck2,
    Rack::kPresetVolume, Rack::kGlobalFx,  Rack::kMacros,
};

}  // namespace

QRackConnector::QRackConnector(Rack& rack, QObject* parent) : QObject(parent), rack_(rack) {
  rack_.setChangeCallback([this] { onRackChanged(); });
}

QRackConnector::~QRackConnector() { rack_.setChangeCallback(nullptr); }

template <class Edit>
void QRackConnector::guarded(const char* what, Edit&& edit) {
  try {
    edit();
  } catch (const std::exception& e) {
    qWarning("rack: %s failed: %s", what, e.what());
    refresh();
  } catch (...) {
    qWarning("rack: %s failed", what);
    refresh();
  }
}

void QRackConnector::refresh() {
  syncSelectionFlags();
  emit updateRack(collectPanels());
}

void QRackConnector::onRackChanged() {
  syncSelectionFlags();
  emit updateRack(collectPanels());
  emitUpdateRackHeader();
}

Component* QRackConnector::componentOf(const QComponentUI* panel) const {
  Component* component = panel != nullptr ? panel->component() : nullptr;
  return component != nullptr && component->rack() == &rack_ ? component : nullptr;
}

QComponentUI* QRackConnector::panelOf(Component* component) {
  if (component == nullptr) return nullptr;
  try {
    auto* panel = dynamic_cast<QComponentUI*>(component->panel());
    if (panel != nullptr) QQmlEngine::setObjectOwnership(panel, QQmlEngine::CppOwnership);
    return panel;
  } catch (const std::exception& e) {
    qWarning("rack: no panel for type %u: %s", unsigned(component->typeId()), e.what());
  } catch (...) {
    qWarning("rack: no panel for type %u", unsigned(component->typeId()));
  }
  return nullptr;
}

void QRackConnector::syncSelectionFlags() {
  for (VL::ORA::DB::ComponentTreeIterator it(static_cast<VL::ORA::DB::ComponentContainer&>(rack_).first());
       it.current() != nullptr; it.next()) {
    Component* component = it.current();
    if (!component->hasPanel()) continue;
    if (auto* panel = dynamic_cast<QComponentUI*>(component->panel())) panel->setSelected(rack_.isSelected(component));
  }
}

IndexedQComponentUIs QRackConnector::collectPanels() {
  IndexedQComponentUIs rows;
  const Component* macros = rack_.fixedComponent(Rack::kMacros);
  int32_t i = 0;
  for (Component* c = static_cast<VL::ORA::DB::ComponentContainer&>(rack_).first(); c != nullptr; c = c->next, ++i) {
    QComponentUI* panel = panelOf(c);
    if (panel == nullptr || !c->isVisible() || c == macros) continue;
    panel->setPresetName(QString::fromUtf8(c->templateName().c_str()));
    rows.push_back({i, panel});
    panel->updateContainerNesting();
    if (!c->isContainer()) continue;
    IndexedQComponentUIs children;
    int32_t k = 0;
    for (Component* child = c->firstChild(); child != nullptr; child = child->next, ++k) {
      QComponentUI* childPanel = panelOf(child);
      if (childPanel == nullptr) continue;
      childPanel->setPresetName(QString::fromUtf8(child->templateName().c_str()));
      childPanel->updateContainerNesting();
      children.push_back({k, childPanel});
    }
    if (auto* containerPanel = qobject_cast<QContainerComponentUI*>(panel))
      containerPanel->setChildComponents(children);
  }
  return rows;
}

void QRackConnector::fixComponentFlags(QRackHeader::FixComponentsVisibility& visible,
                                       QRackHeader::FixComponentsActive& active) const {
  for (int f = 0; f < QRackHeader::NumberOfFixComponents; ++f) {
    const Component* c = rack_.fixedComponent(kFixedSlotOf[f]);
    visible[size_t(f)] = c != nullptr && c->isVisible();
    active[size_t(f)] = false;
  }
  const Component* tuner = rack_.fixedComponent(Rack::kTuner);
  active[QRackHeader::Tuner] = visible[QRackHeader::Tuner] && parameterValue(tuner, "sM", 0.0f) != 0.0f;
  const Component* metronome = rack_.fixedComponent(Rack::kMetronome);
  active[QRackHeader::Metronome] = visible[QRackHeader::Metronome] && (parameterValue(metronome, "Mu", 1.0f) == 0.0f ||
                                                                       parameterValue(metronome, "Pwr", 1.0f) == 0.0f);
  active[QRackHeader::TapeDeck1] =
      visible[QRackHeader::TapeDeck1] && deckRunning(rack_.fixedComponent(Rack::kTapeDeck1));
  active[QRackHeader::TapeDeck2] =
      visible[QRackHeader::TapeDeck2] && deckRunning(rack_.fixedComponent(Rack::kTapeDeck2));
  const Component* volume = rack_.fixedComponent(Rack::kPresetVolume);
  active[QRackHeader::PresetVolume] = volume != nullptr && parameterValue(volume, "MX", 1.0f) < 1.0f;
  const Component* globalFx = rack_.fixedComponent(Rack::kGlobalFx);
  active[QRackHeader::MasterFX] = globalFx != nullptr && globalFx->firstChild() != nullptr && !globalFx->isOff();
  active[QRackHeader::Macros] = false;
}

void QRackConnector::emitUpdateRackHeader() {
  QRackHeader::FixComponentsVisibility visible{};
  QRackHeader::FixComponentsActive active{};
  fixComponentFlags(visible, active);
  emit updateRackHeader(visible, active);
}

// --- Insertion ------------------------------------------------------------------------------

void QRackConnector::insertComponent(int componentId, QComponentUI* referenceQComponentUI,
                                     QRack::InsertDirection direction, const QString& presetName,
                                     const QString& bankName) {
  Component* reference = componentOf(referenceQComponentUI);
  if (referenceQComponentUI != nullptr && reference == nullptr) {
    qWarning("rack: insertion refused: the reference panel has no component in this rack");
    return;
  }
  insertAt(uint32_t(componentId), reference, direction, presetName.toUtf8().toStdString(),
           bankName.toUtf8().toStdString());
}

void QRackConnector::insertAt(uint32_t typeId, Component* reference, QRack::InsertDirection direction,
                              const std::string& presetName, const std::string& bankName) {
  if (direction == QRack::InsertDirection::None) {
    qWarning("rack: insertion without a direction refused");
    return;
  }
  if (direction == QRack::InsertDirection::Replace && reference == nullptr) {
    qWarning("rack: replacing without a reference refused");
    return;
  }
  // The target list: the container that holds the reference, or the
  // reference itself when it is a container and the insertion goes into it.
  VL::ORA::COMP::ComponentContainer* target = nullptr;
  if (reference != nullptr && (reference->isInGlobalFx() || reference->isInSubContainer()))
    target = asContainer(reference->containerComponent());
  else if (reference != nullptr && direction == QRack::InsertDirection::InsertIntoContainer &&
           isContainerType(reference->typeId()))
    target = asContainer(reference);
  if (target != nullptr && isContainerType(typeId)) {
    qInfo("rack: a container is never put into a container (type %u)", unsigned(typeId));
    return;
  }
  guarded("Insert Component", [&] {
    std::unique_ptr<Component> created =
        target != nullptr ? target->createComponent(typeId) : rack_.createComponent(typeId);
    if (created != nullptr && created->isFix()) {
      qWarning("rack: the fixed component type %u is not inserted", unsigned(typeId));
      created.reset();
    }
    if (created == nullptr) {
      qWarning("rack: no component of type %u", unsigned(typeId));
      refresh();
      return;
    }
    const bool stereo = rack_.takesStereoInput(typeId);
    Component* added = created.get();
    Component* anchor = nullptr;
    {
      VL::PM::ScopedUndoTransaction transaction(&rack_, "Insert Component");
      VL::ORA::DB::SurpressCompilationScope batch(rack_);
      const bool before = direction == QRack::InsertDirection::InsertBefore;
      if (reference == nullptr) {
        rack_.appendComponent(created.release());
      } else if (target != nullptr) {
        anchor = reference != target ? reference : nullptr;
        if (!before && anchor != nullptr) anchor = lastOfGroup(anchor);
        target->insertComponent(added, anchor, !before, true);
        if (!target->containsChild(added)) {
          qWarning("rack: the container does not take type %u", unsigned(typeId));
          return;  // `created` still owns it
        }
        created.release();
        if (added->audio() != nullptr) {
          added->audio()->initializeParameters();
          added->audio()->applyPower(true);
        }
        added->loadInitPreset();
      } else {
        anchor = before ? reference : lastOfGroup(reference);
        rack_.insertComponent(created.release(), true, anchor, false, true, before, true);
      }
      if (!presetName.empty() && !bankName.empty()) rack_.loadComponentPreset(*added, presetName, bankName);
      if (stereo && added->isStereoSwitchable()) added->setStereo(true);
      if (direction == QRack::InsertDirection::Replace) {
        if (target != nullptr)
          target->removeComponent(reference, true);
        else
          rack_.removeComponent(reference, true);
      }
    }
    refresh();
  });
}

void QRackConnector::appendComponentPreset(int componentId, const QString& presetName, const QString& bankName) {
  const std::vector<Component*> selection = rack_.selection();
  Component* reference = nullptr;
  QRack::InsertDirection direction = QRack::InsertDirection::InsertAfter;
  if (!selection.empty()) {
    reference = selection.front();
    if (selection.size() == 1 && isContainerType(reference->typeId()) && reference->firstChild() == nullptr)
      direction = QRack::InsertDirection::InsertIntoContainer;
  }
  insertAt(uint32_t(componentId), reference, direction, presetName.toUtf8().toStdString(),
           bankName.toUtf8().toStdString());
}

void QRackConnector::appendComponent(int componentId, QComponentUI* referenceQComponentUI) {
  Component* reference = componentOf(referenceQComponentUI);
  if (reference != nullptr && rack_.selection().empty() && reference->typeId() == kGlobalFxType) {
    insertAt(uint32_t(componentId), reference, QRack::InsertDirection::InsertIntoContainer, {}, {});
    return;
  }
  appendComponentPreset(componentId, QString(), QString());
}

// --- Other edits ----------------------------------------------------------------------------

void QRackConnector::moveComponent(QComponentUI* referenceQComponentUI, QRack::InsertDirection direction) {
  Component* reference = componentOf(referenceQComponentUI);
  if (reference == nullptr) return;
  if (direction == QRack::InsertDirection::None) {
    qWarning("rack: a move without a direction refused");
    return;
  }
  if (rack_.selection().empty()) return;
  const Rack::MovePlacement placement = direction == QRack::InsertDirection::InsertBefore ? Rack::MovePlacement::kBefore
                                        : direction == QRack::InsertDirection::InsertIntoContainer
                                            ? Rack::MovePlacement::kInto
                                            : Rack::MovePlacement::kAfter;
  guarded("Move Component", [&] {
    rack_.moveSelectedComponents(reference, placement);
    refresh();
  });
}

void QRackConnector::removeSelectedComponents() {
  guarded("Delete Selected Components", [&] {
    rack_.deleteSelectedComponents();
    emit updateRack(collectPanels());
  });
}

void QRackConnector::clearRack() {
  guarded("Clear Rack", [&] {
    rack_.clearRack();
    emit updateRack(collectPanels());
  });
}

void QRackConnector::loadComponentPreset(int componentId, const QString& presetName, const QString& presetBank) {
  guarded("Load Component Preset", [&] {
    rack_.loadComponentPresetFromBrowser(uint32_t(componentId), presetName.toUtf8().toStdString(),
                                         presetBank.toUtf8().toStdString());
    refresh();
  });
}

void QRackConnector::loadPresetByName(const QString& name) {
  if (!presetByNameLoader_) {
    qInfo("rack: no preset loader for \"%s\"", name.toUtf8().constData());
    return;
  }
  guarded("Load Preset", [&] { presetByNameLoader_(name.toUtf8().toStdString()); });
}

void QRackConnector::enableDisableAutomation(QComponentUI* referenceQComponentUI) {
  Component* component = componentOf(referenceQComponentUI);
  if (component == nullptr || component->audio() == nullptr) return;
  component->audio()->setAutomationEnabled(!component->audio()->automationEnabled());
}

void QRackConnector::soundInfoChanged(const VL::PM::PRS::AQSoundInfo& info) {
  emit presetNameChanged(QString::fromUtf8(info.name.c_str()));
}

// --- Selection ------------------------------------------------------------------------------

void QRackConnector::resetComponentSelection() {
  rack_.clearSelection();
  syncSelectionFlags();
}

void QRackConnector::setComponentSelection(QComponentUI* qComponentUI, bool ctrlModifier, bool shiftModifier) {
  if (Component* component = componentOf(qComponentUI)) rack_.select(component, ctrlModifier, shiftModifier);
  syncSelectionFlags();
}

void QRackConnector::setComponentSelectionByName(const QString& name, bool selected, bool ctrlModifier,
                                                 bool shiftModifier) {
  VL::ORA::DB::Database* database = rack_.database();
  const uint32_t typeId = database != nullptr && database->componentsDatabase() != nullptr
                              ? database->componentsDatabase()->idForName(name.toUtf8().toStdString())
                              : 0;
  if (typeId == 0) {
    qInfo("rack: no component type named \"%s\"", name.toUtf8().constData());
    return;
  }
  std::vector<Component*> matches;
  for (VL::ORA::DB::ComponentTreeIterator it(static_cast<VL::ORA::DB::ComponentContainer&>(rack_).first());
       it.current() != nullptr; it.next())
    if (it.current()->typeId() == typeId) matches.push_back(it.current());
  // Selecting: the first one as clicked with the modifiers, every further
  // one added, so that all of them end up selected.
  bool first = true;
  for (Component* component : matches) {
    if (!selected)
      rack_.setSelected(component, false, false);
    else if (first)
      rack_.select(component, ctrlModifier, shiftModifier);
    else
      rack_.setSelected(component, true, false);
    first = false;
  }
  syncSelectionFlags();
}

// --- Fixed components and view sizes --------------------------------------------------------

void QRackConnector::showHideFixComponent(QRackHeader::FixComponent fixComponent) {
  const int f = int(fixComponent);
  if (f < 0 || f >= QRackHeader::NumberOfFixComponents) {
    qWarning("rack: no fixed component %d", f);
    return;
  }
  Component* component = rack_.fixedComponent(kFixedSlotOf[f]);
  if (component == nullptr) return;
  const bool show = !component->isVisible();
  if (QComponentUI* panel = panelOf(component))
    panel->setVisible(show);
  else
    component->setVisible(show);
  // The tuner runs only while it is shown.
  if (fixComponent == QRackHeader::Tuner && component->audio() != nullptr) {
    if (show)
      component->audio()->applyPower(true);
    else
      component->switchAudioOff();
  }
  syncSelectionFlags();
  emit updateRack(collectPanels());
  emitUpdateRackHeader();
}

void QRackConnector::maximizeRack(const IndexedQComponentUIs& comps) {
  for (const IndexedQComponentUI& row : comps) {
    QComponentUI* panel = row.panel.data();
    Component* component = componentOf(panel);
    if (component == nullptr || !component->isVisible() || panel->viewMode() != int(QComponentUI::ViewMode::Small))
      continue;
    component->restoreStoredViewMode();
    panel->setViewMode(component->viewMode());
    emit panel->viewModeChanged();
  }
}

void QRackConnector::minimizeRack(const IndexedQComponentUIs& comps) {
  constexpr int kSmall = int(QComponentUI::ViewMode::Small);
  constexpr int kMid = int(QComponentUI::ViewMode::Mid);
  for (const IndexedQComponentUI& row : comps) {
    QComponentUI* panel = row.panel.data();
    Component* component = componentOf(panel);
    if (component == nullptr || !component->isVisible()) continue;
    const int target = component->hasSmallView() ? kSmall : component->hasMidView() ? kMid : kSmall;
    if (component->viewMode() == target && panel->viewMode() == target) continue;
    component->changeViewMode(target, true);
    panel->setViewMode(target);
    emit panel->viewModeChanged();
  }
}

// --- Dropped files --------------------------------------------------------------------------

std::vector<std::string> QRackConnector::droppedLocalFiles(const QString& urls) {
  std::vector<std::string> files;
  if (urls.isEmpty()) return files;
  const QStringList parts = urls.split(QLatin1Char(','));
  if (parts.size() > kMaxDroppedEntries) {
    qWarning("rack: a drop of %d entries refused (at most %d)", int(parts.size()), kMaxDroppedEntries);
    return files;
  }
  for (const QString& part : parts) {
    QString text = part.trimmed();
    text.replace(QLatin1String("%2C"), QLatin1String(","), Qt::CaseInsensitive);
    const QUrl url(text);
    if (!url.isValid() || !url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) files.push_back(path.toUtf8().toStdString());
  }
  return files;
}

QString QRackConnector::joinDroppedUrls(const QStringList& urls) {
  QStringList encoded;
  for (QString url : urls) encoded << url.replace(QLatin1Char(','), QLatin1String("%2C"));
  return encoded.join(QLatin1Char(','));
}

void QRackConnector::processDraggedFiles(const QString& urls) {
  const std::vector<std::string> files = droppedLocalFiles(urls);
  for (const std::string& path : files) {
    const QString name = QString::fromUtf8(path.c_str());
    if (!name.endsWith(QLatin1String(".vaqr"), Qt::CaseInsensitive)) continue;
    if (!rackPresetFileLoader_) {
      qInfo("rack: no loader for the dropped rack preset \"%s\"", path.c_str());
      return;
    }
    bool loaded = false;
    guarded("Load Dropped Preset", [&] { loaded = rackPresetFileLoader_(path); });
    if (loaded) return;
  }
}

// --- Wiring ---------------------------------------------------------------------------------

void connectRackObjects(QRackConnector& connector, QRack& rack, QRackHeader& header) {
  using C = QRackConnector;
  QObject::connect(&rack, &QRack::moveComponentRequested, &connector, &C::moveComponent, Qt::DirectConnection);
  QObject::connect(&rack, &QRack::appendComponent, &connector, &C::appendComponent, Qt::DirectConnection);
  QObject::connect(&rack, &QRack::appendComponentPreset, &connector,
                   qOverload<int, const QString&, const QString&>(&C::appendComponentPreset), Qt::DirectConnection);
  QObject::connect(
      &rack, &QRack::insertComponentRequested, &connector,
      qOverload<int, QComponentUI*, QRack::InsertDirection, const QString&, const QString&>(&C::insertComponent),
      Qt::DirectConnection);
  QObject::connect(&rack, &QRack::removeSelectedComponentsRequested, &connector, &C::removeSelectedComponents,
                   Qt::DirectConnection);
  QObject::connect(&rack, &QRack::resetComponentSelectionRequested, &connector, &C::resetComponentSelection,
                   Qt::DirectConnection);
  QObject::connect(&rack, &QRack::processDroppedFilesRequested, &connector, &C::processDraggedFiles,
                   Qt::DirectConnection);
  QObject::connect(&rack, &QRack::loadPresetByNameRequested, &connector, &C::loadPresetByName, Qt::DirectConnection);
  QObject::connect(&rack, &QRack::loadComponentPreset, &connector, &C::loadComponentPreset, Qt::DirectConnection);
  QObject::connect(&rack, &QRack::setComponentSelectionRequested, &connector, &C::setComponentSelection,
                   Qt::DirectConnection);
  QObject::connect(&rack, &QRack::setComponentSelectionByNameRequested, &connector, &C::setComponentSelectionByName,
                   Qt::DirectConnection);
  QObject::connect(&rack, &QContainer::maximizeRackRequested, &connector, &C::maximizeRack, Qt::DirectConnection);
  QObject::connect(&rack, &QContainer::minimizeRackRequested, &connector, &C::minimizeRack, Qt::DirectConnection);
  QObject::connect(&header, &QRackHeader::showHideFixComponentRequested, &connector, &C::showHideFixComponent,
                   Qt::DirectConnection);
  QObject::connect(&header, &QRackHeader::clearRackRequested, &connector, &C::clearRack, Qt::DirectConnection);
  QObject::connect(&connector, &C::updateRack, &rack, &QContainer::updateModel, Qt::DirectConnection);
  QObject::connect(&connector, &C::updateRackHeader, &header, &QRackHeader::updateFixComponentVisibility,
                   Qt::DirectConnection);
  QObject::connect(&connector, &C::presetNameChanged, &header, &QRackHeader::setPresetName, Qt::DirectConnection);
}

}  // namespace vl::ampora::qt
