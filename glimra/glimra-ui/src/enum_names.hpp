#pragma once
// Enumerator names at compile time, so that two lists kept in step (the view's semantic roles and
// the accessibility roles, the view's cursor shapes and the window's cursors) can be checked in
// a static_assert: the same number of enumerators, and each mapped pair under the same name.
#include <cstddef>
#include <string_view>
#include <utility>

namespace glimra_ui::enum_names {

// V's unqualified enumerator name, read from the compiler's spelling of the template argument
// ("V = ns::E::Name"); empty when no enumerator has that value (spelt as a cast, "(ns::E)7").
template <auto V>
constexpr std::string_view name_of() {
  std::string_view f = __PRETTY_FUNCTION__;
  const std::size_t at = f.find("V = ");
  if (at == std::string_view::npos) return {};
  f.remove_prefix(at + 4);
  f = f.substr(0, f.find_first_of(";]"));
  if (f.empty() || f.front() == '(') return {};
  return f.substr(f.rfind(':') + 1);
}

template <class E, std::size_t... I>
constexpr std::size_t count_named(std::index_sequence<I...>) {
  return (std::size_t{0} + ... + (name_of<static_cast<E>(I)>().empty() ? 0 : 1));
}

// How many of the values 0 … 255 name an enumerator of E (an enumeration of one byte).
template <class E>
constexpr std::size_t count() {
  static_assert(sizeof(E) == 1);
  return count_named<E>(std::make_index_sequence<256>{});
}

// True when each enumerator of From, numbered from 0 without gaps, maps to an enumerator of To
// with the same name.
template <class From, auto map, std::size_t... I>
constexpr bool same_names(std::index_sequence<I...>) {
  constexpr auto one = []<std::size_t J>() {
    constexpr std::string_view from = name_of<static_cast<From>(J)>();
    return !from.empty() && from == name_of<map(static_cast<From>(J))>();
  };
  return (one.template operator()<I>() && ...);
}

template <class From, auto map>
constexpr bool maps_by_name() {
  return same_names<From, map>(std::make_index_sequence<count<From>()>{});
}

}  // namespace glimra_ui::enum_names
