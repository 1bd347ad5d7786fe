#pragma once

// The host of the effects written as Cmajor patches, as the application's
// start-up sees it: starting the host (the built-in patches' resources), and
// preparing the built-in patch through the Cmajor performer library.
//
// The performer library is loaded at run time; what the host uses of it are
// reference-counted objects. Whoever keeps a pointer holds one reference
// (CmajorRef does that); an object a library call creates comes with one
// reference for the caller.

#include <atomic>
#include <string>
#include <utility>

namespace VL::ORA::COMP {

class CmajorObject {
 public:
  virtual void addRef() noexcept = 0;
  virtual void release() noexcept = 0;

 protected:
  ~CmajorObject() = default;
};

class CmajorEngine : public CmajorObject {
 protected:
  ~CmajorEngine() = default;
};

class CmajorEngineFactory : public CmajorObject {
 public:
  // A new engine built with the options text (JSON, or empty), with one
  // reference for the caller; null when it cannot be made.
  virtual CmajorEngine* createEngine(const char* options) noexcept = 0;

 protected:
  ~CmajorEngineFactory() = default;
};

// The library's entry points: the factory of an engine type (the empty
// name asks for the default type), with one reference for the caller; null
// when the type is unknown.
class CmajorEntryPoints {
 public:
  virtual CmajorEngineFactory* createEngineFactory(const char* engineType) noexcept = 0;

 protected:
  ~CmajorEntryPoints() = default;
};

// Holds one reference of a library object.
template <class T>
class CmajorRef {
 public:
  CmajorRef() = default;
  // Takes over the reference the caller holds.
  static CmajorRef adopt(T* object) {
    CmajorRef r;
    r.object_ = object;
    return r;
  }
  // Adds a reference of its own.
  static CmajorRef share(T* object) {
    if (object != nullptr) object->addRef();
    return adopt(object);
  }
  CmajorRef(const CmajorRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->addRef();
  }
  CmajorRef(CmajorRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CmajorRef& operator=(CmajorRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CmajorRef() { reset(); }

  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->release();
  }
  // Gives the reference up to the caller.
  T* detach() { return std::exchange(object_, nullptr); }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Starts the host of Cmajor-patch effects (once per process; later calls
// change nothing).
void startCmajorHost();
bool cmajorHostStarted();

// Prepares the built-in Cmajor patch for the product: finds and loads the
// performer library. False when it cannot be prepared; the components that
// need it are then unavailable and everything else runs.
bool prepareBuiltInCmajorPatch(const std::string& productName);

// The entry points of the loaded library; null until it is loaded. Any
// thread.
CmajorEntryPoints* cmajorEntryPoints();
// Set once the library is loaded (the loader keeps them valid until it
// forgets them).
void setCmajorEntryPoints(CmajorEntryPoints* entryPoints);
// Before the library is unloaded: every engine cache releases its engines,
// then the entry points are forgotten.
void forgetCmajorEntryPoints();

}  // namespace VL::ORA::COMP
