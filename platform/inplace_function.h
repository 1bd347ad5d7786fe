#pragma once

// A callable held in a fixed buffer inside the object: binding a callable
// never allocates, and a callable too large for the buffer does not compile.
// Copying copies the held callable; an empty function is false and calling it
// is a programming error (it aborts).

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace vl {

template <class Signature, std::size_t Capacity = 32, std::size_t Alignment = alignof(std::max_align_t)>
class inplace_function;

template <class R, class... Args, std::size_t Capacity, std::size_t Alignment>
class inplace_function<R(Args...), Capacity, Alignment> {
 public:
  inplace_function() noexcept = default;
  inplace_function(std::nullptr_t) noexcept {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, inplace_function> && std::is_invocable_r_v<R, D&, Args...>>>
  inplace_function(F&& f) {  // NOLINT: converting like std::function
    static_assert(sizeof(D) <= Capacity, "the callable does not fit the inplace_function's buffer");
    static_assert(alignof(D) <= Alignment, "the callable needs a stricter alignment than the buffer's");
    static_assert(std::is_nothrow_move_constructible_v<D>, "the callable must move without throwing");
    ::new (static_cast<void*>(&buffer_)) D(std::forward<F>(f));
    ops_ = &opsFor<D>;
  }

  inplace_function(const inplace_function& other) {
    if (other.ops_ != nullptr) {
      other.ops_->copy(&buffer_, &other.buffer_);
      ops_ = other.ops_;
    }
  }
  inplace_function(inplace_function&& other) noexcept {
    if (other.ops_ != nullptr) {
      other.ops_->move(&buffer_, &other.buffer_);
      ops_ = other.ops_;
      other.reset();
    }
  }
  inplace_function& operator=(const inplace_function& other) {
    if (this != &other) {
      inplace_function copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  inplace_function& operator=(inplace_function&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.ops_ != nullptr) {
        other.ops_->move(&buffer_, &other.buffer_);
        ops_ = other.ops_;
        other.reset();
      }
    }
    return *this;
  }
  inplace_function& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  ~inplace_function() { reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }

  R operator()(Args... args) const {
    if (ops_ == nullptr) std::abort();
    return ops_->invoke(const_cast<Storage*>(&buffer_), std::forward<Args>(args)...);
  }

  // Destroys the held callable; the function is empty afterwards.
  void reset() noexcept {
    if (ops_ != nullptr) {
      ops_->destroy(&buffer_);
      ops_ = nullptr;
    }
  }

 private:
  using Storage = std::aligned_storage_t<Capacity, Alignment>;
  struct Ops {
    R (*invoke)(void*, Args&&...);
    void (*copy)(void*, const void*);
    void (*move)(void*, void*) noexcept;
    void (*destroy)(void*) noexcept;
  };

  template <class D>
  static R invokeHeld(void* p, Args&&... args) {
    return (*static_cast<D*>(p))(std::forward<Args>(args)...);
  }
  template <class D>
  static void copyHeld(void* to, const void* from) {
    if constexpr (std::is_copy_constructible_v<D>)
      ::new (to) D(*static_cast<const D*>(from));
    else
      std::abort();
  }
  template <class D>
  static void moveHeld(void* to, void* from) noexcept {
    ::new (to) D(std::move(*static_cast<D*>(from)));
  }
  template <class D>
  static void destroyHeld(void* p) noexcept {
    static_cast<D*>(p)->~D();
  }
  template <class D>
  static constexpr Ops opsFor = {&invokeHeld<D>, &copyHeld<D>, &moveHeld<D>, &destroyHeld<D>};

  Storage buffer_;
  const Ops* ops_ = nullptr;
};

}  // namespace vl
