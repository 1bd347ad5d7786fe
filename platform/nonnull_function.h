#pragma once

// vl::nonnull_function<R(Args...)>: a copyable callable wrapper that always
// holds a target. It has no default constructor, and building it from an
// empty callable (a null function pointer, an empty std::function or another
// empty wrapper) throws std::invalid_argument at once, so whoever receives one
// calls it without testing it. A moved-from wrapper is the one exception: it
// may only be assigned to or destroyed.
//
// It allocates like std::function (captures beyond the small-buffer size go
// to the heap), so it is not for the audio thread.

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vl {

template <typename Signature>
class nonnull_function;

template <typename R, typename... Args>
class nonnull_function<R(Args...)> {
 public:
  using result_type = R;

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, nonnull_function> &&
                                                    std::is_invocable_r_v<R, F&, Args...>>>
  nonnull_function(F&& f)  // NOLINT(google-explicit-constructor): used as a parameter type
      : function_(std::forward<F>(f)) {
    if (!function_) throw std::invalid_argument("nonnull_function built from an empty callable");
  }

  nonnull_function(const nonnull_function&) = default;
  nonnull_function(nonnull_function&&) noexcept = default;
  nonnull_function& operator=(const nonnull_function&) = default;
  nonnull_function& operator=(nonnull_function&&) noexcept = default;

  R operator()(Args... args) const { return function_(std::forward<Args>(args)...); }

  // The wrapped function, for APIs that take a std::function.
  const std::function<R(Args...)>& function() const { return function_; }

 private:
  std::function<R(Args...)> function_;
};

}  // namespace vl
