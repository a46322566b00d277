// ISO 8601 text: an accepted text gives finite Julian dates, and its written form reads back to
// the same date within the written precision when it has a four-digit year (the reader takes
// seconds of any sign and size, so an accepted text can reach a year the writer gives a sign or a
// fifth digit, and the reader takes neither).
#include <cmath>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "quorin_sky/instant.hpp"
#include "quorin_time/scales.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto tt = quorin_time::TT::from_str(text)) {
    FUZZ_CHECK(std::isfinite(tt->jd1()) && std::isfinite(tt->jd2()));
    const quorin_time::UTC utc(tt->jd1(), tt->jd2());
    const std::string written = utc.to_iso8601();
    if (written.size() > 4 && written[0] != '-' && written[4] == '-') {
      auto back = quorin_time::TT::from_str(written);
      FUZZ_CHECK(back.has_value());
      const double days = (back->jd1() - tt->jd1()) + (back->jd2() - tt->jd2());
      FUZZ_CHECK(std::fabs(days) * 86400.0 < 1e-3);
    }
  }
  if (auto instant = quorin_sky::Instant::from_utc_iso8601(text)) {
    (void)instant->tt();
    (void)instant->to_iso8601();
  } else {
    FUZZ_CHECK(!instant.error().display().empty());
  }
  return 0;
}
