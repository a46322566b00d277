#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

template <class Sig>
class FunctionRef;

// A non-owning reference to a callable: two words, no allocation. The callable must outlive
// every call made through the reference (pass it down, never store it past the call).
template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
  FunctionRef(F&& f) noexcept {  // implicit on purpose: binds like a function parameter
    using T = std::remove_reference_t<F>;
    if constexpr (std::is_function_v<T>) {
      target_.fn = reinterpret_cast<void (*)()>(&f);
      call_ = [](Target t, A... a) -> R { return std::invoke(reinterpret_cast<T*>(t.fn), std::forward<A>(a)...); };
    } else {
      target_.obj = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
      call_ = [](Target t, A... a) -> R { return std::invoke(*static_cast<T*>(t.obj), std::forward<A>(a)...); };
    }
  }

  R operator()(A... a) const { return call_(target_, std::forward<A>(a)...); }

 private:
  union Target {
    void* obj;
    void (*fn)();
  };
  Target target_;
  R (*call_)(Target, A...);
};

}  // namespace base
