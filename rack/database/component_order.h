#pragma once

// The order in which components stand in a list, inner components of
// container components included: an index from component to its position in
// the depth-first walk (ComponentTreeIterator, every component, a
// container's inner components right after it), and the ordering built on
// it. Operations that receive components in another order (the selection,
// in the order it was clicked) sort them with it. The index is built fresh
// for each use; it holds plain pointers and must not outlive a change of the
// lists.

#include <cstdint>
#include <map>
#include <vector>

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class ComponentContainer;

using ComponentOrderIndex = std::map<const VL::ORA::COMP::Component*, int32_t>;

// Positions 0, 1, 2 ... of every component of the list in walk order.
ComponentOrderIndex componentOrderIndex(const ComponentContainer& list);
// The same for the inner list of a container component.
ComponentOrderIndex componentOrderIndex(const VL::ORA::COMP::Component& container);
// True when a stands before b. A component the index does not hold has
// position -1 (before every indexed one).
bool componentOrderLess(const ComponentOrderIndex& index, const VL::ORA::COMP::Component* a,
                        const VL::ORA::COMP::Component* b);
// A stable sort by position: the same component twice keeps its order.
void sortInComponentOrder(const ComponentOrderIndex& index, std::vector<VL::ORA::COMP::Component*>& components);

}  // namespace VL::ORA::DB
