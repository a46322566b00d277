// The first window: 1200 × 860, "quorin · canvas (glimra)", hidden then shown, presenting a
// vector scene through the whole stack (SDL window, EGL on its X11 display, renderer, blit,
// swap) under a private X server. The picture is checked by read-back of the intermediate and
// then by capturing the window with xwd, which proves the pixels reached the X server. The
// capture is left as a PNG in the test's temporary folder to be looked at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "glimra_hal/surface.hpp"
#include "glimra_raster/gpu.hpp"
#include "glimra_raster/renderer.hpp"
#include "winlayer/winlayer.hpp"
#include "xvfb_testing/xvfb.hpp"

namespace {

using scene2d::Affine;
using scene2d::Color;
using scene2d::Fill;

constexpr std::uint32_t kW = 1200, kH = 860;

// A chart-like canvas: a dark ground, a ringed disc with twelve spokes, side panels and a dashed
// orbit, and a title strip at the top. Flat areas for the probes: the ground, the panels, the
// disc's centre, the strip.
scene2d::Scene canvas_scene() {
  scene2d::Scene s;
  const Affine id = Affine::identity();
  s.fill(Fill::NonZero, id, Color::rgba8(0x12, 0x16, 0x22), std::nullopt, scene2d::Rect{0, 0, kW, kH});
  s.fill(Fill::NonZero, id,
         scene2d::Gradient::radial({600, 430}, 0, {600, 430}, 330,
                                   {{0, Color::rgba8(0x2a, 0x3a, 0x6a)}, {1, Color::rgba8(0x0e, 0x12, 0x20)}}),
         std::nullopt, scene2d::Circle{{600, 430}, 330});
  s.stroke(scene2d::Stroke(4), id, Color::rgba8(0xd8, 0xb4, 0x6a), std::nullopt, scene2d::Circle{{600, 430}, 330});
  s.stroke(scene2d::Stroke(2), id, Color::rgba8(0xd8, 0xb4, 0x6a), std::nullopt, scene2d::Circle{{600, 430}, 250});
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    s.stroke(scene2d::Stroke(2), id, Color::rgba8(0x9a, 0xa8, 0xc8), std::nullopt,
             scene2d::Line{{600 + 250 * std::cos(a), 430 + 250 * std::sin(a)},
                           {600 + 330 * std::cos(a), 430 + 330 * std::sin(a)}});
  }
  s.stroke(scene2d::Stroke(2).with_dashes(0, {12, 8}), id, Color::rgba8(0x6a, 0xc8, 0xb4), std::nullopt,
           scene2d::Circle{{600, 430}, 160});
  s.fill(Fill::NonZero, id, Color::rgba8(0xe8, 0x5a, 0x4f), std::nullopt, scene2d::Circle{{600, 430}, 40});
  // A title strip at the top only: a picture upside down fails the probes.
  s.fill(Fill::NonZero, id, Color::rgba8(0xd8, 0xb4, 0x6a), std::nullopt,
         scene2d::RoundedRect(scene2d::Rect{300, 12, 900, 36}, 6));
  // Side panels.
  for (int i = 0; i < 4; ++i) {
    const double y = 60 + i * 190;
    s.fill(Fill::NonZero, id, Color::rgba8(0x1e, 0x24, 0x36), std::nullopt,
           scene2d::RoundedRect(scene2d::Rect{30, y, 230, y + 160}, 12));
    s.fill(Fill::NonZero, id, Color::rgba8(0x3c, 0x78, 0xdc), std::nullopt,
           scene2d::RoundedRect(scene2d::Rect{970, y, 1170, y + 160}, 12));
  }
  return s;
}

struct Probe {
  const char* what;
  std::uint32_t x, y;
  std::array<int, 3> rgb;
};
const Probe kProbes[] = {
    {"ground", 100, 20, {0x12, 0x16, 0x22}},        {"left panel", 130, 140, {0x1e, 0x24, 0x36}},
    {"right panel", 1070, 700, {0x3c, 0x78, 0xdc}}, {"centre", 600, 430, {0xe8, 0x5a, 0x4f}},
    {"title strip", 600, 24, {0xd8, 0xb4, 0x6a}},   {"below the disc", 600, 845, {0x12, 0x16, 0x22}},
};

// Runs a program with its arguments (no shell) and waits for it.
int run(std::vector<std::string> argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The window's pixels as RGB rows: xwd into `xwd`, then converted into `raw` and read; empty when
// a tool failed.
std::vector<std::uint8_t> capture_rgb(const std::string& id, const std::string& xwd, const std::string& raw) {
  if (run({"xwd", "-silent", "-id", id, "-out", xwd}) != 0) return {};
  if (run({"convert", "xwd:" + xwd, "-depth", "8", "rgb:" + raw}) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The RGB pixel at (x, y) within 2 of `rgb` in every channel.
bool near(const std::vector<std::uint8_t>& px, std::uint32_t x, std::uint32_t y, std::array<int, 3> rgb) {
  const std::size_t i = (std::size_t{y} * kW + x) * 3;
  for (int c = 0; c < 3; ++c)
    if (std::abs(px[i + static_cast<std::size_t>(c)] - rgb[static_cast<std::size_t>(c)]) > 2) return false;
  return true;
}

struct Handler : winlayer::Handler {
  std::function<void(winlayer::EventLoop&)> on_redraw;
  std::function<winlayer::ControlFlow(winlayer::EventLoop&)> next;
  void resumed(winlayer::EventLoop&) override {}
  void window_event(winlayer::EventLoop& l, winlayer::WindowId, const winlayer::WindowEvent& e) override {
    if (std::holds_alternative<winlayer::RedrawRequested>(e)) on_redraw(l);
  }
  winlayer::ControlFlow about_to_wait(winlayer::EventLoop& l) override { return next(l); }
};

// A window under the private X server with the whole GPU stack drawing into it.
class FirstWindow : public ::testing::Test {
 protected:
  // The server, a hidden window titled `title`, the GPU stack, its surface and a renderer.
  void open(const std::string& title) {
    if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
    auto server = xvfb_testing::shared_server();
    ASSERT_TRUE(server.has_value()) << server.error();
    auto l = winlayer::create_sdl_event_loop();
    ASSERT_TRUE(l.has_value()) << l.error();
    loop = std::move(*l);
    auto w = loop->create_window({title, kW, kH, false});
    ASSERT_TRUE(w.has_value()) << w.error();
    window = *w;
    auto h = glimra_hal::Hal::new_inner(loop->display());
    ASSERT_TRUE(h.has_value()) << h.error().display();
    hal.emplace(std::move(*h));
    auto s = glimra_hal::WindowSurface::create(*hal, window);
    ASSERT_TRUE(s.has_value()) << s.error().display();
    surface.emplace(std::move(*s));
    auto r = glimra_raster::Renderer::create(*hal);
    ASSERT_TRUE(r.has_value());
    renderer.emplace(std::move(*r));
  }

  // Shows the window and runs the loop with `on_redraw`, asking for a frame every 10 ms until
  // `done()` or the deadline.
  void run_frames(std::function<void(winlayer::EventLoop&)> on_redraw, const std::function<bool()>& done,
                  std::chrono::seconds limit) {
    window->set_visible(true);
    window->request_redraw();
    Handler h;
    h.on_redraw = std::move(on_redraw);
    const auto deadline = winlayer::Clock::now() + limit;
    h.next = [&](winlayer::EventLoop& l) {
      if (done() || winlayer::Clock::now() > deadline) l.exit();
      window->request_redraw();
      return winlayer::ControlFlow::wait_until(winlayer::Clock::now() + std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(loop->run(h).has_value());
  }

  // The window as the server shows it (RGB rows; `capture` is called with the window's id). The
  // last swap may still be on its way to the server: a few captures, a little apart, until
  // `shows` holds. A failed capture ends the tries with what it gave.
  std::vector<std::uint8_t> shown(const std::function<std::vector<std::uint8_t>(const std::string&)>& capture,
                                  const std::function<bool(const std::vector<std::uint8_t>&)>& shows) {
    const auto id = fmt::format("0x{:x}", window->native().native_window);
    std::vector<std::uint8_t> px;
    for (int attempt = 0; attempt < 10; ++attempt) {
      px = capture(id);
      if (px.size() != std::size_t{kW} * kH * 3 || shows(px)) break;
      usleep(200000);
    }
    return px;
  }

  std::unique_ptr<winlayer::EventLoop> loop;
  std::shared_ptr<winlayer::Window> window;
  std::optional<glimra_hal::Hal> hal;
  std::optional<glimra_hal::WindowSurface> surface;
  std::optional<glimra_raster::Renderer> renderer;
};

TEST_F(FirstWindow, ShowsTheCanvasSceneOnTheXServer) {
  ASSERT_NO_FATAL_FAILURE(open("quorin · canvas (glimra)"));
  if (IsSkipped()) return;
  EXPECT_FALSE(window->is_visible());

  const auto scene = canvas_scene();
  int presented = 0;
  std::vector<std::uint8_t> read_back;
  const auto on_redraw = [&](winlayer::EventLoop&) {
    auto frame = surface->acquire();
    ASSERT_TRUE(frame.has_value()) << frame.error().display();
    ASSERT_TRUE(renderer->render(*hal, scene, *frame, {0, 0, 0, 1}).has_value());
    if (read_back.empty()) read_back = hal->queue->read_texture_rgba8(frame->intermediate_view.texture());
    surface->present(std::move(*frame), *hal);
    hal->queue->wait_idle();
    ++presented;
  };
  // A few frames, so the server has the picture whatever exposures came first.
  ASSERT_NO_FATAL_FAILURE(run_frames(on_redraw, [&] { return presented >= 3; }, std::chrono::seconds(10)));
  ASSERT_GE(presented, 3);
  EXPECT_EQ(window->title(), "quorin · canvas (glimra)");
  EXPECT_EQ(window->inner_size(), (gpu::Size2u{kW, kH}));

  // The intermediate holds the scene.
  ASSERT_EQ(read_back.size(), std::size_t{kW} * kH * 4);
  for (const auto& p : kProbes) {
    const std::size_t i = (std::size_t{p.y} * kW + p.x) * 4;
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(read_back[i + static_cast<std::size_t>(c)], p.rgb[static_cast<std::size_t>(c)], 1) << p.what;
  }

  // What the X server shows.
  const std::string dir = ::testing::TempDir();
  // Named per process: other checkouts may run this test at the same time.
  const std::string stem = fmt::format("{}quorin-first-window-{}", dir, getpid());
  const std::string xwd = stem + ".xwd", png = stem + ".png", raw = stem + ".rgb";
  const auto capture = [&](const std::string& id) -> std::vector<std::uint8_t> {
    auto px = capture_rgb(id, xwd, raw);
    if (px.empty() || run({"convert", "xwd:" + xwd, "png:" + png}) != 0) return {};
    return px;
  };
  const auto shows_probes = [&](const std::vector<std::uint8_t>& px) {
    return std::all_of(std::begin(kProbes), std::end(kProbes),
                       [&](const Probe& p) { return near(px, p.x, p.y, p.rgb); });
  };
  const auto shown_px = shown(capture, shows_probes);
  ASSERT_EQ(shown_px.size(), std::size_t{kW} * kH * 3) << "xwd (x11-apps) or convert (imagemagick) failed";
  for (const auto& p : kProbes) {
    const std::size_t i = (std::size_t{p.y} * kW + p.x) * 3;
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(shown_px[i + static_cast<std::size_t>(c)], p.rgb[static_cast<std::size_t>(c)], 2) << p.what;
  }
  std::remove(xwd.c_str());
  std::remove(raw.c_str());
  // One picture to look at, replaced whole (rename is atomic) by the latest run.
  const std::string shown_png = dir + "quorin-first-window.png";
  std::rename(png.c_str(), shown_png.c_str());
  std::printf("first window capture: %s\n", shown_png.c_str());
}

// Frames whose GPU work draws into the intermediate (a shape batch, as a view's GPU painter does)
// leave a texture's framebuffer bound when the frame is copied to the window. Every frame must
// still reach the X server: the window shows the last frame's ground and its batch square, not
// a picture left from before.
TEST_F(FirstWindow, FramesWithGpuBatchWorkKeepReachingTheXServer) {
  ASSERT_NO_FATAL_FAILURE(open("quorin · batch frames"));
  if (IsSkipped()) return;

  // Each frame its own ground, so a stale picture is told from the last one.
  const std::array<std::array<int, 3>, 4> grounds{
      {{0x20, 0x30, 0x60}, {0x60, 0x20, 0x30}, {0x30, 0x60, 0x20}, {0x50, 0x50, 0x10}}};
  constexpr std::array<int, 3> kSquare{0xff, 0xff, 0xff};
  int presented = 0;
  const auto on_redraw = [&](winlayer::EventLoop&) {
    if (presented >= static_cast<int>(grounds.size())) return;
    const auto& g = grounds[static_cast<std::size_t>(presented)];
    scene2d::Scene scene;
    scene.fill(Fill::NonZero, Affine::identity(),
               Color::rgba8(std::uint8_t(g[0]), std::uint8_t(g[1]), std::uint8_t(g[2])), std::nullopt,
               scene2d::Rect{0, 0, kW, kH});
    auto frame = surface->acquire();
    ASSERT_TRUE(frame.has_value()) << frame.error().display();
    ASSERT_TRUE(renderer->render(*hal, scene, *frame, {0, 0, 0, 1}).has_value());
    auto encoder = hal->device->create_command_encoder("batch-frames");
    glimra_raster::gpu::GpuBatch batch(glimra_raster::gpu::GpuPipelines::shared(*hal->device));
    batch.add_rect(580, 410, 40, 40, {1, 1, 1, 1});
    std::move(batch).flush(*hal->device, *hal->queue, encoder, frame->intermediate_view, float(kW), float(kH),
                           glimra_raster::gpu::TargetLoad::keep());
    hal->queue->submit(encoder.finish());
    surface->present(std::move(*frame), *hal);
    hal->queue->wait_idle();
    ++presented;
  };
  ASSERT_NO_FATAL_FAILURE(
      run_frames(on_redraw, [&] { return presented >= static_cast<int>(grounds.size()); }, std::chrono::seconds(20)));
  ASSERT_EQ(presented, static_cast<int>(grounds.size()));

  const std::string stem = fmt::format("{}quorin-batch-frames-{}", ::testing::TempDir(), getpid());
  const std::string xwd = stem + ".xwd", raw = stem + ".rgb";
  const auto shown_px = shown([&](const std::string& id) { return capture_rgb(id, xwd, raw); },
                              [&](const std::vector<std::uint8_t>& px) {
                                return near(px, 100, 100, grounds.back()) && near(px, 600, 430, kSquare);
                              });
  ASSERT_EQ(shown_px.size(), std::size_t{kW} * kH * 3) << "xwd (x11-apps) or convert (imagemagick) failed";
  std::remove(xwd.c_str());
  std::remove(raw.c_str());
  const std::size_t ground = (std::size_t{100} * kW + 100) * 3;
  EXPECT_TRUE(near(shown_px, 100, 100, grounds.back()))
      << "ground shown: " << int(shown_px[ground]) << "," << int(shown_px[ground + 1]) << ","
      << int(shown_px[ground + 2]);
  EXPECT_TRUE(near(shown_px, 600, 430, kSquare)) << "the batch square is missing";
}

}  // namespace
