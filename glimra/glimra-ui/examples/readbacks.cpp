// Read-backs to look at (a test tool, not part of the program): frames of the real runtime on a
// headless window, written as PNG files into the folder given as the only argument — a blurred
// backdrop, a colour filter, a shadowed popup over a GPU painter, an exit ghost half-way and a
// ripple half-way.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "glimra_ui/runtime.hpp"
#include "gpu/testing.hpp"
#include "scene2d/raster.hpp"
#include "winlayer/fake.hpp"

namespace {

using glimra_layout::Dimension;
using glimra_ui::View;
using namespace std::chrono_literals;

// The application sends no messages, so its message type carries nothing and update ignores it.
struct Msg {};
// The view that Readbacks::view returns; main sets it before each Rig draws. An empty
// std::function throws when called, so it must be set before the first frame.
std::function<View<Msg>()> scene;

// Every hook returns nothing or the model unchanged, and the view is whatever scene builds, so one
// application type serves each read-back.
struct Readbacks {
  static constexpr std::string_view title = "miradas";
  struct Model {};
  using Msg = ::Msg;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) { return scene(); }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

// Builds a box taken out of the flow and placed at (x, y) with size w × h in lengths.
View<Msg> placed(float x, float y, float w, float h) {
  View<Msg> v;
  v.style().size = {Dimension::length(w), Dimension::length(h)};
  v.style().position = glimra_layout::Position::Absolute;
  v.style().inset.left = Dimension::length(x);
  v.style().inset.top = Dimension::length(y);
  return v;
}

// Vertical stripes under everything, so that blurs, filters and layers show their edges.
View<Msg> stripes() {
  // Thirty stripes, 20 wide every 40, cover x 0 to 1180 at full height over a pale ground; even
  // stripes are orange-red and odd ones blue.
  View<Msg> root = View<Msg>{}.background({0.95f, 0.95f, 0.9f, 1});
  for (int i = 0; i < 30; ++i)
    root.child(placed(float(i) * 40, 0, 20, 860)
                   .background(i % 2 ? scene2d::Color{0.1f, 0.3f, 0.8f, 1} : scene2d::Color{0.9f, 0.3f, 0.1f, 1}));
  return root;
}

// Members are built in declaration order: the channel from the loop, the app from the channel's
// HandleCore, then the runtime from app and both channel ends. Reordering them would hand a member
// one that is not yet built.
struct Rig {
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<Readbacks> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  // Resumes the runtime on the fake loop before any frame; frame and save then address window 1.
  Rig() { rt.resumed(loop); }
  // Each call invalidates the state's render, then delivers a RedrawRequested to window 1, so a
  // frame is drawn even when nothing in the view changed.
  void frame() {
    rt.state()->invalidar_render();
    rt.window_event(loop, 1, winlayer::RedrawRequested{});
  }
  // Packs channels 0, 1 and 2 of the last presented frame as 0xAARRGGBB with opaque alpha; a pixel
  // (0x12, 0x34, 0x56) becomes 0xFF123456. Returns false when nothing was presented or the PNG
  // cannot be written.
  bool save(const std::string& path) {
    const auto& f = loop.window(1)->script()->last_presented;
    if (!f) return false;
    scene2d::RasterTarget t;
    t.resize(f->width, f->height);
    for (std::uint32_t y = 0; y < f->height; ++y)
      for (std::uint32_t x = 0; x < f->width; ++x)
        t.pixels[std::size_t{y} * f->width + x] =
            0xFF000000u | std::uint32_t{f->at(x, y, 0)} << 16 | std::uint32_t{f->at(x, y, 1)} << 8 | f->at(x, y, 2);
    return scene2d::write_png(t, path).has_value();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 unless exactly one folder is given.
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s carpeta\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // Each save is evaluated before `&& ok`, so every picture is still attempted after an earlier
  // one fails, and the exit code reports any failure.
  bool ok = true;
  {
    // Each read-back gets its own Rig, so animations, ripples and GPU state from one scene do not
    // reach the next.
    Rig rig;
    scene = [] { return stripes().child(placed(100, 100, 400, 240).backdrop_blur(8).radius(12)); };
    rig.frame();
    ok = rig.save(dir + "/blur.png") && ok;
  }
  {
    Rig rig;
    // Shared so that every rebuild of the scene reaches the same compositor, which is created on
    // the first paint once a device is at hand.
    auto filter = std::make_shared<std::optional<glimra_hal::ColorFilterCompositor>>();
    scene = [filter] {
      // A grey-scale matrix over the middle of the stripes, recorded by a GPU painter.
      return stripes().child(
          placed(200, 150, 500, 300).gpu_paint_with([filter](const glimra_compositor::GpuPaintArgs& a) {
            if (!*filter) filter->emplace(a.device);
            // Four rows of five: each colour row takes the same weighted sum of red, green and
            // blue, and the last row keeps alpha at 1 × alpha.
            const std::array<float, 20> grey{0.3f, 0.59f, 0.11f, 0, 0, 0.3f, 0.59f, 0.11f, 0, 0,
                                             0.3f, 0.59f, 0.11f, 0, 0, 0,    0,     0,     1, 0};
            (*filter)->apply(a.device, a.queue, a.encoder, a.target, a.width, a.height,
                             {a.rect.x, a.rect.y, a.rect.width, a.rect.height}, grey);
          }));
    };
    rig.frame();
    ok = rig.save(dir + "/filtro.png") && ok;
  }
  {
    Rig rig;
    auto filter = std::make_shared<std::optional<glimra_hal::ColorFilterCompositor>>();
    scene = [filter] {
      // A GPU painter fills its box green; a shadowed popup lies over it and its edge.
      View<Msg> gpu_box = placed(100, 100, 400, 300).gpu_paint_with([filter](const glimra_compositor::GpuPaintArgs& a) {
        if (!*filter) filter->emplace(a.device);
        // All coefficients are zero except indexes 9 and 19, so the output does not depend on the
        // input.
        std::array<float, 20> green{};
        green[9] = 0.7f;
        green[19] = 1;
        (*filter)->apply(a.device, a.queue, a.encoder, a.target, a.width, a.height,
                         {a.rect.x, a.rect.y, a.rect.width, a.rect.height}, green);
      });
      View<Msg> popup = placed(380, 250, 260, 160).background({1, 1, 1, 1}).radius(10);
      popup.rare().shadow = glimra_compositor::Shadow{{0, 0, 0, 0.5f}, 8, 0, 6, 0};
      // Marks the popup for the layer drawn over the GPU painter, so it and its shadow cover the
      // painter's edge.
      popup.over_layer() = true;
      popup.child(placed(20, 20, 220, 30).background({0.2f, 0.2f, 0.25f, 1}).radius(4));
      return stripes().child(std::move(gpu_box)).child(std::move(popup));
    };
    rig.frame();
    ok = rig.save(dir + "/popup.png") && ok;
  }
  {
    Rig rig;
    glimra_compositor::AnimSpec spec;
    // An exit animation of 400 ms under key 9 that scales the leaving node to half.
    spec.key = 9;
    spec.exit = true;
    spec.duration_ms = 400;
    spec.exit_transform = scene2d::Affine::scale(0.5);
    // Captured by reference: clearing it below drops the green box from the next view.
    bool present = true;
    scene = [&] {
      View<Msg> root = stripes();
      if (present) root.child(placed(300, 200, 300, 200).background({0.1f, 0.7f, 0.3f, 1}).radius(16).anim(spec));
      return root;
    };
    // Two frames 16 ms apart show the node before it is removed, so there is something to animate
    // out.
    rig.frame();
    rig.loop.advance(16ms);
    rig.frame();
    present = false;
    rig.frame();  // the ghost starts
    // 200 ms of the 400 ms exit, so the capture shows the ghost half-way.
    rig.loop.advance(200ms);
    rig.frame();
    ok = rig.save(dir + "/fantasma.png") && ok;
  }
  {
    Rig rig;
    scene = [] {
      return stripes().child(placed(300, 200, 300, 200)
                                 .background({1, 1, 1, 1})
                                 .radius(24)
                                 .ripple(glimra_compositor::RippleSpec{{0.1f, 0.2f, 0.9f, 0.8f}, 4, 600}));
    };
    rig.frame();
    // Triggers with the same id 4, colour and 600 ms as the node's RippleSpec; the 300 ms advance
    // below is half of it.
    rig.rt.state()->ripples.trigger(4, 80, 60, {0.1f, 0.2f, 0.9f, 0.8f}, 600ms, rig.loop.now());
    rig.loop.advance(300ms);
    rig.frame();
    ok = rig.save(dir + "/onda.png") && ok;
  }
  // Drops the last scene and what its lambda captured before main returns.
  scene = nullptr;
  return ok ? 0 : 1;
}
