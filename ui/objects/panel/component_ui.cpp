#include "ui/objects/panel/component_ui.h"

#include <QQmlEngine>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

#include "rack/component/component_audio_base.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/local_presets_db.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "ui/browser/component_preset_load_data.h"

namespace vl::ampora::qt {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::Parameter;
using VL::ORA::COMP::ParameterBase;

namespace {

constexpr const char* kUserBank = "User";

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Path separators in a preset name stand for '_' (the library looks names
// up that way, and stores them so).
std::string storedPresetName(const QString& name) {
  std::string n = utf8(name);
  std::replace(n.begin(), n.end(), '\\', '_');
  std::replace(n.begin(), n.end(), '/', '_');
  return n;
}

// The name with its trailing number (and the blanks before it) replaced by
// a blank and the number plus one, counted on the decimal text so that no
// length overflows; " 1" appended when it has none.
std::string countedUp(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  if (digits == name.size()) return name + " 1";
  size_t stem = digits;
  while (stem > 0 && name[stem - 1] == ' ') --stem;
  std::string number = name.substr(digits);
  const size_t first = number.find_first_not_of('0');
  number = first == std::string::npos ? "0" : number.substr(first);
  size_t i = number.size();
  while (i > 0 && number[i - 1] == '9') number[--i] = '0';
  if (i == 0)
    number.insert(number.begin(), '1');
  else
    ++number[i - 1];
  return name.substr(0, stem) + " " + number;
}

// The types the panel's and its objects' invokables, signals and
// `parameters` hand to QML, under the names written in their declarations.
void registerMetaTypes() {
  static const bool registered = [] {
    qRegisterMetaType<QComponentUI*>("vl::ampora::qt::QComponentUI*");
    qRegisterMetaType<QComponentUI::SaveComponentPresetError>("vl::ampora::qt::QComponentUI::SaveComponentPresetError");
    qRegisterMetaType<QComponentUI::AcceptsInsertedComponents>(
        "vl::ampora::qt::QComponentUI::AcceptsInsertedComponents");
    qRegisterMetaType<QFloatParameterUI*>();
    qRegisterMetaType<QFloatReadOnlyParameterUI*>();
    qRegisterMetaType<QFloatLatchParameterUI*>();
    qRegisterMetaType<QBoolParameterUI*>();
    qRegisterMetaType<QBoolFloatParameterUI*>();
    qRegisterMetaType<QIntParameterUI*>();
    qRegisterMetaType<QIntLatchParameterUI*>();
    qRegisterMetaType<QComponentPresetLoadData>();
    return true;
  }();
  (void)registered;
}

}  // namespace

QComponentUI::QComponentUI(Component* component, QObject* parent)
    : QObject(parent), component_(component), presetMenu_(std::make_unique<QComponentPresetMenu>(*this)) {
  registerMetaTypes();
  if (component_ == nullptr) return;
  if (component_->hasOnOffSwitch()) addBoolParameter("Pwr");
  component_->setViewMode(Component::kViewUnchosen);
  setViewMode(component_->viewMode());
  presetName_ = QString::fromUtf8(component_->templateName().c_str());
}

QComponentUI::~QComponentUI() {
  owned_.clear();
  presetMenu_.reset();
}

bool QComponentUI::componentDestroyed() {
  if (QThread::currentThread() == thread()) return false;
  detachFromComponent();
  deleteLater();
  return true;
}

void QComponentUI::detachFromComponent() {
  for (const auto& object : owned_) object->detach();
  component_ = nullptr;
}

// ---------------------------------------------------------------------------
// Parameter factories

ParameterBase* QComponentUI::findParameter(const std::string& id) const {
  if (component_ == nullptr || component_->audio() == nullptr) return nullptr;
  return component_->audio()->findParameter(id);
}

void QComponentUI::refuse(const char* what, const std::string& id) const {
  qWarning("%s: %s %s", name().toUtf8().constData(), what, id.c_str());
}

template <class Object, class Param>
void QComponentUI::bind(Object* object, Param& parameter) {
  owned_.emplace_back(object);
  QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
  parameters_.insert(QString::fromUtf8(parameter.id().c_str()), QVariant::fromValue(object));
  emit parametersChanged();
}

void QComponentUI::addFloatParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  bind(new QFloatParameterUI(this, *p), *p);
}

void QComponentUI::addBoolParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  bind(new QBoolParameterUI(this, *p), *p);
}

void QComponentUI::addBoolFloatParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  bind(new QBoolFloatParameterUI(this, *p), *p);
}

void QComponentUI::addFloatReadOnlyParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  bind(new QFloatReadOnlyParameterUI(this, *p), *p);
}

void QComponentUI::addFloatLatchParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  auto* typed = p->isFloat() ? dynamic_cast<Parameter<float>*>(p) : nullptr;
  if (typed == nullptr) return refuse("no float parameter", id);
  bind(new QFloatLatchParameterUI(this, *typed), *typed);
}

void QComponentUI::addIntParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  auto* typed = p->isInt() ? dynamic_cast<Parameter<int32_t>*>(p) : nullptr;
  if (typed == nullptr) return refuse("no int parameter", id);
  bind(new QIntParameterUI(this, *typed), *typed);
}

void QComponentUI::addIntLatchParameter(const std::string& id) {
  ParameterBase* p = findParameter(id);
  if (p == nullptr) return refuse("no parameter", id);
  auto* typed = p->isInt() ? dynamic_cast<Parameter<int32_t>*>(p) : nullptr;
  if (typed == nullptr) return refuse("no int parameter", id);
  bind(new QIntLatchParameterUI(this, *typed), *typed);
}

// ---------------------------------------------------------------------------
// Poll

void QComponentUI::updateFromEngine() {
  for (const auto& object : owned_) object->poll();
}

void QComponentUI::updateContainerNesting() {
  int32_t depth = 0;
  if (component_ != nullptr) {
    const Component* start = nullptr;
    if (component_->splitRole() == 2) {
      start = component_->splitStart();
    } else {
      int32_t closed = 0;
      for (const Component* c = component_; c != nullptr; c = c->previous) {
        const int32_t role = c->splitRole();
        if (role == 2) {
          ++closed;
        } else if (role == 1) {
          if (closed == 0) {
            start = c;
            break;
          }
          --closed;
        }
      }
    }
    if (start != nullptr && start->splitRole() == 1) depth = std::clamp(start->splitDepth(), 0, 9);
  }
  if (depth == splitBaseDepth_) return;
  splitBaseDepth_ = depth;
  emit splitBaseDepthChanged();
}

// ---------------------------------------------------------------------------
// Properties

bool QComponentUI::hasBigUI() const { return component_ != nullptr && component_->hasBigUI(); }
bool QComponentUI::hasMidUI() const { return component_ != nullptr && component_->hasMidUI(); }
bool QComponentUI::hasSmallUI() const { return component_ != nullptr && component_->hasSmallUI(); }
bool QComponentUI::hasOnOffSwitch() const { return component_ != nullptr && component_->hasOnOffSwitch(); }

VL::ORA::DB::LocalPresetsDB* QComponentUI::presetLibrary() const {
  VL::ORA::DB::Database* database = component_ != nullptr ? component_->database() : nullptr;
  if (database == nullptr || database->soundDatabase() == nullptr || database->componentsDatabase() == nullptr)
    return nullptr;
  return &database->componentsDatabase()->localPresets();
}

int QComponentUI::numberOfPresets() const {
  VL::ORA::DB::LocalPresetsDB* presets = presetLibrary();
  return presets != nullptr ? presets->presetCount(component_->typeId()) : 0;
}

QString QComponentUI::qmlPath() const { return QStringLiteral("qrc:///Ampora/rack/components/") + name() + ".qml"; }

QString QComponentUI::displayName() const {
  if (component_ == nullptr) return QString();
  VL::ORA::DB::Database* database = component_->database();
  if (database != nullptr && database->componentsDatabase() != nullptr)
    if (const char* n = database->componentsDatabase()->descriptorName(component_->typeId()))
      return QString::fromUtf8(n);
  return QString::fromUtf8(component_->typeName().c_str());
}

void QComponentUI::setPresetName(const QString& name) {
  if (name == presetName_) return;
  presetName_ = name;
  emit presetNameChanged();
}

void QComponentUI::setViewMode(int mode) {
  if (mode < int(ViewMode::Small) || mode > int(ViewMode::Live)) return;
  if (component_ == nullptr) {
    if (mode == viewMode_) return;
    viewMode_ = mode;
    emit viewModeChanged();
    return;
  }
  if ((mode == int(ViewMode::Mid) && !component_->hasMidUI()) ||
      (mode == int(ViewMode::Big) && !component_->hasBigUI())) {
    component_->changeViewMode(int(ViewMode::Small), true);
    mode = int(ViewMode::Small);
  }
  if (mode == component_->viewMode() && mode == viewMode_) return;
  component_->changeViewMode(mode, true);
  viewMode_ = mode;
  emit viewModeChanged();
}

void QComponentUI::viewModeChanged(int32_t mode) {
  if (mode == viewMode_) return;
  viewMode_ = mode;
  emit viewModeChanged();
}

void QComponentUI::restoreMidBigViewMode() {
  if (component_ == nullptr) return;
  component_->restoreStoredViewMode();
  viewMode_ = component_->viewMode();
  emit viewModeChanged();
}

void QComponentUI::setSelected(bool selected) {
  selected_ = selected;
  emit selectedChanged();
}

bool QComponentUI::visible() const { return component_ == nullptr || component_->isVisible(); }

void QComponentUI::setVisible(bool visible) {
  if (component_ == nullptr || component_->isVisible() == visible) return;
  component_->setVisible(visible);
  emit visibleChanged();
}

bool QComponentUI::isFix() const { return component_ != nullptr && component_->isFix(); }
bool QComponentUI::canBeDragged() const { return component_ != nullptr && component_->canBeDragged(); }
bool QComponentUI::isContainer() const { return component_ != nullptr && component_->isContainer(); }
bool QComponentUI::isStereoSwitchable() const { return component_ != nullptr && component_->isStereoSwitchable(); }

bool QComponentUI::isFactoryPreset() const {
  return component_ == nullptr || component_->packId() != VL::ORA::COMP::kPackUser;
}

QString QComponentUI::presetBankName() const {
  return component_ != nullptr ? QString::fromUtf8(component_->templateBank().c_str()) : QString();
}

QString QComponentUI::stereoParameterID() const {
  return component_ != nullptr ? QString::fromUtf8(component_->stereoParameterId().c_str()) : QString();
}

bool QComponentUI::isInsideContainerComponent() const {
  return component_ != nullptr && component_->isInSubContainer();
}

bool QComponentUI::isInsideGlobalFx() const { return component_ != nullptr && component_->isInGlobalFx(); }

void QComponentUI::enableTransitions() {
  transitionsEnabled_ = true;
  emit transitionsEnabledChanged();
}

// ---------------------------------------------------------------------------
// Container and rack questions

QComponentUI* QComponentUI::getParentQComponentUI() const {
  Component* holder = component_ != nullptr ? component_->containerComponent() : nullptr;
  if (holder == nullptr) return nullptr;
  QComponentUI* panel = nullptr;
  try {
    panel = dynamic_cast<QComponentUI*>(holder->panel());
  } catch (const std::exception& e) {
    qWarning("%s: no panel of the container: %s", name().toUtf8().constData(), e.what());
  } catch (...) {
    qWarning("%s: no panel of the container", name().toUtf8().constData());
  }
  if (panel != nullptr) QQmlEngine::setObjectOwnership(panel, QQmlEngine::CppOwnership);
  return panel;
}

QComponentUI::AcceptsInsertedComponents QComponentUI::acceptsInsertedComponents() const {
  if (component_ == nullptr || !component_->isFix())
    return AcceptsInsertedComponents::AcceptsInsertedComponentsBeforeAndAfter;
  VL::ORA::DB::Database* database = component_->database();
  VL::ORA::DB::SoundDatabase* sound = database != nullptr ? database->soundDatabase() : nullptr;
  if (sound == nullptr) return AcceptsInsertedComponents::AcceptsNone;
  const VL::ORA::DB::Rack& rack = sound->rack();
  if (rack.userComponentCount() > 0) return AcceptsInsertedComponents::AcceptsNone;
  // The first visible fixed component after the user area takes
  // insertions before it.
  for (const Component* c = rack.fixedComponent(VL::ORA::DB::Rack::kPresetVolume); c != nullptr; c = c->next) {
    if (c == component_) return AcceptsInsertedComponents::AcceptsInsertedComponentsBefore;
    if (c->isVisible()) break;
  }
  // The last visible one before it takes them after it.
  const int32_t own = rack.indexOf(component_, false);
  const Component* c = rack.fixedComponent(VL::ORA::DB::Rack::kMetronome);
  while (c != nullptr) {
    if (c == component_) return AcceptsInsertedComponents::AcceptsInsertedComponentsAfter;
    if (rack.indexOf(c, false) < own || c->isVisible()) break;
    c = rack.precedingComponent(c, true);
  }
  return AcceptsInsertedComponents::AcceptsNone;
}

// ---------------------------------------------------------------------------
// Component presets

void QComponentUI::loadComponentPreset(const QString& presetName, const QString& bankName) {
  VL::ORA::DB::LocalPresetsDB* presets = presetLibrary();
  if (presets == nullptr) return;
  const uint32_t typeId = component_->typeId();
  const std::string name = utf8(presetName);
  std::string bank = utf8(bankName);
  if (bank.empty()) {
    presets->ensureRepositories(typeId);
    bank = presets->firstBankName(typeId);
  }
  if (!presets->findPresetModule(typeId, name, bank)) return;
  prepareForPresetLoad();
  if (!component_->database()->soundDatabase()->loadComponentPreset(*component_, name, bank)) return;
  setPresetName(presetName);
  presetStateChanged();
}

QComponentUI::SaveComponentPresetError QComponentUI::saveComponentPresetAs(const QString& presetName,
                                                                           const QString& bankName,
                                                                           bool saveAsFactory) {
  if (presetName.isEmpty()) {
    emit showComponentPresetSaveAsOverlay(this);
    return SaveComponentPresetError::NoError;
  }
  VL::ORA::DB::LocalPresetsDB* presets = presetLibrary();
  const std::string bank = utf8(bankName);
  if (presets == nullptr || bank.empty()) return SaveComponentPresetError::UnknownError;
  const std::string name = storedPresetName(presetName);
  // The bank the preset goes to decides whether the name is taken.
  if (presets->presetExists(*component_, name, bank)) return SaveComponentPresetError::PresetExists;

  const std::string oldSaveBank = component_->saveBank();
  const std::string oldName = component_->templateName();
  const std::string oldBank = component_->templateBank();
  const uint32_t oldPack = component_->packId();
  component_->setSaveBank(bank);
  component_->setTemplateNames(name, bank, saveAsFactory ? VL::ORA::COMP::kPackFactory : VL::ORA::COMP::kPackUser);
  if (!presets->savePresetAs(*component_, bank, saveAsFactory)) {
    component_->setSaveBank(oldSaveBank);
    component_->setTemplateNames(oldName, oldBank, oldPack);
    return SaveComponentPresetError::UnknownError;
  }
  presetMenu_->clearCache();
  setPresetName(QString::fromUtf8(name.c_str()));
  return SaveComponentPresetError::NoError;
}

QString QComponentUI::suggestedPresetName() const {
  VL::ORA::DB::LocalPresetsDB* presets = presetLibrary();
  if (presets == nullptr) return QStringLiteral("New Preset");
  std::string name = presetName_.isEmpty() ? std::string("New Preset") : utf8(presetName_);
  if (!presets->presetExists(*component_, name, kUserBank)) return QString::fromUtf8(name.c_str());
  std::vector<std::string> listed;
  presets->listBankPresets(component_->typeId(), kUserBank, listed);
  const std::set<std::string> taken(listed.begin(), listed.end());
  do {
    name = countedUp(name);
  } while (taken.count(name) != 0);
  return QString::fromUtf8(name.c_str());
}

}  // namespace vl::ampora::qt
