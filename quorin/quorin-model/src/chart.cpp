/*
 * Turns the model enumerations into their JSON texts and variant names, and tells which chart
 * kinds need a second chart. It also gives the default body list, formats model errors, builds the
 * sample chart, and checks coordinates and finiteness. The text lookups index parallel arrays by
 * the enumerator value, so each array must list its names in enum declaration order. Chart
 * validation stops at the first broken rule and returns it as a ModelError.
 */
#include "quorin_model/chart.hpp"

#include <cmath>

#include "base/float_text.hpp"

namespace quorin_model {
namespace {

// Variant names in ChartKind declaration order, fourteen entries like the JSON texts.
constexpr std::array<std::string_view, 14> kChartKindNames{"Natal",
                                                           "Transit",
                                                           "SecondaryProgression",
                                                           "TertiaryProgression",
                                                           "MinorProgression",
                                                           "SolarArc",
                                                           "SolarReturn",
                                                           "LunarReturn",
                                                           "Synastry",
                                                           "Composite",
                                                           "Davison",
                                                           "Profection",
                                                           "PrimaryDirection",
                                                           "Mundane"};
constexpr std::array<std::string_view, 3> kZodiacNames{"Tropical", "Sidereal", "Draconic"};
constexpr std::array<std::string_view, 8> kHouseSystemNames{"Placidus", "Koch",  "Regiomontanus", "Campanus",
                                                            "Porphyry", "Equal", "WholeSign",     "Topocentrico"};

// The enumerator is used directly as the array index, so it must be one of the declared values.
template <class E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& table, E e) {
  return table[static_cast<std::size_t>(e)];
}

}  // namespace

std::string_view text_form(ChartKind k) { return name_of(kChartKindTexts, k); }
std::string_view to_string(ChartKind k) { return name_of(kChartKindNames, k); }
std::string_view text_form(Zodiac z) { return name_of(kZodiacTexts, z); }
std::string_view to_string(Zodiac z) { return name_of(kZodiacNames, z); }
std::string_view text_form(HouseSystem h) { return name_of(kHouseSystemTexts, h); }
std::string_view to_string(HouseSystem h) { return name_of(kHouseSystemNames, h); }
std::string_view text_form(TimeCertainty c) { return name_of(kTimeCertaintyTexts, c); }

// Only these three kinds need related_chart_id; Chart::validate rejects them without it.
bool needs_related_chart(ChartKind k) {
  return k == ChartKind::Synastry || k == ChartKind::Composite || k == ChartKind::Davison;
}

std::vector<std::string> default_bodies() {
  return {"sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune", "pluto", "mean_node"};
}

// The kind is shown by its variant name, for example "chart Synastry requiere related_chart_id
// pero recibió None".
std::string ModelError::display() const {
  struct V {
    std::string operator()(const RelatedChartMissing& e) const {
      return "chart " + std::string(to_string(e.kind)) + " requiere related_chart_id pero recibió None";
    }
    std::string operator()(const GroupOwnAncestor& e) const {
      return "group " + e.group.display() + " no puede ser su propio ancestro";
    }
    std::string operator()(const InvalidField& e) const { return "invalid field " + e.field + ": " + e.reason; }
  };
  return std::visit(V{}, value());
}

// Latitude is checked before longitude, and only the first failure is reported, with the value
// printed by base::display_f64. A latitude of 95 fails under "latitude_deg"; a longitude of -180
// passes because both bounds are inclusive.
std::expected<void, ModelError> validate_coordinates(const StoredBirthData& b) {
  // Written as negated "within" tests so that NaN fails them.
  if (!(std::fabs(b.latitude_deg) <= 90.0))
    return std::unexpected(
        ModelError::invalid_field("latitude_deg", base::display_f64(b.latitude_deg) + " fuera de [-90, 90]"));
  if (!(std::fabs(b.longitude_deg) <= 180.0))
    return std::unexpected(
        ModelError::invalid_field("longitude_deg", base::display_f64(b.longitude_deg) + " fuera de [-180, 180]"));
  return {};
}

// Id, contact id and config keep their defaults. The offset of -300 minutes is UTC−5, altitude
// stays 0, time certainty stays Exact and no subject name is set.
Chart sample_chart() {
  Chart c;
  c.kind = ChartKind::Natal;
  c.label = "Carta de muestra (Lima)";
  c.birth_data.year = 1990;
  c.birth_data.month = 6;
  c.birth_data.day = 21;
  c.birth_data.hour = 12;
  c.birth_data.minute = 0;
  c.birth_data.second = 0.0;
  c.birth_data.tz_offset_minutes = -300;
  c.birth_data.latitude_deg = -12.0464;
  c.birth_data.longitude_deg = -77.0428;
  c.birth_data.birthplace_label = "Lima, Perú";
  c.created_at_ms = 0;
  return c;
}

// A two-chart kind without its related chart is reported before any coordinate problem.
std::expected<void, ModelError> Chart::validate() const {
  if (needs_related_chart(kind) && !related_chart_id) return std::unexpected(ModelError::related_chart_missing(kind));
  return validate_coordinates(birth_data);
}

// The four floating fields are checked in this order and the first non-finite one is reported; the
// integer date and time fields need no such check.
std::expected<void, ModelError> StoredBirthData::check_finite() const {
  const std::pair<const char*, double> fields[] = {
      {"second", second}, {"latitude_deg", latitude_deg}, {"longitude_deg", longitude_deg}, {"altitude_m", altitude_m}};
  for (const auto& [name, v] : fields)
    if (!std::isfinite(v))
      return std::unexpected(ModelError::invalid_field(name, base::display_f64(v) + " no es finito"));
  return {};
}

}  // namespace quorin_model
