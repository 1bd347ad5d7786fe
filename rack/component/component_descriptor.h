#pragma once

// A component type as the registry knows it: its type id, its category (the
// component browser's grouping, "Hidden" for types the browser never
// offers) and its display name, and the creation of a new, empty component
// of the type (its audio half comes later).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace VL::ORA::COMP {

class Component;

class ComponentDescriptor {
 public:
  ComponentDescriptor(std::string name, uint32_t typeId, std::string category)
      : typeId_(typeId), category_(std::move(category)), name_(std::move(name)) {}
  virtual ~ComponentDescriptor() = default;
  ComponentDescriptor(const ComponentDescriptor&) = delete;
  ComponentDescriptor& operator=(const ComponentDescriptor&) = delete;

  // A new component of the type; never null (std::bad_alloc when memory
  // runs out).
  virtual std::unique_ptr<Component> create() const = 0;

  uint32_t typeId() const { return typeId_; }
  const std::string& category() const { return category_; }
  const std::string& name() const { return name_; }

 private:
  uint32_t typeId_;
  std::string category_;
  std::string name_;
};

// The descriptor of one component model class T (constructible without
// arguments).
template <class T>
class ComponentDescriptorBase : public ComponentDescriptor {
 public:
  using ComponentDescriptor::ComponentDescriptor;
  std::unique_ptr<Component> create() const override { return std::make_unique<T>(); }
};

// A descriptor whose components a function makes (types registered by
// other libraries and by tests).
class FactoryComponentDescriptor : public ComponentDescriptor {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  FactoryComponentDescriptor(std::string name, uint32_t typeId, std::string category, Factory factory)
      : ComponentDescriptor(std::move(name), typeId, std::move(category)), factory_(std::move(factory)) {}
  std::unique_ptr<Component> create() const override;

 private:
  Factory factory_;
};

}  // namespace VL::ORA::COMP
