#pragma once

// A container component whose type adds nothing to the container but its
// identity (type id, display name, whether it is one of the rack's fixed
// components) from the type table, and no audio half: the registry makes
// one for the "Container" type (90000) until its own class adds behaviour.
// (The rack's "Global FX", 99000, has its own class in rack/components/.)

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "rack/component/component_descriptor.h"
#include "rack/component/containers/component_container.h"

namespace VL::ORA::COMP {

class PlainContainer : public ComponentContainer {
 public:
  PlainContainer(uint32_t typeId, std::string typeName, bool fixed)
      : typeId_(typeId), typeName_(std::move(typeName)), fixed_(fixed) {}

  uint32_t typeId() const override { return typeId_; }
  std::string typeName() const override { return typeName_; }
  bool isFix() const override { return fixed_; }
  bool placementFlagB() const override { return typeId_ != kGlobalFxType; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }

 private:
  uint32_t typeId_;
  std::string typeName_;
  bool fixed_;
};

class PlainContainerDescriptor : public ComponentDescriptor {
 public:
  PlainContainerDescriptor(std::string name, uint32_t typeId, std::string category, bool fixed)
      : ComponentDescriptor(std::move(name), typeId, std::move(category)), fixed_(fixed) {}
  std::unique_ptr<Component> create() const override {
    return std::make_unique<PlainContainer>(typeId(), name(), fixed_);
  }

 private:
  bool fixed_;
};

}  // namespace VL::ORA::COMP
