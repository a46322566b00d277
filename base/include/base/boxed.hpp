#pragma once
// An optional value kept on the heap. A class can hold a `Boxed<T>` member while T is only
// declared, so its header need not include T's: only the files that make, use or destroy the
// value do (the holder's constructor and destructor are then defined out of line). Move-only.
#include <memory>
#include <utility>

namespace base {

template <class T>
class Boxed {
 public:
  Boxed() noexcept = default;  // empty
  template <class... A>
  explicit Boxed(std::in_place_t, A&&... args) : p_(std::make_unique<T>(std::forward<A>(args)...)) {}
  Boxed(T&& value) : p_(std::make_unique<T>(std::move(value))) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  // Replaces the value, or makes one when empty.
  Boxed& operator=(T&& value) {
    if (p_)
      *p_ = std::move(value);
    else
      p_ = std::make_unique<T>(std::move(value));
    return *this;
  }

  template <class... A>
  T& emplace(A&&... args) {
    p_ = std::make_unique<T>(std::forward<A>(args)...);
    return *p_;
  }
  void reset() noexcept { p_.reset(); }

  bool has_value() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  // Constness carries through to the value, as with a member held by value.
  T& operator*() noexcept { return *p_; }
  const T& operator*() const noexcept { return *p_; }
  T* operator->() noexcept { return p_.get(); }
  const T* operator->() const noexcept { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace base
