#pragma once
// The two records every chart carries: its birth data and its chart settings, with the
// enumerations they use. Their JSON forms (quorin_model/json.hpp) are a stored format.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin_model {

class ModelError;

enum class Zodiac : std::uint8_t { Tropical, Sidereal, Draconic };

enum class HouseSystem : std::uint8_t {
  Placidus,
  Koch,
  Regiomontanus,
  Campanus,
  Porphyry,
  Equal,
  WholeSign,
  Topocentrico,
};

enum class TimeCertainty : std::uint8_t { Exact, RoundedHour, RoundedDay, Estimated };

// JSON texts, in variant order.
inline constexpr std::array<std::string_view, 3> kZodiacTexts{"tropical", "sidereal", "draconic"};
inline constexpr std::array<std::string_view, 8> kHouseSystemTexts{
    "placidus", "koch", "regiomontanus", "campanus", "porphyry", "equal", "whole-sign", "topocentrico"};
inline constexpr std::array<std::string_view, 4> kTimeCertaintyTexts{"exact", "roundedhour", "roundedday", "estimated"};

// The JSON text ("whole-sign").
std::string_view text_form(Zodiac z);
std::string_view text_form(HouseSystem h);
std::string_view text_form(TimeCertainty c);
// The variant name ("WholeSign"), used where a setting is printed into a key or a message.
std::string_view to_string(Zodiac z);
std::string_view to_string(HouseSystem h);

struct StoredBirthData {
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  double second = 0.0;
  std::int32_t tz_offset_minutes = 0;  // local civil time minus UTC
  double latitude_deg = 0.0;           // north positive
  double longitude_deg = 0.0;          // east positive
  double altitude_m = 0.0;
  TimeCertainty time_certainty = TimeCertainty::Exact;
  std::optional<std::string> subject_name;
  std::optional<std::string> birthplace_label;

  // Refuses a NaN or infinite second, latitude, longitude or altitude: such a value is written
  // as null and could never be read back, so nothing holding one may be stored.
  std::expected<void, ModelError> check_finite() const;

  friend bool operator==(const StoredBirthData&, const StoredBirthData&) = default;
};

// A new list of the eleven default body keys.
std::vector<std::string> default_bodies();

struct StoredChartConfig {
  Zodiac zodiac = Zodiac::Tropical;
  HouseSystem house_system = HouseSystem::Placidus;
  std::optional<std::string> ayanamsha;
  std::vector<std::string> bodies = default_bodies();
  bool include_south_node = true;
  bool include_lilith = false;
  bool include_main_belt_asteroids = false;
  bool include_fixed_stars = false;
  std::optional<std::string> orb_table;

  // The default settings (what a default-constructed record holds).
  static StoredChartConfig defaults() { return {}; }

  friend bool operator==(const StoredChartConfig&, const StoredChartConfig&) = default;
};

}  // namespace quorin_model
