#pragma once
// A message of some application type, erased and immutable once boxed. Copying the box shares
// the message; `take` moves it out when this box is its only owner and copies it otherwise, so a
// node's message is cloned when it fires and memo splices share boxes instead of copying them.
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace glimra_compositor {

// A broken internal invariant: the message goes to standard error and the process aborts.
[[noreturn]] void halt(std::string_view what);

class MsgBox {
 public:
  MsgBox() = default;  // no message

  template <class M>
  static MsgBox of(M m) {
    static_assert(std::is_copy_constructible_v<M> && std::is_move_constructible_v<M>,
                  "messages are cloned when they fire and moved across threads");
    MsgBox b;
    b.p_ = std::make_shared<M>(std::move(m));
    b.type_ = &typeid(M);
    return b;
  }

  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool holds(const std::type_info& t) const noexcept { return type_ && *type_ == t; }

  template <class M>
  const M& get() const {
    if (!p_ || !holds(typeid(M))) halt("mensaje de otro tipo");
    return *static_cast<const M*>(p_.get());
  }

  template <class M>
  M take() && {
    const M& m = get<M>();
    if (p_.use_count() == 1) {
      // Sole owner: nobody else can observe the message, so it may be moved out.
      M out = std::move(const_cast<M&>(m));
      p_.reset();
      return out;
    }
    M out = m;
    p_.reset();
    return out;
  }

  long owners() const noexcept { return p_.use_count(); }

 private:
  std::shared_ptr<void> p_;
  const std::type_info* type_ = nullptr;
};

}  // namespace glimra_compositor
