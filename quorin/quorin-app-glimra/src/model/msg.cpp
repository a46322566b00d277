#include "quorin_app_glimra/model/msg.hpp"

#include <array>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace quorin_app_glimra::model {

namespace {

// Each message of the list carries the number and the name the number table gives it.
#define QUORIN_APP_MSG_CHECK(number, name, ...) \
  static_assert(msg::name::kNumber == number && number < kMsgCount && kMsgNames[number] == #name);
QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CHECK)
#undef QUORIN_APP_MSG_CHECK

// The list holds every number from 0 to 94 once, in order.
#define QUORIN_APP_MSG_NUMBER(number, name, ...) number,
constexpr std::array<std::size_t, kMsgCount> kListed{QUORIN_APP_MESSAGES(QUORIN_APP_MSG_NUMBER)};
#undef QUORIN_APP_MSG_NUMBER
constexpr bool listed_in_order() {
  for (std::size_t i = 0; i < kListed.size(); ++i)
    if (kListed[i] != i) return false;
  return true;
}
static_assert(listed_in_order());

// Moving a message cannot fail, so neither can moving any payload.
#define QUORIN_APP_MSG_NOTHROW(number, name, ...) static_assert(std::is_nothrow_move_constructible_v<msg::name>);
QUORIN_APP_MESSAGES(QUORIN_APP_MSG_NOTHROW)
#undef QUORIN_APP_MSG_NOTHROW

}  // namespace

#define QUORIN_APP_MSG_CONSTRUCTOR(number, name, ...) \
  Msg::Msg(msg::name payload) : number_(number) { ::new (storage_) msg::name(std::move(payload)); }
QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CONSTRUCTOR)
#undef QUORIN_APP_MSG_CONSTRUCTOR

void Msg::destroy() noexcept {
  switch (number_) {
#define QUORIN_APP_MSG_CASE(number, name, ...) \
  case number: std::destroy_at(get_if<msg::name>()); return;
    QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CASE)
#undef QUORIN_APP_MSG_CASE
    default: break;  // every number in range is a case above
  }
}

void Msg::construct_from(const Msg& other) {
  switch (other.number_) {
#define QUORIN_APP_MSG_CASE(number, name, ...) \
  case number: ::new (storage_) msg::name(*other.get_if<msg::name>()); break;
    QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CASE)
#undef QUORIN_APP_MSG_CASE
    default: break;  // every number in range is a case above
  }
  number_ = other.number_;
}

void Msg::construct_from(Msg&& other) noexcept {
  switch (other.number_) {
#define QUORIN_APP_MSG_CASE(number, name, ...) \
  case number: ::new (storage_) msg::name(std::move(*other.get_if<msg::name>())); break;
    QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CASE)
#undef QUORIN_APP_MSG_CASE
    default: break;  // every number in range is a case above
  }
  number_ = other.number_;
}

Msg::Msg(const Msg& other) { construct_from(other); }
Msg::Msg(Msg&& other) noexcept { construct_from(std::move(other)); }

Msg& Msg::operator=(const Msg& other) {
  if (this == &other) return *this;
  Msg copy(other);  // a copy that throws leaves this message as it was
  destroy();
  construct_from(std::move(copy));
  return *this;
}

Msg& Msg::operator=(Msg&& other) noexcept {
  if (this == &other) return *this;
  destroy();
  construct_from(std::move(other));
  return *this;
}

Msg::~Msg() { destroy(); }

}  // namespace quorin_app_glimra::model
