// Printing the sheet off screen (EGL surfaceless): the PNG file, how it replaces what is there,
// the viewer start (a fake xdg-open first on PATH, never a real viewer) and every error text.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <thread>

#include "base_testing/env_var.hpp"
#include "base_testing/temp_dir.hpp"
#include "glimra_hal/hal.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/imprimir.hpp"
#include "quorin_app_glimra/services/engine.hpp"

namespace print_png_test {

using namespace quorin_app_glimra;
namespace fs = std::filesystem;
using base_testing::EnvVar;

TEST(PrintImage, SizesAndRowPitch) {
  // The side is the sheet width times 2.5, rounded up: 600 gives 1500, and 776.1 gives 1940.25,
  // which becomes 1941.
  EXPECT_EQ(print::image_side(600), 1500u);
  EXPECT_EQ(print::image_side(776), 1940u);
  EXPECT_EQ(print::image_side(776.1f), 1941u);
  EXPECT_EQ(print::image_side(0), 3u);  // max(w, 1)
  // NaN ends up at the same 3 pixels as zero, so a broken width still yields a tiny image rather
  // than none.
  EXPECT_EQ(print::image_side(std::nanf("")), 3u);
  // 8192 / 2.5 + 1 = 3277.8, and 3277.8 × 2.5 = 8194.5, which is held at the 8192 cap; 1e30 hits
  // the same cap.
  EXPECT_EQ(print::image_side(8192 / 2.5f + 1), 8192u);
  EXPECT_EQ(print::image_side(1e30f), 8192u);
  // Rows are 4 bytes per pixel, padded up to a multiple of 256 bytes. For example, 65 pixels are
  // 260 bytes and pad to 512, and 1500 pixels are 6000 bytes and pad to 6144.
  for (const auto& [w, p] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {1, 256}, {64, 256}, {65, 512}, {1500, 6144}, {8192, 32768}})
    EXPECT_EQ(print::padded_row_bytes(w), p) << w;
}

// A decoded PNG: its header fields, the order of chunk kinds as they appear, and the pixels as
// rows of 4 bytes each.
struct Decoded {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0, interlace = 0;
  std::vector<std::string> chunks;
  std::vector<std::uint8_t> rgba;
  std::array<int, 4> at(std::uint32_t x, std::uint32_t y) const {
    // Pixel (x, y) starts at byte (y × width + x) × 4. On a 1500-wide image, (1, 0) starts at byte
    // 4.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Walks the chunks first, starting past the 8-byte signature, to record their order. Then libpng
// decodes the pixels from the same bytes in memory.
Decoded decode(const std::string& bytes) {
  Decoded d;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // A chunk is a big-endian 4-byte length, a 4-byte kind, the data and a 4-byte CRC, hence the
    // step of 12 + len.
    const std::size_t len = (std::size_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    std::string kind = bytes.substr(at + 4, 4);
    if (d.chunks.empty() || d.chunks.back() != kind) d.chunks.push_back(std::move(kind));  // IDAT runs as one
    at += 12 + len;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A read cursor over the string; the callback copies the n bytes libpng asks for and moves the
  // cursor past them.
  struct Source {
    const std::string* bytes;
    std::size_t at;
  } src{&bytes, 0};
  png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
  });
  png_read_info(png, info);
  png_get_IHDR(png, info, &d.width, &d.height, &d.bit_depth, &d.color_type, &d.interlace, nullptr, nullptr);
  d.rgba.resize(static_cast<std::size_t>(d.width) * d.height * 4);
  // No transforms are set, so each row is copied as stored; width × 4 bytes per row matches the
  // 8-bit RGBA that the tests assert afterwards.
  for (png_uint_32 r = 0; r < d.height; ++r) png_read_row(png, d.rgba.data() + r * d.width * 4, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

// Skips when no GPU HAL can be created. TMPDIR points at a scratch folder, so the sheet is written
// there as quorin-hoja.png. PATH holds only an empty bin folder, so no real viewer can be found.
class PrintToPng : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto hal = glimra_hal::Hal::new_inner(); !hal) GTEST_SKIP() << hal.error().display();
    tmp_.set(scratch_.path().string());
    fs::create_directories(bin_);
    // xdg-open exists on this PATH only after fake_viewer has written it; the first block of
    // ErrorTexts relies on its absence.
    path_.set(bin_.string());
    fill(m_);
  }
  static void fill(model::Model& m) {
    m.chart = engine::sample_chart();
    m.render = engine::compute(m.chart, {}, 1, false, 0, false).model;
  }
  // Prints as the Print message does, waits for the worker and reports as the next update does.
  static void print_and_report(model::Model& m) {
    // The promise is shared so that the lambda copied into the handle can fulfil it when the
    // worker posts its message.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    chart_ops::do_imprimir(m, glimra_ui::Handle<model::Msg>::mapped([done](model::Msg) { done->set_value(); }));
    // An ASSERT in a void helper returns only from the helper, so a timeout fails the test without
    // stopping the caller.
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    chart_ops::report_prints(m);
  }
  // A viewer that notes its arguments, one per line.
  void fake_viewer() const {
    const fs::path exe = bin_ / "xdg-open";
    // The script writes its arguments to a .part file and then renames it, so wait_for_viewer
    // never sees a half-written list.
    std::ofstream(exe) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << seen().string()
                       << ".part\"\n/bin/mv \"" << seen().string() << ".part\" \"" << seen().string() << "\"\n";
    // owner_all sets the execute bit the shell needs to run the script through PATH.
    fs::permissions(exe, fs::perms::owner_all);
  }
  fs::path seen() const { return scratch_.path() / "viewer-args"; }
  std::string wait_for_viewer() const {
    // Polls for up to 500 × 10 ms = 5 s. If the file never appears, slurp returns an empty string
    // and the comparison fails.
    for (int i = 0; i < 500 && !fs::exists(seen()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return slurp(seen());
  }

  base_testing::TempDir scratch_{"quorin-print-test"};
  // Declared after scratch_ because it is built from scratch_'s path; members initialise in
  // declaration order.
  fs::path bin_ = scratch_.path() / "bin";
  EnvVar tmp_{"TMPDIR"}, path_{"PATH"}, backend_{"GLIMRA_WGPU_BACKEND"};
  model::Model m_;
};

TEST_F(PrintToPng, WritesTheSheetAndOpensItInTheViewer) {
  fake_viewer();
  const fs::path target = scratch_.path() / "quorin-hoja.png";
  // A link planted at the name is replaced, not written through.
  const fs::path victim = scratch_.path() / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, target);

  model::Model m;
  fill(m);
  print_and_report(m);
  // The message dereferences m.error only when the expectation fails, that is, when an error is
  // present.
  EXPECT_FALSE(m.error) << *m.error;
  EXPECT_EQ(m.status, "Hoja rasterizada y abierta para imprimir (" + target.string() + ")");
  // The viewer got exactly one argument, the sheet's path.
  EXPECT_EQ(wait_for_viewer(), target.string() + "\n");
  EXPECT_EQ(slurp(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(target));

  // The collapsed chunk list shows that no ancillary chunks were written.
  const Decoded d = decode(slurp(target));
  EXPECT_EQ(d.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(d.bit_depth, 8);
  EXPECT_EQ(d.color_type, PNG_COLOR_TYPE_RGBA);
  EXPECT_EQ(d.interlace, PNG_INTERLACE_NONE);
  EXPECT_EQ(d.width, 1500u);
  // For example, a content height of 776 gives 1940 rows.
  EXPECT_EQ(d.height, print::image_side(chrome::impresion::print_content_h(m.render)));
  EXPECT_EQ(d.at(0, 0), (std::array<int, 4>{255, 255, 255, 255}));
  bool opaque = true;
  for (std::size_t i = 3; i < d.rgba.size(); i += 4) opaque = opaque && d.rgba[i] == 255;
  EXPECT_TRUE(opaque);
  // Counts non-white pixels in a box given in sheet units, scaled by 2.5 and sampled every second
  // pixel. For example, x from 36 to 564 covers pixels 90 to 1410.
  auto ink = [&](float x0, float y0, float x1, float y1) {
    std::size_t n = 0;
    for (auto y = static_cast<std::uint32_t>(y0 * 2.5f); y < y1 * 2.5f; y += 2)
      for (auto x = static_cast<std::uint32_t>(x0 * 2.5f); x < x1 * 2.5f; x += 2)
        n += d.at(x, y) != std::array<int, 4>{255, 255, 255, 255};
    return n;
  };
  EXPECT_GT(ink(36, 22, 564, 550), 1000u) << "wheel";
  EXPECT_GT(ink(12, 14, 168, 72), 100u) << "birth block";
}

TEST_F(PrintToPng, ErrorTexts) {
  {
    // No viewer on PATH: the sheet stays and the text says where.
    model::Model m;
    fill(m);
    // Called directly rather than through the worker, so the error comes back as the result.
    const auto r = print::imprimir_carta(m);
    const fs::path target = scratch_.path() / "quorin-hoja.png";
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "no se pudo abrir el visor: No such file or directory (la hoja quedó en " + target.string() + ")");
    // The sheet is written before the viewer is looked for, so it stays on disk after the failure.
    EXPECT_GT(fs::file_size(target), 1000u);
  }
  fake_viewer();
  // /proc cannot hold the file, and the missing folder does not exist; both fail at the write step
  // and quote the full path.
  for (const std::string& dir : std::vector<std::string>{"/proc", (scratch_.path() / "missing").string()}) {
    tmp_.set(dir);
    const auto r = print::imprimir_carta(m_);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("no se pudo escribir \"" + dir + "/quorin-hoja.png\": ")) << r.error();
  }
  tmp_.set(scratch_.path().string());
  // With the backend forced to vulkan, the test expects the worker's GPU setup to fail. The
  // failure is reported through m.error.
  backend_.set("vulkan");
  model::Model m;
  fill(m);
  print_and_report(m);
  ASSERT_TRUE(m.error);
  EXPECT_TRUE(m.error->starts_with("imprimir: gpu init: ")) << *m.error;
  // The fake viewer has been installed since the start of this block, so its missing output shows
  // the viewer was never started.
  EXPECT_FALSE(fs::exists(seen()));
}

}  // namespace print_png_test
