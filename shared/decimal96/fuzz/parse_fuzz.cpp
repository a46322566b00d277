// Fuzz entry point: two number texts separated by a space. Each accepted text must print and read
// back to the same decimal; every operation on the pair must stay within its contract.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decimal96/decimal.hpp"

using decimal96::Decimal;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void round_trip(const Decimal& d) {
  auto plain = Decimal::parse(d.to_string());
  check(plain && plain->same_representation(d));
  auto sci = Decimal::parse(d.to_scientific());
  check(sci && *sci == d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t sp = text.find(' ');
  auto a = Decimal::parse(text.substr(0, sp));
  if (!a) return 0;
  round_trip(*a);
  if (auto r = a->sqrt()) {
    round_trip(r->value);
    if (r->exact) check(*r->value.checked_mul(r->value) == *a);
  }
  round_trip(a->floor());
  round_trip(a->ceil());
  round_trip(a->round_dp(size % 30));
  if (auto f = Decimal::from_f64(a->to_f64())) round_trip(*f);
  if (sp == std::string_view::npos) return 0;
  auto b = Decimal::parse(text.substr(sp + 1));
  if (!b) return 0;
  for (auto r : {a->add_rounded(*b), a->sub_rounded(*b), a->mul_rounded(*b), a->div_rounded(*b)})
    if (r) round_trip(r->value);
  if (auto q = a->div_rounded(*b); q && q->exact) check(*q->value.checked_mul(*b) == *a);
  if (auto r = a->checked_rem(*b)) {
    round_trip(*r);
    check(r->abs() < b->abs());
  }
  if (auto p = a->powi_rounded(b->mantissa() % 64)) round_trip(p->value);
  return 0;
}
