// Writes the seed kernels of the SPK entry point into the folder given, with the kernel writer of
// the ephemeris tests (kernels are never committed): a segment fitted to the built-in Moon, and a
// big-endian file whose two summary records chain a type 2 and a type 21 segment.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "../../quorin/quorin-ephemeris/tests/spk_writer.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/moon.hpp"

namespace {

bool save(const std::filesystem::path& file, const spk_writer::Kernel& k) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(k.bytes.data()), static_cast<std::streamsize>(k.bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: spk-seed-kernels <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  using quorin_core::J2000;
  using quorin_core::SECONDS_PER_DAY;

  // Four days of the Moon from 2024-04-06, one record a day.
  const quorin_ephemeris::ElpMpp02Moon moon{quorin_ephemeris::ElpFit::Llr};
  const double init = (2460406.5 - J2000) * SECONDS_PER_DAY;
  const auto moon_records = spk_writer::fit_type2(
      [&](double jd) { return moon.geocentric_position_icrs({jd, 0.0}).value(); }, init, SECONDS_PER_DAY, 4, 8);
  const spk_writer::Kernel fitted =
      spk_writer::build({spk_writer::type2(301, 399, init, SECONDS_PER_DAY, moon_records)}, {.pad_to_record = false});

  const std::vector<spk_writer::Segment> mixed = {
      spk_writer::type2(301, 399, init, SECONDS_PER_DAY, {moon_records[0], moon_records[1]}),
      spk_writer::type21(2000001, 10, 1, {init + 1000.0, init + 2000.0, init + 3000.0}, init, init + 3000.0)};
  const spk_writer::Kernel chained =
      spk_writer::build(mixed, {.big_endian = true, .summaries_per_record = 1, .pad_to_record = false});

  if (!save(dir / "moon-fitted.bsp", fitted) || !save(dir / "chained-big-endian.bsp", chained)) {
    std::fprintf(stderr, "spk-seed-kernels: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
