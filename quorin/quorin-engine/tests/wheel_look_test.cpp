// The sample chart drawn end to end, written where a person can look at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine_fixture.hpp"
#include "quorin_engine/entry.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/wheel.hpp"

TEST(WheelLook, SampleChartAsSvgAndPng) {
  // Minor aspects and dignities are switched on above the defaults.
  quorin_engine::ComposeOptions opts;  // as the application asks for it
  opts.minor = true;
  opts.dignities = true;
  auto model = quorin_engine::compose_with_options(quorin_model::sample_chart(), 0, {}, opts);
  ASSERT_TRUE(model) << model.error().display();

  auto wheel = quorin_render::draw::CompositionOpts::defaults();
  wheel.size = 800.0f;
  wheel.show_minor_aspects = true;
  // Building the wheel from the sample chart with these options is expected to give twelve hit
  // entries.
  const auto [commands, hits] = quorin_render::draw::compose_wheel_with_hits(*model, wheel);
  EXPECT_EQ(hits.hits.size(), 12u);
  const std::string svg = quorin_render::draw::draw_commands_to_svg(commands, wheel.size);
  ASSERT_TRUE(svg.starts_with("<svg"));

  const auto path = std::filesystem::temp_directory_path() / "quorin-engine-sample-wheel.svg";
  std::ofstream(path) << svg;
  // More than 10000 bytes is taken to mean a full drawing rather than an empty frame.
  ASSERT_GT(std::filesystem::file_size(path), 10000u);
  std::cout << "wrote " << path.string() << '\n';
  // Without rsvg-convert on the PATH, the PNG step is skipped rather than failed, and the SVG
  // stays written.
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no rsvg-convert for the PNG";
  const auto png = path.parent_path() / "quorin-engine-sample-wheel.png";
  // The PNG gets a dark background colour, and both paths are single-quoted for the shell.
  const std::string cmd = "rsvg-convert -b '#0b0e18' -o '" + png.string() + "' '" + path.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
  std::cout << "wrote " << png.string() << '\n';
}
