// Chart records and identifiers as stored: birth data and chart settings that read write out
// and read back equal; identifiers print as the canonical upper-case text of the same value.
#include <cstdint>
#include <string_view>

#include "base/ulid.hpp"
#include "check.hpp"
#include "quorin_model/ids.hpp"
#include "quorin_model/json.hpp"

namespace qm = quorin_model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto b = qm::from_json<qm::StoredBirthData>(text)) {
    for (const std::string& written : {qm::to_json(*b), qm::to_json_pretty(*b)}) {
      auto back = qm::from_json<qm::StoredBirthData>(written);
      FUZZ_CHECK(back.has_value());
      FUZZ_CHECK(qm::to_json(*back) == qm::to_json(*b));
    }
  }
  if (auto c = qm::from_json<qm::StoredChartConfig>(text)) {
    auto back = qm::from_json<qm::StoredChartConfig>(qm::to_json(*c));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(qm::to_json(*back) == qm::to_json(*c));
  }
  if (auto chart = qm::from_json<qm::Chart>(text)) (void)chart->validate();
  (void)qm::from_json<qm::Contact>(text);
  (void)qm::from_json<qm::Group>(text);
  (void)qm::from_json<qm::ModuleState>(text);
  (void)qm::from_json<qm::TreeSelection>(text);
  if (auto id = base::Ulid::from_str(text)) {
    const std::string shown = id->display();
    FUZZ_CHECK(shown.size() == 26);
    auto back = base::Ulid::from_str(shown);
    FUZZ_CHECK(back.has_value() && *back == *id);
  }
  return 0;
}
