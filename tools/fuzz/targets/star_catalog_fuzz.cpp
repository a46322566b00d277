// Star catalogue files: whatever the bytes, opening either succeeds or gives an error with a text;
// a catalogue that opens hands out only records inside its mapping, and its cone searches give
// hits inside the cone, nearest first.
#include <cstdint>
#include <string>

#include "check.hpp"
#include "memfile.hpp"
#include "quorin_catalog/catalog.hpp"
#include "quorin_catalog/cone.hpp"

namespace qc = quorin_catalog::query;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto c = qc::catalog::Catalog::open(memfile_with("fuzz-star-catalog", data, size));
  if (!c) {
    FUZZ_CHECK(!c.error().display().empty());
    return 0;
  }
  FUZZ_CHECK(!c->header().display().empty());
  const auto file = c->bytes();
  std::size_t records = 0;
  for (std::uint64_t p = 0; p < c->npix(); ++p) {
    const auto r = c->stars_in_pixel(p);
    if (r.empty()) continue;
    FUZZ_CHECK(r.bytes().data() >= file.data());
    FUZZ_CHECK(r.bytes().data() + r.bytes().size() <= file.data() + file.size());
    for (const auto& s : r) (void)s.id;  // every record decodes
    records += r.size();
  }
  const qc::cone::ConeQuery queries[] = {{0, 0, 180, {}, {}, {}},
                                         {10, 90, 30, 9.0, 5, {}},
                                         {359.5, -40, 20, {}, {}, std::pair{qc::cone::J2016_JD - 5000.0, 0.0}}};
  for (const auto& q : queries) {
    const auto hits = qc::cone::cone_search(*c, q);
    FUZZ_CHECK(hits.size() <= records);
    for (std::size_t i = 0; i < hits.size(); ++i) {
      FUZZ_CHECK(hits[i].separation_deg <= q.radius_deg);
      if (i > 0) FUZZ_CHECK(hits[i - 1].separation_deg <= hits[i].separation_deg);
    }
  }
  return 0;
}
