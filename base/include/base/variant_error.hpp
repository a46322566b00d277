#pragma once
// The skeleton of the modules' error types whose kinds carry data of their own. A module lists
// its kinds, each a small struct, in a `Kinds` struct together with `Value`, the variant of them;
// its error class derives from base::VariantError<Kinds> and adds only its named constructors and
// its texts:
//
//   struct SkyErrorKinds {
//     struct InvalidCivilTime { std::string text; … };
//     struct SpkRequired { … };
//     using Value = std::variant<InvalidCivilTime, SpkRequired>;
//   };
//   class SkyError : public base::VariantError<SkyErrorKinds> {
//    public:
//     static SkyError spk_required() { return SkyError(SpkRequired{}); }
//     std::string display() const;  // std::visit(…, value())
//    private:
//     using VariantError::VariantError;
//   };
//
// The kinds stay reachable as SkyError::InvalidCivilTime; value() and get_if<Kind>() read the
// kind, and two errors are equal when their values are.
#include <utility>
#include <variant>

namespace base {

template <class Kinds>
class VariantError : public Kinds {
 public:
  using Value = typename Kinds::Value;

  const Value& value() const { return value_; }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value_);
  }

  friend bool operator==(const VariantError& a, const VariantError& b) { return a.value_ == b.value_; }

 protected:
  explicit VariantError(Value v) : value_(std::move(v)) {}

 private:
  Value value_;
};

}  // namespace base
