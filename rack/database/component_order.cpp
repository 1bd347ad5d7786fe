#include "rack/database/component_order.h"

#include <algorithm>

#include "rack/component/component.h"
#include "rack/database/rack.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;

namespace {

ComponentOrderIndex walk(Component* first) {
  ComponentOrderIndex index;
  int32_t position = 0;
  for (ComponentTreeIterator it(first, ComponentTreeIterator::kEveryComponent); it.current() != nullptr; it.next())
    index.emplace(it.current(), position++);
  return index;
}

int32_t positionOf(const ComponentOrderIndex& index, const Component* component) {
  auto it = index.find(component);
  return it != index.end() ? it->second : -1;
}

}  // namespace

ComponentOrderIndex componentOrderIndex(const ComponentContainer& list) { return walk(list.first()); }

ComponentOrderIndex componentOrderIndex(const Component& container) { return walk(container.firstChild()); }

bool componentOrderLess(const ComponentOrderIndex& index, const Component* a, const Component* b) {
  return positionOf(index, a) < positionOf(index, b);
}

void sortInComponentOrder(const ComponentOrderIndex& index, std::vector<Component*>& components) {
  std::stable_sort(components.begin(), components.end(),
                   [&index](const Component* a, const Component* b) { return componentOrderLess(index, a, b); });
}

}  // namespace VL::ORA::DB
