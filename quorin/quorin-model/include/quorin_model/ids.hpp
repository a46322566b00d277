#pragma once
// Identifiers of library records, ULIDs (base/ulid.hpp). Charts, contacts and groups each have
// their own id type so one cannot be passed for another; all three share the text form and parser.
#include <compare>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/ulid.hpp"

namespace quorin_model {

template <class Tag>
class Id {
 public:
  constexpr Id() = default;
  constexpr explicit Id(base::Ulid u) : ulid_(u) {}

  static Id create() { return Id(base::Ulid::create()); }
  static std::expected<Id, base::UlidDecodeError> from_str(std::string_view text) {
    auto u = BASE_TRY(base::Ulid::from_str(text));
    return Id(u);
  }

  std::string display() const { return ulid_.display(); }
  base::Ulid ulid() const { return ulid_; }

  friend constexpr auto operator<=>(const Id&, const Id&) = default;

 private:
  base::Ulid ulid_;
};

struct ChartIdTag {};
struct ContactIdTag {};
struct GroupIdTag {};
using ChartId = Id<ChartIdTag>;
using ContactId = Id<ContactIdTag>;
using GroupId = Id<GroupIdTag>;

// Names a chart that does not live in the library.
struct FreeChartId {
  std::string text;
  static FreeChartId sky_now() { return {"sky-now"}; }
  friend bool operator==(const FreeChartId&, const FreeChartId&) = default;
};

}  // namespace quorin_model

template <class Tag>
// NOLINTNEXTLINE(cert-dcl58-cpp): a hash specialisation for a program type is allowed
struct std::hash<quorin_model::Id<Tag>> {
  std::size_t operator()(const quorin_model::Id<Tag>& id) const noexcept { return std::hash<base::Ulid>{}(id.ulid()); }
};
