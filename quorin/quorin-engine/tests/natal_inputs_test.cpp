/*
 * Exercises the bridge from stored charts to backend inputs, starting with build_natal_inputs and
 * its field range checks. It also covers the maps that turn stored zodiac, house system and body
 * names into backend values. It tests the most-recently-used natal cache and how
 * compute_natal_chart fills it and reads from it, along with the backend failures it reports. The
 * remaining tests cover the sidereal and draconic zodiacs and the ephemeris session shared across
 * threads. The cache is process-wide, so the tests that fill it use charts on days of their own to
 * keep their keys apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "engine_fixture.hpp"
#include "natal_cache.hpp"
#include "natal_inputs.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge {

using quorin_core::DAYS_PER_SECOND;
using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;

using quorin_astrology::chart_config::Ayanamsha;
using quorin_astrology::chart_config::BodySet;
using quorin_astrology::chart_config::Sidereal;
using quorin_astrology::chart_config::Tropical;
using quorin_sky::Body;

using engine_test::backend_text;

TEST(NatalInputs, CivilFieldRangesAndInstant) {
  auto c = quorin_model::sample_chart();
  // 300 does not fit the 8-bit month, so the conversion fails with the bridge's own text before
  // any civil time is built.
  c.birth_data.month = 300;
  auto r = compute::build_natal_inputs(c, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(backend_text(r.error()), "mes fuera de u8: 300");
  EXPECT_EQ(r.error().display(), "quorin-engine: mes fuera de u8: 300");

  // 13 fits in 8 bits, so the range check passes and the failure moves into the civil-time
  // conversion.
  c.birth_data.month = 13;
  r = compute::build_natal_inputs(c, 0);
  ASSERT_FALSE(r);
  EXPECT_TRUE(backend_text(r.error()).starts_with("Instant::from_civil_local: InvalidCivilTime("))
      << backend_text(r.error());

  // Each row pairs a member pointer to a birth field with the text expected when that field is set
  // to 256, the first value past the 8-bit range.
  const struct {
    std::uint32_t quorin_model::StoredBirthData::* field;
    const char* text;
  } rest[] = {{&quorin_model::StoredBirthData::day, "día fuera de u8: 256"},
              {&quorin_model::StoredBirthData::hour, "hora fuera de u8: 256"},
              {&quorin_model::StoredBirthData::minute, "minuto fuera de u8: 256"}};
  for (const auto& f : rest) {
    auto d = quorin_model::sample_chart();
    d.birth_data.*f.field = 256;
    auto e = compute::build_natal_inputs(d, 0);
    ASSERT_FALSE(e);
    EXPECT_EQ(backend_text(e.error()), f.text);
  }

  // Validation comes first and arrives as Model.
  auto bad = quorin_model::sample_chart();
  // Both fields are bad, yet only the latitude is reported. Validation runs before the range
  // checks, and its Model error is displayed with the "model:" prefix instead of "quorin-engine:".
  bad.birth_data.month = 300;
  bad.birth_data.latitude_deg = 91.0;
  auto m = compute::build_natal_inputs(bad, 0);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().display(), "model: invalid field latitude_deg: 91 fuera de [-90, 90]");
}

TEST(NatalInputs, FieldsAndOffset) {
  auto c = quorin_model::sample_chart();
  c.birth_data.subject_name = "Ana";
  c.birth_data.altitude_m = 154.0;
  auto in = compute::build_natal_inputs(c, 0);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->birth.name, std::optional<std::string>("Ana"));
  EXPECT_FALSE(in->birth.birthplace);
  // Latitude and longitude are converted from degrees to radians, and the altitude is passed on in
  // metres.
  EXPECT_EQ(in->birth.location.latitude(), -12.0464 * DEG_TO_RAD);
  EXPECT_EQ(in->birth.location.longitude(), -77.0428 * DEG_TO_RAD);
  EXPECT_EQ(in->birth.location.height(), 154.0);
  EXPECT_FALSE(in->config.topocentric);
  // 12:00 at UTC−5 is 17:00 UTC.
  EXPECT_NEAR(in->birth.instant.jd1() + in->birth.instant.jd2(), 2448063.5 + 17.0 / 24.0, 1e-9);

  // The offset is in seconds and lands only in jd2: 3600 s adds 3600 × DAYS_PER_SECOND, one
  // twenty-fourth of a day, while jd1 stays unchanged.
  auto moved = compute::build_natal_inputs(c, 3600);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->birth.instant.jd1(), in->birth.instant.jd1());
  EXPECT_EQ(moved->birth.instant.jd2(), in->birth.instant.jd2() + 3600 * DAYS_PER_SECOND);
}

TEST(Maps, ZodiacAndAyanamshaNames) {
  using quorin_model::Zodiac;
  // Names match regardless of case, hyphens or underscores. Anything else falls back to Lahiri:
  // the empty string, a bare "fagan" or "bradley", or a name containing a space.
  const struct {
    const char* name;
    Ayanamsha want;
  } cases[] = {{"Fagan-Bradley", Ayanamsha::FaganBradley},
               {"FAGAN_BRADLEY", Ayanamsha::FaganBradley},
               {"faganbradley", Ayanamsha::FaganBradley},
               {"fagan", Ayanamsha::Lahiri},
               {"bradley", Ayanamsha::Lahiri},
               {"DeLuce", Ayanamsha::DeLuce},
               {"de_luce", Ayanamsha::DeLuce},
               {"Raman", Ayanamsha::Raman},
               {"ushashashi", Ayanamsha::Ushashashi},
               {"KRISHNAMURTI", Ayanamsha::Krishnamurti},
               {"djwhal_khul", Ayanamsha::DjwhalKhul},
               {"DjwhalKhul", Ayanamsha::DjwhalKhul},
               {"yukteshwar", Ayanamsha::Yukteshwar},
               {"", Ayanamsha::Lahiri},
               {"fagan bradley", Ayanamsha::Lahiri}};
  for (const auto& c : cases) {
    EXPECT_EQ(maps::map_zodiac(Zodiac::Sidereal, std::string(c.name)),
              quorin_astrology::chart_config::Zodiac(Sidereal{c.want}))
        << c.name;
  }
  // A sidereal zodiac with no name takes Sidereal's default. Stored tropical and draconic zodiacs
  // both map to the backend Tropical and ignore the name.
  EXPECT_EQ(maps::map_zodiac(Zodiac::Sidereal, std::nullopt), quorin_astrology::chart_config::Zodiac(Sidereal{}));
  EXPECT_EQ(maps::map_zodiac(Zodiac::Tropical, std::string("raman")),
            quorin_astrology::chart_config::Zodiac(Tropical{}));
  EXPECT_EQ(maps::map_zodiac(Zodiac::Draconic, std::string("raman")),
            quorin_astrology::chart_config::Zodiac(Tropical{}));
}

TEST(Maps, HouseSystemsAndBodies) {
  using E = quorin_astrology::house_system::HouseSystem;
  using S = quorin_model::HouseSystem;
  // The stored Topocentrico system maps to the backend's PolichPage.
  EXPECT_EQ(maps::map_house_system(S::Topocentrico), E::PolichPage);
  EXPECT_EQ(maps::map_house_system(S::WholeSign), E::WholeSign);
  EXPECT_EQ(maps::map_house_system(S::Placidus), E::Placidus);
  EXPECT_EQ(maps::map_house_system(S::Campanus), E::Campanus);

  // Body keys match regardless of case and underscores, and "lilith" means the mean Lilith. Keys
  // with no backend body, and keys with a trailing space, give no value.
  EXPECT_EQ(maps::map_body("SUN"), Body::Sun);
  EXPECT_EQ(maps::map_body("MeanNode"), Body::MeanNode);
  EXPECT_EQ(maps::map_body("lilith"), Body::MeanLilith);
  EXPECT_EQ(maps::map_body("True_Lilith"), Body::TrueLilith);
  EXPECT_EQ(maps::map_body("vesta"), Body::Vesta);
  for (const char* none : {"north_node", "south_node", "chiron", "eris", "", "sun "})
    EXPECT_FALSE(maps::map_body(none)) << none;
}

TEST(Maps, BodySetFromStoredKeys) {
  quorin_model::StoredChartConfig s;
  // Unrecognised keys are dropped, which leaves only the Sun.
  s.bodies = {"Sun", "chiron", "north_node"};
  s.include_south_node = false;
  EXPECT_EQ(maps::map_body_set(s).bodies, std::vector<Body>{Body::Sun});
  EXPECT_FALSE(maps::map_body_set(s).include_south_node);
  // The mean Lilith and then the four main-belt asteroids are appended after the listed bodies, in
  // this order.
  s.include_lilith = true;
  s.include_main_belt_asteroids = true;
  EXPECT_EQ(maps::map_body_set(s).bodies,
            (std::vector<Body>{Body::Sun, Body::MeanLilith, Body::Ceres, Body::Pallas, Body::Juno, Body::Vesta}));

  // Nothing recognised (or nothing listed): the classical-modern set, switches ignored.
  s.bodies = {"chiron"};
  EXPECT_EQ(maps::map_body_set(s), BodySet::classical_modern());
  s.bodies = {};
  EXPECT_EQ(maps::map_body_set(s), BodySet::classical_modern());

  s = {};
  s.bodies = {"moon", "Moon"};  // duplicates stay
  EXPECT_EQ(maps::map_body_set(s).bodies, (std::vector<Body>{Body::Moon, Body::Moon}));
}

TEST(NatalCache, KeyIgnoresNamesAndCoversSettings) {
  auto a = quorin_model::sample_chart();
  auto b = a;
  // None of these fields enters the key: subject name, birthplace label, time certainty, orb table
  // and chart label leave it unchanged.
  b.birth_data.subject_name = "Otra persona";
  b.birth_data.birthplace_label = std::nullopt;
  b.birth_data.time_certainty = quorin_model::TimeCertainty::Estimated;
  b.config.orb_table = "tight";
  b.label = "otra";
  EXPECT_EQ(natal_cache::key_for(a.birth_data, a.config, 0), natal_cache::key_for(b.birth_data, b.config, 0));

  // Eight keys must all differ. They are the sample at offsets 0 and 60, plus one change each of
  // house system, zodiac, fixed stars, body list, body-list case and seconds.
  std::set<std::uint64_t> keys{natal_cache::key_for(a.birth_data, a.config, 0),
                               natal_cache::key_for(a.birth_data, a.config, 60)};
  auto v = a;
  v.config.house_system = quorin_model::HouseSystem::Koch;
  keys.insert(natal_cache::key_for(v.birth_data, v.config, 0));
  v = a;
  v.config.zodiac = quorin_model::Zodiac::Draconic;
  keys.insert(natal_cache::key_for(v.birth_data, v.config, 0));
  v = a;
  v.config.include_fixed_stars = true;
  keys.insert(natal_cache::key_for(v.birth_data, v.config, 0));
  v = a;
  v.config.bodies = {"SUN"};
  keys.insert(natal_cache::key_for(v.birth_data, v.config, 0));
  v = a;
  v.config.bodies = {"sun"};
  // "SUN" and "sun" give different keys even though both map to the Sun, so the key covers the
  // stored strings as written.
  keys.insert(natal_cache::key_for(v.birth_data, v.config, 0));
  v = a;
  v.birth_data.second = 0.5;
  keys.insert(natal_cache::key_for(v.birth_data, v.config, 0));
  EXPECT_EQ(keys.size(), 8u);
}

TEST(NatalCache, MostRecentlyUsedOrderAndEviction) {
  // The cache holds eight entries, so filling it with keys 0 to 7 and then inserting key 8 must
  // evict one.
  natal_cache::Cache cache;
  auto chart = std::make_shared<const quorin_astrology::chart::NatalChart>();
  std::vector<natal_cache::CacheKey> keys;
  // Each key pairs a hash with a text field, which is what lets two keys share a hash and still
  // differ.
  for (std::int64_t i = 0; i < 9; ++i) keys.push_back({static_cast<std::uint64_t>(i), std::to_string(i)});
  for (std::size_t i = 0; i < 8; ++i) cache.insert(keys[i], chart);
  EXPECT_EQ(cache.len(), 8u);
  // get moves the entry it finds to the front, so key 1 becomes the least recently used.
  ASSERT_TRUE(cache.get(keys[0]));  // now most recent
  cache.insert(keys[8], chart);
  EXPECT_EQ(cache.len(), 8u);
  EXPECT_TRUE(cache.contains(keys[0]));
  EXPECT_FALSE(cache.contains(keys[1]));  // the least recently used one left
  // hashes() lists entries from most to least recently used: 8, just inserted, then 0, just read.
  EXPECT_EQ(cache.hashes().front(), 8u);
  EXPECT_EQ(cache.hashes()[1], 0u);

  // Re-inserting replaces, never duplicates.
  auto other = std::make_shared<const quorin_astrology::chart::NatalChart>();
  cache.insert(keys[0], other);
  EXPECT_EQ(cache.len(), 8u);
  EXPECT_EQ(cache.get(keys[0])->get(), other.get());

  // Same hash, other fields: a miss, not another person's chart.
  const natal_cache::CacheKey collision{keys[0].hash, "someone else"};
  EXPECT_FALSE(cache.get(collision));
}

TEST(NatalCache, EngineUsesTheSharedCache) {
  // Day 1 keeps this chart's keys apart from other tests' entries in the process-wide cache.
  auto c = engine_test::chart_on_day(1);
  auto first = compute::compute_natal_chart(c, 0);
  ASSERT_TRUE(first) << first.error().display();
  auto shifted = compute::compute_natal_chart(c, 60);
  ASSERT_TRUE(shifted);
  const auto k0 = natal_cache::cache_key(c.birth_data, c.config, 0);
  const auto k60 = natal_cache::cache_key(c.birth_data, c.config, 60);
  EXPECT_TRUE(natal_cache::CACHE().contains(k0));
  EXPECT_TRUE(natal_cache::CACHE().contains(k60));
  // Offsets 0 and 60 make two keys, each holding its own computed chart.
  EXPECT_NE(first->second.get(), shifted->second.get());

  // Again at offset 0: served from the cache and moved to the front.
  auto again = compute::compute_natal_chart(c, 0);
  ASSERT_TRUE(again);
  // A hit hands back the same shared chart object rather than a recomputed one.
  EXPECT_EQ(again->second.get(), first->second.get());
  EXPECT_EQ(natal_cache::CACHE().hashes().front(), k0.hash);

  // A chart differing only in subject name shares the entry.
  auto named = c;
  named.birth_data.subject_name = "Otra";
  named.birth_data.birthplace_label = std::nullopt;
  auto shared = compute::compute_natal_chart(named, 0);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->second.get(), first->second.get());
  // The cached chart is reused, while the inputs still carry this chart's own subject name.
  EXPECT_EQ(shared->first.birth.name, std::optional<std::string>("Otra"));

  // Nine other charts later the first is gone.
  for (std::uint32_t n = 100; n < 109; ++n) ASSERT_TRUE(compute::compute_natal_chart(engine_test::chart_on_day(n), 0));
  EXPECT_FALSE(natal_cache::CACHE().contains(k0));
  EXPECT_LE(natal_cache::CACHE().len(), 8u);
}

TEST(NatalChart, FailuresAreReportedAndNotCached) {
  auto c = engine_test::chart_on_day(7);
  // With only "true_node" listed the backend reports BodyUnavailable, and the failure must leave
  // no cache entry.
  c.config.bodies = {"true_node"};
  auto r = compute::compute_natal_chart(c, 0);
  ASSERT_FALSE(r);
  EXPECT_TRUE(backend_text(r.error()).starts_with("NatalChart::compute: BodyUnavailable(")) << backend_text(r.error());
  EXPECT_FALSE(natal_cache::CACHE().contains(natal_cache::cache_key(c.birth_data, c.config, 0)));

  // Placidus inside the polar circle.
  auto polar = engine_test::chart_on_day(8);
  // At 80° latitude Placidus houses cannot be computed, and the backend reports
  // HouseSystemUnavailable.
  polar.birth_data.latitude_deg = 80.0;
  auto p = compute::compute_natal_chart(polar, 0);
  ASSERT_FALSE(p);
  EXPECT_TRUE(backend_text(p.error()).starts_with("NatalChart::compute: HouseSystemUnavailable("));

  // An altitude the geodetic model refuses passes validation and fails as a computation step.
  auto high = engine_test::chart_on_day(9);
  // 200 000 m is above the 100 000 m the location check allows, and the backend's error text is
  // passed through whole.
  high.birth_data.altitude_m = 200000.0;
  auto h = compute::compute_natal_chart(high, 0);
  ASSERT_FALSE(h);
  EXPECT_EQ(backend_text(h.error()),
            R"(NatalChart::compute: Sky(Ephemeris(Inner("Location: MathError { operation: \"location_validation\", )"
            R"(kind: InvalidInput, message: \"Height outside reasonable range [-12000, 100000] meters\" }"))))");
}

TEST(NatalChart, SiderealAndDraconicZodiacs) {
  auto tropical = engine_test::chart_on_day(20);
  auto sidereal = tropical;
  sidereal.config.zodiac = quorin_model::Zodiac::Sidereal;  // no name: Lahiri
  auto draconic = tropical;
  draconic.config.zodiac = quorin_model::Zodiac::Draconic;
  auto t = compute::compute_natal_chart(tropical, 0);
  auto s = compute::compute_natal_chart(sidereal, 0);
  auto d = compute::compute_natal_chart(draconic, 0);
  ASSERT_TRUE(t && s && d);
  // A tropical chart carries an ayanamsha of exactly zero.
  EXPECT_EQ(t->second->ayanamsha, 0.0);
  EXPECT_NEAR(s->second->ayanamsha * RAD_TO_DEG, 23.6, 0.2);  // Lahiri around 1971
  EXPECT_EQ(s->first.config.zodiac, quorin_astrology::chart_config::Zodiac(Sidereal{Ayanamsha::Lahiri}));

  // Draconic: the mean node stands at 0° Aries, the south node at 0° Libra, every other body keeps
  // its distance from the node; houses and house numbers are the tropical ones.
  const auto& dc = *d->second;
  const auto& tc = *t->second;
  ASSERT_EQ(dc.placements.size(), tc.placements.size());
  // The tropical mean node longitude is the shift the draconic chart subtracts from every body.
  const double node = tc.placement(Body::MeanNode)->longitude;
  EXPECT_NEAR(std::remainder(dc.placement(Body::MeanNode)->longitude, 2 * M_PI), 0.0, 1e-12);
  // The last placement is the south node, which lands at π, that is 180°.
  EXPECT_NEAR(dc.placements.back().longitude, M_PI, 1e-12);
  for (std::size_t i = 0; i < tc.placements.size(); ++i) {
    EXPECT_NEAR(std::remainder(dc.placements[i].longitude - (tc.placements[i].longitude - node), 2 * M_PI), 0.0, 1e-12);
    EXPECT_EQ(dc.placements[i].house, tc.placements[i].house);
  }
  EXPECT_EQ(dc.houses, tc.houses);
  // The draconic ascendant plus its ayanamsha equals the tropical ascendant, so the draconic chart
  // stores its shift as the ayanamsha.
  EXPECT_NEAR(std::remainder(dc.ascendant.longitude + dc.ayanamsha - tc.ascendant.longitude, 2 * M_PI), 0.0, 1e-12);
}

TEST(Session, OpenedOnceAndSharedAcrossThreads) {
  // Each thread records the address of the session it got, or null on failure; all four addresses
  // must be the same object.
  std::vector<const quorin_sky::EphemerisSession*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] {
      auto s = compute::session();
      seen[i] = s ? &s->get() : nullptr;
    });
  for (auto& t : threads) t.join();
  for (const auto* p : seen) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, seen[0]);
  }
}

}  // namespace quorin_engine::bridge
