#include "ui/browser/filter_stack_view_model.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <QStringList>

namespace vl::ampora::qt {

namespace {

// The display text of the accordion and cloud rows (generic views and
// item-model checks read the display role as text): the accordion's name,
// the cloud's tag names.
void registerConverters() {
  static std::once_flag once;
  std::call_once(once, [] {
    QMetaType::registerConverter<QBrowserAccordionViewModel*, QString>(
        [](QBrowserAccordionViewModel* a) { return a != nullptr ? a->name() : QString(); });
    QMetaType::registerConverter<QBrowserTagCloudViewModel*, QString>([](QBrowserTagCloudViewModel* c) {
      QStringList names;
      if (c != nullptr)
        for (const auto& tag : c->cloudTags()) names.push_back(tag.name);
      return names.join(QStringLiteral(", "));
    });
  });
}

}  // namespace

// ---- tag cloud ----

QBrowserTagCloudViewModel::QBrowserTagCloudViewModel(std::vector<CloudTag> tags, QObject* parent)
    : QObject(parent), tags_(std::move(tags)) {
  registerBrowserMetaTypes();
  registerConverters();
  list_model_helpers::ListModel::Functions functions;
  functions.rowCount = [this](const QModelIndex&) { return static_cast<int>(tags_.size()); };
  functions.data = [this](const QModelIndex& index, int role) {
    if (list_model_helpers::isPresentationRole(role)) return QVariant();
    return QVariant(tags_[static_cast<size_t>(index.row())].name);
  };
  model_ = new list_model_helpers::ListModel(std::move(functions), this);
  connect(model_->browserSelectionModel(), &QBrowserSelectionModel::selectionEditedDetails, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            emit tagEdited(identifiersOf(selected), identifiersOf(deselected));
          });
}

QBrowserTagCloudViewModel::QBrowserTagCloudViewModel(QObject* parent)
    : QBrowserTagCloudViewModel(std::vector<CloudTag>(), parent) {}

std::vector<QString> QBrowserTagCloudViewModel::selectedTagNames() const {
  std::vector<QString> names;
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    if (index.row() >= 0 && static_cast<size_t>(index.row()) < tags_.size())
      names.push_back(tags_[static_cast<size_t>(index.row())].name);
  return names;
}

TagIdentifiers QBrowserTagCloudViewModel::identifiersOf(const QItemSelection& selection) const {
  TagIdentifiers ids;
  for (const QModelIndex& index : selection.indexes()) {
    if (index.row() < 0 || static_cast<size_t>(index.row()) >= tags_.size()) continue;
    const TagIdentifiers& row = tags_[static_cast<size_t>(index.row())].identifiers;
    ids.insert(ids.end(), row.begin(), row.end());
  }
  return ids;
}

std::vector<QBrowserTagCloudViewModel::CloudTag> QBrowserTagCloudViewModel::groupTagsByName(
    const std::vector<Tag>& tags) {
  // std::map over QString orders by UTF-16 code units (QString's operator<).
  std::map<QString, TagIdentifiers> byName;
  for (const Tag& tag : tags) byName[tag.name].push_back(tag.identifier);
  std::vector<CloudTag> rows;
  rows.reserve(byName.size());
  for (auto& [name, ids] : byName) rows.push_back({std::move(ids), name});
  return rows;
}

void QBrowserTagCloudViewModel::insertRows(size_t at, std::vector<CloudTag>::const_iterator first,
                                           std::vector<CloudTag>::const_iterator last) {
  if (first == last) return;
  const auto count = static_cast<size_t>(last - first);
  browserSelectionModel()->applyWithoutEditSignals([&] {
    model_->beginInsert(static_cast<int>(at), static_cast<int>(at + count - 1));
    tags_.insert(tags_.begin() + static_cast<std::ptrdiff_t>(at), first, last);
    model_->endInsert();
  });
  emit model_->modelChanged();
}

void QBrowserTagCloudViewModel::removeRows(size_t first, size_t last) {
  if (first >= last) return;
  browserSelectionModel()->applyWithoutEditSignals([&] {
    model_->beginRemove(static_cast<int>(first), static_cast<int>(last - 1));
    tags_.erase(tags_.begin() + static_cast<std::ptrdiff_t>(first), tags_.begin() + static_cast<std::ptrdiff_t>(last));
    model_->endRemove();
  });
  emit model_->modelChanged();
}

void QBrowserTagCloudViewModel::setTags(const std::vector<Tag>& tags) {
  std::vector<CloudTag> fresh;
  fresh.reserve(tags.size());
  for (const Tag& tag : tags) fresh.push_back({{tag.identifier}, tag.name});

  // Greedy: keep the equal prefix; when fewer new rows than current rows
  // remain, drop current rows up to the next match of the new row; otherwise
  // insert new rows up to the next match of the current row.
  size_t i = 0;
  for (;;) {
    while (i < tags_.size() && i < fresh.size() && tags_[i].name == fresh[i].name) ++i;
    if (i >= tags_.size() && i >= fresh.size()) break;
    if (i >= tags_.size()) {
      insertRows(tags_.size(), fresh.cbegin() + static_cast<std::ptrdiff_t>(i), fresh.cend());
      break;
    }
    if (i >= fresh.size()) {
      removeRows(i, tags_.size());
      break;
    }
    if (fresh.size() - i < tags_.size() - i) {
      size_t j = i;
      while (j < tags_.size() && tags_[j].name != fresh[i].name) ++j;
      removeRows(i, j);
    } else {
      size_t k = i;
      while (k < fresh.size() && fresh[k].name != tags_[i].name) ++k;
      insertRows(i, fresh.cbegin() + static_cast<std::ptrdiff_t>(i), fresh.cbegin() + static_cast<std::ptrdiff_t>(k));
      i = k;
    }
  }
}

// ---- accordion ----

QBrowserAccordionViewModel::QBrowserAccordionViewModel(QObject* parent) : QObject(parent) {
  registerBrowserMetaTypes();
  registerConverters();
  clouds_ = list_model_helpers::makeListModel(std::vector<QBrowserTagCloudViewModel*>(), this);
}

QBrowserAccordionViewModel::~QBrowserAccordionViewModel() {
  // The model first: its functions read the cloud list.
  delete clouds_.model.data();
  for (QBrowserTagCloudViewModel* cloud : *clouds_.items) delete cloud;
}

void QBrowserAccordionViewModel::setTag(const Tag& tag, const TagTree& tree,
                                        const browser_state::SelectionState& start) {
  identifier_ = tag.identifier;
  name_ = tag.name;
  tree_ = tree;
  emit nameChanged();
  buildClouds(0, start);
}

void QBrowserAccordionViewModel::rebuildClouds(unsigned level, const browser_state::SelectionState& state) {
  if (state == state_) return;
  buildClouds(level, state);
}

void QBrowserAccordionViewModel::buildClouds(unsigned level, const browser_state::SelectionState& state) {
  state_ = state;
  std::vector<QBrowserTagCloudViewModel*>& clouds = *clouds_.items;
  list_model_helpers::ListModel* model = clouds_.model.data();
  QBrowserSelectionModel* listSelection = model->browserSelectionModel();
  const size_t first = std::min<size_t>(level, clouds.size());

  if (first < clouds.size()) {
    std::vector<QBrowserTagCloudViewModel*> removed(clouds.begin() + static_cast<std::ptrdiff_t>(first), clouds.end());
    listSelection->applyWithoutEditSignals([&] {
      model->beginRemove(static_cast<int>(first), static_cast<int>(clouds.size()) - 1);
      clouds.resize(first);
      model->endRemove();
    });
    emit model->modelChanged();
    for (QBrowserTagCloudViewModel* cloud : removed) delete cloud;
  }

  for (size_t l = first;; ++l) {
    TagIdentifiers parents;
    if (l == 0) {
      parents.push_back(identifier_);
    } else {
      QBrowserTagCloudViewModel* above = clouds[l - 1];
      parents = above->identifiersOf(above->selectionModel()->selection());
    }
    const std::vector<Tag> tags = tree_.children(parents);
    if (tags.empty()) break;

    auto* cloud = new QBrowserTagCloudViewModel(QBrowserTagCloudViewModel::groupTagsByName(tags), this);
    const auto cloudLevel = static_cast<unsigned>(l);
    connect(cloud->browserSelectionModel(), &QBrowserSelectionModel::selectionEdited, this,
            [this, cloudLevel](const QModelIndexList&) { cloudEdited(cloudLevel); });
    connect(cloud, &QBrowserTagCloudViewModel::tagEdited, this, &QBrowserAccordionViewModel::selectionEditedDetails);

    std::vector<int> rows;
    if (l < state_.size()) {
      const auto& cloudTags = cloud->cloudTags();
      for (const QString& name : state_[l]) {
        for (size_t row = 0; row < cloudTags.size(); ++row) {
          if (cloudTags[row].name == name) {
            rows.push_back(static_cast<int>(row));
            break;
          }
        }
      }
    }
    selectRowsSilently(cloud->browserSelectionModel(), rows);

    listSelection->applyWithoutEditSignals([&] {
      model->beginInsert(static_cast<int>(clouds.size()), static_cast<int>(clouds.size()));
      clouds.push_back(cloud);
      model->endInsert();
    });
    emit model->modelChanged();
  }
}

void QBrowserAccordionViewModel::cloudEdited(unsigned level) {
  browser_state::SelectionState state;
  for (QBrowserTagCloudViewModel* cloud : *clouds_.items) state.push_back(cloud->selectedTagNames());
  rebuildClouds(level + 1, state);
  emit selectionEdited(state);
}

TagIdentifiers QBrowserAccordionViewModel::selectedTagIdentifiers() const {
  const std::vector<QBrowserTagCloudViewModel*>& clouds = *clouds_.items;
  for (auto it = clouds.rbegin(); it != clouds.rend(); ++it) {
    TagIdentifiers ids = (*it)->identifiersOf((*it)->selectionModel()->selection());
    if (!ids.empty()) return ids;
  }
  return {};
}

bool QBrowserAccordionViewModel::selectTag(int level, const QString& text, QItemSelectionModel::SelectionFlags flags) {
  const std::vector<QBrowserTagCloudViewModel*>& clouds = *clouds_.items;
  if (level < 0 || static_cast<size_t>(level) >= clouds.size()) return false;
  QBrowserTagCloudViewModel* cloud = clouds[static_cast<size_t>(level)];
  const auto& tags = cloud->cloudTags();
  for (size_t row = 0; row < tags.size(); ++row) {
    if (tags[row].name == text) {
      cloud->selectionModel()->select(cloud->tags()->index(static_cast<int>(row), 0), flags);
      return true;
    }
  }
  return false;
}

// ---- filter stack ----

QBrowserFilterStackViewModel::QBrowserFilterStackViewModel(FilterStackUserState* state, QObject* parent,
                                                           std::mutex* stateMutex)
    : QObject(parent), state_(state), stateMutex_(stateMutex) {
  registerBrowserMetaTypes();
  registerConverters();
  accordions_ = list_model_helpers::makeListModel(std::vector<QBrowserAccordionViewModel*>(), this);
}

QBrowserFilterStackViewModel::~QBrowserFilterStackViewModel() { deleteAccordions(accordions_); }

void QBrowserFilterStackViewModel::deleteAccordions(
    list_model_helpers::ListModelWithItems<QBrowserAccordionViewModel*>& holder) {
  delete holder.model.data();
  if (holder.items)
    for (QBrowserAccordionViewModel* accordion : *holder.items) delete accordion;
  holder.items.reset();
}

std::vector<Tag> QBrowserFilterStackViewModel::sortedTopLevel(const std::vector<Tag>& tags,
                                                              const std::vector<Tag::Identifier>& order) {
  std::vector<std::pair<size_t, Tag>> ranked;
  ranked.reserve(tags.size());
  for (const Tag& tag : tags) {
    size_t position = order.size();
    for (size_t i = 0; i < order.size(); ++i) {
      if (sameIdentifier(order[i], tag.identifier)) {
        position = i;
        break;
      }
    }
    ranked.emplace_back(position, tag);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second.name < b.second.name;
  });
  std::vector<Tag> sorted;
  sorted.reserve(ranked.size());
  for (auto& entry : ranked) sorted.push_back(std::move(entry.second));
  return sorted;
}

void QBrowserFilterStackViewModel::setTagTree(const TagTree& tree) {
  if (tree == tree_) return;
  tree_ = tree;
  topLevel_ = sortedTopLevel(tree_.topLevel(), filterOrder_);

  std::vector<QBrowserAccordionViewModel*> accordions;
  accordions.reserve(topLevel_.size());
  for (const Tag& tag : topLevel_) {
    browser_state::SelectionState start{{}};
    if (state_ != nullptr) {
      browser_state::StateLock lock(stateMutex_);
      auto saved = state_->tagCloudSelections.find(tag.identifier);
      if (saved != state_->tagCloudSelections.end()) start = saved->second;
    }
    auto* accordion = new QBrowserAccordionViewModel();
    accordion->setTag(tag, tree_, start);
    const Tag::Identifier id = tag.identifier;
    connect(accordion, &QBrowserAccordionViewModel::selectionEdited, this,
            [this, id](const browser_state::SelectionState& selection) {
              if (state_ != nullptr) {
                browser_state::StateLock lock(stateMutex_);
                state_->tagCloudSelections[id] = selection;
              }
              emit filterChanged();
            });
    accordions.push_back(accordion);
  }

  auto fresh = list_model_helpers::makeListModel(std::move(accordions), this);
  std::vector<int> open;
  if (state_ != nullptr) {
    TagIdentifiers expanded;
    {
      browser_state::StateLock lock(stateMutex_);
      expanded = state_->expandedAccordions;
    }
    const std::vector<QBrowserAccordionViewModel*>& rows = *fresh.items;
    for (const Tag::Identifier& id : expanded) {
      for (size_t row = 0; row < rows.size(); ++row) {
        if (sameIdentifier(rows[row]->identifier(), id)) {
          open.push_back(static_cast<int>(row));
          break;
        }
      }
    }
  }
  selectRowsSilently(fresh.model->browserSelectionModel(), open);
  const std::vector<QBrowserAccordionViewModel*>* rows = fresh.items.get();
  connect(fresh.model->browserSelectionModel(), &QBrowserSelectionModel::selectionEdited, this,
          [this, rows](const QModelIndexList& selected) {
            TagIdentifiers expanded;
            for (const QModelIndex& index : selected)
              if (index.row() >= 0 && static_cast<size_t>(index.row()) < rows->size())
                expanded.push_back((*rows)[static_cast<size_t>(index.row())]->identifier());
            if (state_ == nullptr) return;
            browser_state::StateLock lock(stateMutex_);
            state_->expandedAccordions = std::move(expanded);
          });

  list_model_helpers::ListModelWithItems<QBrowserAccordionViewModel*> previous = std::move(accordions_);
  accordions_ = std::move(fresh);
  emit accordionsChanged();
  deleteAccordions(previous);
}

std::vector<TagIdentifiers> QBrowserFilterStackViewModel::tagGroups() const {
  std::vector<TagIdentifiers> groups;
  for (const QBrowserAccordionViewModel* accordion : *accordions_.items)
    groups.push_back(accordion->selectedTagIdentifiers());
  return groups;
}

QBrowserAccordionViewModel* QBrowserFilterStackViewModel::findAccordion(const QString& text) const {
  for (QBrowserAccordionViewModel* accordion : *accordions_.items)
    if (accordion->name() == text) return accordion;
  return nullptr;
}

}  // namespace vl::ampora::qt
