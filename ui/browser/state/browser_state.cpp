#include "ui/browser/state/browser_state.h"

#include <QPointer>
#include <QtGlobal>

#include <cstring>
#include <stdexcept>
#include <string>

#include "rack/tables/browser_state_names.h"

namespace vl::ampora::qt::browser_state {

namespace {

constexpr const char* kStringType = "string_type";
constexpr const char* kIntType = "int_type";

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// ---- writing ----

void writeVariant(pugi::xml_node parent, const char* name, const QVariant& value) {
  std::string type;
  if (!VL::ORA::valueTypeAttribute(value.isValid() ? value.userType() : 0, type)) return;
  pugi::xml_node node = parent.append_child(name);
  node.append_attribute("value_type") = type.c_str();
  node.append_attribute("value") = utf8(value.toString()).c_str();
}

void writeIdentifiers(pugi::xml_node parent, const char* name, const std::vector<QVariant>& identifiers) {
  pugi::xml_node list = parent.append_child(name);
  for (const QVariant& id : identifiers) writeVariant(list, "identifier", id);
}

void writeStack(pugi::xml_node parent, const SelectionState& state) {
  pugi::xml_node stack = parent.append_child("tag_cloud_stack_user_state");
  for (const std::vector<QString>& level : state) {
    pugi::xml_node selection = stack.append_child("tag_cloud_selection");
    for (const QString& name : level) selection.append_child("tag_name").append_attribute("value") = utf8(name).c_str();
  }
}

void writeResultList(pugi::xml_node parent, const ResultListUserState& state) {
  pugi::xml_node list = parent.append_child("result_list_user_state");
  writeVariant(list, "current_result", state.currentResult);
  writeIdentifiers(list, "selected_results", state.selectedResults);
}

// ---- reading ----

void readVariant(pugi::xml_node node, QVariant& value) {
  pugi::xml_attribute type = node.attribute("value_type");
  pugi::xml_attribute text = node.attribute("value");
  if (!type || !text) return;
  if (std::strcmp(type.value(), kStringType) == 0)
    value = QVariant(fromUtf8(text.value()));
  else if (std::strcmp(type.value(), kIntType) == 0)
    value = QVariant(static_cast<int>(text.as_int()));
}

void readIdentifiers(pugi::xml_node container, std::vector<QVariant>& identifiers) {
  if (!container) return;
  identifiers.clear();
  for (pugi::xml_node id : container.children("identifier")) {
    identifiers.emplace_back();
    readVariant(id, identifiers.back());
  }
}

void readStack(pugi::xml_node stack, SelectionState& state) {
  if (!stack) return;
  for (pugi::xml_node level : stack.children("tag_cloud_selection")) {
    std::vector<QString> names;
    for (pugi::xml_node tag : level.children("tag_name")) {
      pugi::xml_attribute value = tag.attribute("value");
      if (value) names.push_back(fromUtf8(value.value()));
    }
    state.push_back(std::move(names));
  }
}

void readResultList(pugi::xml_node list, ResultListUserState& state) {
  if (!list) return;
  if (pugi::xml_node current = list.child("current_result")) readVariant(current, state.currentResult);
  readIdentifiers(list.child("selected_results"), state.selectedResults);
}

void readBool(pugi::xml_node node, const char* name, bool& value) {
  if (pugi::xml_attribute a = node.attribute(name)) value = a.as_bool();
}

void readText(pugi::xml_node node, const char* name, QString& value) {
  if (pugi::xml_attribute a = node.attribute(name)) value = fromUtf8(a.value());
}

}  // namespace

void Writer::write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  target_.insert(target_.end(), bytes, bytes + size);
}

void writeUserState(pugi::xml_document& document, const UserState& state) {
  document.reset();
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";

  pugi::xml_node root = document.append_child("user_state");
  root.append_attribute("browser_version") = VL::ORA::browserStateVersionText().c_str();

  root.append_child("header_user_state").append_attribute("is_showing_components") = state.showingComponents;

  const RackUserState& rack = state.rack;
  pugi::xml_node rackNode = root.append_child("rack_user_state");
  rackNode.append_attribute("filter_by_user_saved") = rack.filterByUserSaved;
  rackNode.append_attribute("search_text") = utf8(rack.searchText).c_str();
  rackNode.append_attribute("sort_type") = VL::ORA::sortTypeNames().nameOf(rack.sortType).c_str();
  writeIdentifiers(rackNode, "user_space_identifiers", rack.userSpaces);
  pugi::xml_node filterStack = rackNode.append_child("filter_stack_user_state");
  writeIdentifiers(filterStack, "expanded_accordions", rack.filterStack.expandedAccordions);
  pugi::xml_node selections = filterStack.append_child("tag_cloud_selection");
  for (const auto& [key, selection] : rack.filterStack.tagCloudSelections) {
    pugi::xml_node entry = selections.append_child("selection");
    writeVariant(entry, "root_level_tag", key);
    writeStack(entry, selection);
  }
  writeResultList(rackNode, rack.resultList);
  writeVariant(rackNode, "last_loaded_preset", rack.lastLoadedPreset);

  const ComponentUserState& component = state.component;
  pugi::xml_node componentNode = root.append_child("component_user_state");
  componentNode.append_attribute("filter_by_user_saved") = component.filterByUserSaved;
  componentNode.append_attribute("search_text") = utf8(component.searchText).c_str();
  componentNode.append_attribute("result_list_visible") = component.resultListVisible;
  writeStack(componentNode, component.tagClouds);
  writeResultList(componentNode, component.resultList);
}

void saveDocument(const pugi::xml_document& document, std::vector<uint8_t>& target) {
  target.clear();
  Writer writer(target);
  document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
}

void parseDataChunk(pugi::xml_document& document, const std::vector<uint8_t>& bytes) {
  const pugi::xml_parse_result result =
      document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    document.reset();
    throw std::runtime_error("Failed to parse data chunk.");
  }
}

UserState readUserState(const pugi::xml_document& document) {
  UserState state;
  pugi::xml_node root = document.child("user_state");
  if (!root) return state;

  if (pugi::xml_node header = root.child("header_user_state"))
    readBool(header, "is_showing_components", state.showingComponents);

  if (pugi::xml_node rackNode = root.child("rack_user_state")) {
    RackUserState& rack = state.rack;
    readBool(rackNode, "filter_by_user_saved", rack.filterByUserSaved);
    readText(rackNode, "search_text", rack.searchText);
    if (pugi::xml_attribute sort = rackNode.attribute("sort_type"))
      rack.sortType = VL::ORA::sortTypeNames().valueOf(sort.value());
    readIdentifiers(rackNode.child("user_space_identifiers"), rack.userSpaces);
    if (pugi::xml_node filterStack = rackNode.child("filter_stack_user_state")) {
      readIdentifiers(filterStack.child("expanded_accordions"), rack.filterStack.expandedAccordions);
      for (pugi::xml_node entry : filterStack.child("tag_cloud_selection").children("selection")) {
        pugi::xml_node key = entry.child("root_level_tag");
        pugi::xml_node stack = entry.child("tag_cloud_stack_user_state");
        if (!key || !stack) continue;
        QVariant id;
        readVariant(key, id);
        // A key of an unknown type reads as no identifier: no accordion has
        // it, and it could not be written again.
        if (!id.isValid()) continue;
        SelectionState selection;
        readStack(stack, selection);
        // A key already present keeps its first value.
        rack.filterStack.tagCloudSelections.emplace(id, std::move(selection));
      }
    }
    readResultList(rackNode.child("result_list_user_state"), rack.resultList);
    if (pugi::xml_node last = rackNode.child("last_loaded_preset")) readVariant(last, rack.lastLoadedPreset);
  }

  if (pugi::xml_node componentNode = root.child("component_user_state")) {
    ComponentUserState& component = state.component;
    readBool(componentNode, "filter_by_user_saved", component.filterByUserSaved);
    readText(componentNode, "search_text", component.searchText);
    readBool(componentNode, "result_list_visible", component.resultListVisible);
    readStack(componentNode.child("tag_cloud_stack_user_state"), component.tagClouds);
    readResultList(componentNode.child("result_list_user_state"), component.resultList);
  }
  return state;
}

UserState SharedUserState::copy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

void SharedUserState::save(std::vector<uint8_t>& target, const QString& lastLoadedUrl) const {
  UserState state = copy();
  if (!lastLoadedUrl.isEmpty()) state.rack.lastLoadedPreset = QVariant(lastLoadedUrl);
  pugi::xml_document document;
  writeUserState(document, state);
  saveDocument(document, target);
}

bool SharedUserState::restore(const std::vector<uint8_t>& chunk, std::function<void()> onRestored) {
  UserState restored;
  try {
    pugi::xml_document document;
    parseDataChunk(document, chunk);
    restored = readUserState(document);
  } catch (const std::runtime_error& e) {
    qWarning("%s", e.what());
    return false;
  }
  Post post;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    record_ = std::move(restored);
    post = post_;
  }
  if (onRestored) {
    if (post)
      post(std::move(onRestored));
    else
      onRestored();
  }
  return true;
}

SharedUserState::Post SharedUserState::postTo(QObject* context) {
  QPointer<QObject> guarded(context);
  return [guarded](std::function<void()> f) {
    if (QObject* target = guarded.data()) QMetaObject::invokeMethod(target, std::move(f), Qt::QueuedConnection);
  };
}

void SharedUserState::setPost(Post post) {
  std::lock_guard<std::mutex> lock(mutex_);
  post_ = std::move(post);
}

}  // namespace vl::ampora::qt::browser_state
