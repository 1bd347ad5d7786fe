#pragma once

// A component whose model adds nothing to the component base but its type:
// its identity (type id, display name, whether it is one of the rack's
// fixed components) comes from the type table, and it has no audio half.
// The registry makes one for every type whose model class has no behaviour
// of its own; it is stored, loaded, moved and deleted like any other
// component.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "rack/component/component.h"
#include "rack/component/component_descriptor.h"

namespace VL::ORA::COMP {

class PlainComponent : public Component {
 public:
  PlainComponent(uint32_t typeId, std::string typeName, bool fixed)
      : typeId_(typeId), typeName_(std::move(typeName)), fixed_(fixed) {}

  uint32_t typeId() const override { return typeId_; }
  std::string typeName() const override { return typeName_; }
  bool isFix() const override { return fixed_; }
  // The fixed types' places in the rack: the header components stay ahead
  // of new components; the closing ones (global effects, preset volume,
  // second tape deck) follow the user chain, so new components go in front
  // of the first of them.
  bool placementFlagA() const override {
    switch (typeId_) {
      case 100:     // Rack
      case 2000:    // Audio In
      case 4000:    // Tuner
      case 66000:   // AmpAnalyser
      case 69000:   // TapeDeck 1
      case 153000:  // Macros
        return false;
      default:
        return true;
    }
  }
  bool placementFlagB() const override { return !(typeId_ == 99000 || typeId_ == 55000 || typeId_ == 70000); }
  int32_t placementFlagC() const override { return typeId_ == 4000 ? 1 : 0; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }

 private:
  uint32_t typeId_;
  std::string typeName_;
  bool fixed_;
};

class PlainComponentDescriptor : public ComponentDescriptor {
 public:
  PlainComponentDescriptor(std::string name, uint32_t typeId, std::string category, bool fixed)
      : ComponentDescriptor(std::move(name), typeId, std::move(category)), fixed_(fixed) {}
  std::unique_ptr<Component> create() const override {
    return std::make_unique<PlainComponent>(typeId(), name(), fixed_);
  }

 private:
  bool fixed_;
};

}  // namespace VL::ORA::COMP
