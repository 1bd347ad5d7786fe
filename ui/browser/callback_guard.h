#pragma once

// CallbackGuard: keeps an answer from reaching a browser model that is gone.
// A model holds one guard as a member and wraps every callback it passes
// with a request (`guard.wrap(...)`); the wrapped callback carries a weak
// reference to the guard's token and does nothing once the guard was
// destroyed (or `invalidate`d). The editor may answer a query after the
// editor window, and with it every browser model, was closed.
// Threads: the user-interface thread (the token's count is atomic, so a copy
// of a wrapped callback may be destroyed elsewhere).

#include <memory>
#include <utility>

namespace vl::ampora::qt {

class CallbackGuard {
 public:
  CallbackGuard() : token_(std::make_shared<char>(0)) {}
  CallbackGuard(const CallbackGuard&) = delete;
  CallbackGuard& operator=(const CallbackGuard&) = delete;

  // A callable that calls f with its arguments while this guard lives.
  template <typename F>
  auto wrap(F f) const {
    return [weak = std::weak_ptr<char>(token_), f = std::move(f)](auto&&... args) {
      if (auto alive = weak.lock()) f(std::forward<decltype(args)>(args)...);
    };
  }

  // Drops every callback wrapped so far; later wraps work again.
  void invalidate() { token_ = std::make_shared<char>(0); }

 private:
  std::shared_ptr<char> token_;
};

}  // namespace vl::ampora::qt
