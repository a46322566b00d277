#include "quorin_app_glimra/model/msg.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace quorin_app_glimra::model {

// Each message of the list sits at its own number in the variant and carries the name the number
// table gives it.
#define QUORIN_APP_MSG_CHECK(number, name, ...)                                                    \
  static_assert(msg::name::kNumber == number && number < kMsgCount && kMsgNames[number] == #name && \
                std::is_same_v<std::variant_alternative_t<number, Msg::Variant>, msg::name>);
QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CHECK)
#undef QUORIN_APP_MSG_CHECK
static_assert(std::variant_size_v<Msg::Variant> == kMsgCount);

#define QUORIN_APP_MSG_CONSTRUCTOR(number, name, ...) \
  Msg::Msg(msg::name payload) : v_(std::in_place_index<number>, std::move(payload)) {}
QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CONSTRUCTOR)
#undef QUORIN_APP_MSG_CONSTRUCTOR

Msg::Msg(const Msg& other) = default;
Msg::Msg(Msg&& other) noexcept = default;
Msg& Msg::operator=(const Msg& other) = default;
Msg& Msg::operator=(Msg&& other) noexcept = default;
Msg::~Msg() = default;

}  // namespace quorin_app_glimra::model
