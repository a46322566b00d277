#include "quorin_app_glimra/model/msg.hpp"

namespace quorin_app_glimra::model {

namespace {

// The variant lists the messages in their fixed order, each under its own name.
template <std::size_t... I>
constexpr bool numbers_ascend(std::index_sequence<I...>) {
  constexpr std::array<std::uint8_t, sizeof...(I)> n{std::variant_alternative_t<I, Msg::Variant>::kNumber...};
  for (std::size_t i = 1; i < n.size(); ++i)
    if (n[i] <= n[i - 1]) return false;
  return n.back() < kMsgCount;
}
static_assert(numbers_ascend(std::make_index_sequence<std::variant_size_v<Msg::Variant>>()));
static_assert(msg_name(msg::ChartFileChanged::kNumber) == "ChartFileChanged");
static_assert(msg_name(msg::AstroReady::kNumber) == "AstroReady");
static_assert(msg_name(msg::StarsReady::kNumber) == "StarsReady");

}  // namespace

std::uint8_t Msg::number() const {
  return std::visit([](const auto& m) { return std::remove_cvref_t<decltype(m)>::kNumber; }, v_);
}

std::string_view Msg::name() const { return msg_name(number()); }

}  // namespace quorin_app_glimra::model
