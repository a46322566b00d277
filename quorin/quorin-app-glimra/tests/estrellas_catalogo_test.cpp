/*
 * Tests how the star catalogue service finds its file from environment variables, opens it while
 * writing one line about the result, and turns sidereal time and latitude into a list of stars
 * above the horizon. catalog_files builds test catalogues on the fly, in a temporary directory or
 * in memory. One test reads the real file named by QUORIN_CATALOG_FILE. The process-wide catalogue
 * is opened only once, so those checks run in child processes.
 */
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base_testing/env_var.hpp"
#include "base_testing/temp_dir.hpp"
#include "catalog_files.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_skywatch/skywatch.hpp"

namespace estrellas_catalogo_test {

namespace fs = std::filesystem;
namespace ec = quorin_app_glimra::estrellas_catalogo;
using base_testing::EnvVar;
using quorin_catalog::query::catalog::Catalog;
using quorin_catalog::query::catalog::StarRecord;

// Builds a catalogue record with only its id, position in degrees and magnitude set.
StarRecord star(std::uint64_t id, double ra, double dec, float mag) {
  StarRecord s;
  s.id = id;
  s.ra_deg = ra;
  s.dec_deg = dec;
  s.mag = mag;
  return s;
}

class Environment : public ::testing::Test {
 protected:
  // Clears both catalogue variables and points HOME at the temporary directory, so the default
  // location lies inside it and starts out empty.
  void SetUp() override {
    catalog_.unset();
    xdg_.unset();
    home_.set(dir_.path().string());
  }
  // Writes a one-star catalogue with HEALPix order 1 at the default place under HOME.
  fs::path put_default() const {
    return dir_.write(".local/share/quorin/catalog.bin", catalog_files::catalog_bytes(1, {star(1, 0, 0, 1)}));
  }
  base_testing::TempDir dir_{"quorin-catalogue-test"};
  EnvVar catalog_{"QUORIN_CATALOG"}, xdg_{"XDG_DATA_HOME"}, home_{"HOME"};
};

TEST_F(Environment, PathFollowsTheVariablesInOrder) {
  EXPECT_EQ(ec::ruta(), std::nullopt);  // nothing there yet
  const fs::path def = put_default();
  EXPECT_EQ(ec::ruta(), def);

  // A named file that does not exist (or is a folder) means no catalogue, not the default.
  catalog_.set((dir_.path() / "missing.bin").string());
  EXPECT_EQ(ec::ruta(), std::nullopt);
  catalog_.set(dir_.path().string());
  EXPECT_EQ(ec::ruta(), std::nullopt);
  const fs::path named = dir_.write("named.bin", "x");
  catalog_.set(named.string());
  EXPECT_EQ(ec::ruta(), named);
  // Bytes that are not UTF-8 count as unset.
  catalog_.set("/tmp/\xff\xfe");
  EXPECT_EQ(ec::ruta(), def);

  catalog_.unset();
  xdg_.set((dir_.path() / "data").string());
  EXPECT_EQ(ec::ruta(), std::nullopt);  // XDG_DATA_HOME wins over HOME
  const fs::path xdg = dir_.write("data/quorin/catalog.bin", "x");
  EXPECT_EQ(ec::ruta(), xdg);

  xdg_.unset();
  home_.unset();
  EXPECT_EQ(ec::ruta(), std::nullopt);
}

// The process-wide catalogue opens once; a child process keeps this one's slot untouched.
TEST_F(Environment, FirstUseOpensTheDefaultCatalogueAndSaysSo) {
  // The threadsafe style starts each child by re-running the test binary, so the child opens the
  // catalogue afresh instead of inheriting this process's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path def = put_default();
  const std::string expected = "quorin: catálogo " + def.string() + " — 1 estrellas, orden HEALPix 1\n";
  // The child exits with 0 only if three things hold: the first use found the catalogue, the
  // second check printed nothing more, and the one star at right ascension 0, declination 0 is
  // seen from LST 0, latitude 0.
  EXPECT_EXIT(
      {
        ::testing::internal::CaptureStderr();
        const bool has = ec::hay_catalogo();
        const auto stars = ec::estrellas_visibles(0.0, 0.0, 9.0f, 10);
        const bool again = ec::hay_catalogo();
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::exit(has && again && stars->size() == 1 && err == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Without any file: no catalogue, no line, an empty list.
  fs::remove(def);
  EXPECT_EXIT(
      {
        ::testing::internal::CaptureStderr();
        const bool has = ec::hay_catalogo();
        const auto stars = ec::estrellas_visibles(0.0, 0.0, 9.0f, 10);
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::exit(!has && stars && stars->empty() && err.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Open, WritesOneLineForSuccessAndForFailure) {
  base_testing::TempDir dir("quorin-catalogue-test");
  const fs::path good =
      dir.write("good.bin", catalog_files::catalog_bytes(2, {star(1, 10, 10, 3), star(2, 200, -40, 5)}));
  std::ostringstream out;
  ASSERT_TRUE(ec::abrir(good, out));
  EXPECT_EQ(out.str(), "quorin: catálogo " + good.string() + " — 2 estrellas, orden HEALPix 2\n");

  // 63 zero bytes fall below the size the catalogue reader accepts, so its too-small error appears
  // in the line.
  const fs::path bad = dir.write("bad.bin", std::string(63, '\0'));
  out.str("");
  EXPECT_FALSE(ec::abrir(bad, out));
  EXPECT_EQ(out.str(), "quorin: no pude abrir el catálogo " + bad.string() + ": Catalog file too small: 63 bytes\n");

  out.str("");
  // The system's reason for a missing file varies, so only the prefix is compared.
  EXPECT_FALSE(ec::abrir(dir.path() / "none.bin", out));
  EXPECT_TRUE(out.str().starts_with("quorin: no pude abrir el catálogo " + (dir.path() / "none.bin").string() +
                                    ": Failed to open catalog file: "))
      << out.str();
}

TEST(Query, CentreRightAscensionIsTheSiderealTimeInZeroTo360) {
  // Results fold into [0, 360): −30 gives 330 and 725 gives 5. −1e-20 must give 0, because adding
  // 360 to it rounds to exactly 360 in double.
  for (auto [lst, ra] : std::vector<std::pair<double, double>>{{-30, 330}, {0, 0}, {360, 0}, {725, 5}, {-1e-20, 0}})
    EXPECT_EQ(ec::centro_ra(lst), ra) << lst;
}

TEST(Query, KeepsStarsAboveTheHorizonUpToTheLimitHighestFirst) {
  // The zenith at LST −30°, latitude 0 is right ascension 330°, declination 0.
  const std::vector<StarRecord> stars = {
      star(1, 330, 0, 4),       // zenith
      star(2, 330, 90, 9.0f),   // the pole, on the horizon, at the limit
      star(3, 300, 10, 2),      // high
      star(4, 150, 0, 1),       // nadir
      star(5, 240, 0, 3),       // on the horizon, west
      star(6, 340, -5, 9.01f),  // too faint
      star(7, 330, -60, 1),     // 60° from the zenith
  };
  const catalog_files::MemFile file(catalog_files::catalog_bytes(2, stars));
  const auto cat = Catalog::open(file.path());
  ASSERT_TRUE(cat);
  const auto all = ec::estrellas_visibles(*cat, -30, 0, 9.0f, 400'000);
  ASSERT_EQ(all->size(), 5u);
  EXPECT_NEAR((*all)[0].alt_deg, 90, 1e-9);
  EXPECT_EQ((*all)[0].mag, 4.0f);
  // Star 3 is 30° of hour angle and 10° of declination from the zenith, so its zenith distance is
  // acos(cos 30° · cos 10°).
  EXPECT_NEAR((*all)[1].alt_deg, 90 - std::acos(std::cos(30 * M_PI / 180) * std::cos(10 * M_PI / 180)) * 180 / M_PI,
              1e-9);
  EXPECT_NEAR((*all)[2].alt_deg, 30, 1e-9);
  EXPECT_NEAR((*all)[2].az_deg, 180, 1e-9);  // south
  std::vector<float> horizon_mags;
  for (std::size_t i = 3; i < 5; ++i) {
    EXPECT_NEAR((*all)[i].alt_deg, 0, 1e-9);
    horizon_mags.push_back((*all)[i].mag);
  }
  // Stars at equal altitude come in no fixed order, so their magnitudes are sorted before
  // comparing.
  std::sort(horizon_mags.begin(), horizon_mags.end());
  EXPECT_EQ(horizon_mags, (std::vector<float>{3.0f, 9.0f}));

  // A cap keeps those nearest the zenith.
  const auto two = ec::estrellas_visibles(*cat, -30, 0, 9.0f, 2);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0], (*all)[0]);
  EXPECT_EQ((*two)[1], (*all)[1]);
  EXPECT_TRUE(ec::estrellas_visibles(*cat, -30, 0, 9.0f, 0)->empty());
}

TEST(Query, SampleChartOverTheHipparcosFile) {
  const auto cat = Catalog::open(QUORIN_CATALOG_FILE);
  ASSERT_TRUE(cat) << cat.error().display();
  const auto chart = quorin_app_glimra::engine::sample_chart();
  // 1990-06-21 12:00 at UTC−5.
  const double lst = quorin_skywatch::local_sidereal_deg(2448063.5 + 17.0 / 24.0, chart.birth_data.longitude_deg);
  const auto stars = ec::estrellas_visibles(*cat, lst, chart.birth_data.latitude_deg, 9.0f, 400'000);
  ASSERT_GT(stars->size(), 20'000u);  // about half of the stars to magnitude 9
  for (std::size_t i = 0; i < stars->size(); ++i) {
    const auto& s = (*stars)[i];
    // Every star must be above the horizon within 1e-9, no fainter than 9, and have an azimuth in
    // [0, 360). Altitudes must never rise further down the list.
    ASSERT_GE(s.alt_deg, -1e-9) << i;
    ASSERT_LE(s.mag, 9.0f) << i;
    ASSERT_TRUE(s.az_deg >= 0 && s.az_deg < 360) << i;
    if (i > 0) {
      ASSERT_LE(s.alt_deg, (*stars)[i - 1].alt_deg + 1e-9) << i;
    }
  }
}

}  // namespace estrellas_catalogo_test
