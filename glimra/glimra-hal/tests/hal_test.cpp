// The GPU stack on EGL surfaceless, with headless windows of the fake window layer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>

#include "glimra_hal/aviso.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "winlayer/fake.hpp"

namespace {

using namespace glimra_hal;
using gpu::TextureFormat;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Sets (or unsets) an environment variable for one scope.
class Env {
 public:
  // The name pointer is stored, not copied, so it must outlive the guard; every caller passes a
  // string literal. A value of nullopt unsets the variable for the scope instead of setting it.
  Env(const char* name, std::optional<const char*> value) : name_(name) {
    // The old value is copied into a std::string before setenv runs, because the pointer from
    // getenv may not stay valid once the environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, *value, 1) : unsetenv(name);
  }
  // Restores what the constructor found: the saved text, or unset if the variable was absent.
  // Guards on one name in one scope are destroyed in reverse order, so each restores the value its
  // predecessor set and the last restores the original.
  ~Env() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs `f` and returns what it wrote on standard error.
template <class F>
std::string stderr_of(F&& f) {
  // The capture covers only the call to f, so each case's expected text is compared against that
  // call's output alone.
  CaptureStderr();
  f();
  return GetCapturedStderr();
}

TEST(HalError, TextsAndDebugForms) {
  struct Case {
    HalError e;
    const char* display;
    const char* debug;
  };
  // Each case pairs the error with the text its display() gives and with the debug() form, which
  // names the kind and quotes any message.
  const Case cases[] = {
      {HalError::no_adapter(), "no GPU adapter available", "NoAdapter"},
      {HalError::request_device("x"), "request_device failed: x", "RequestDevice(\"x\")"},
      {HalError::create_surface("y"), "create_surface failed: y", "CreateSurface(\"y\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.display(), c.display);
    EXPECT_EQ(c.e.debug(), c.debug);
  }
}

TEST(SurfaceError, TextsAndDebugForms) {
  using K = SurfaceError::Kind;
  struct Case {
    SurfaceError e;
    const char* display;
    const char* debug;
  };
  // Every SurfaceError kind has a fixed text, and other() carries a free message in both forms.
  const Case cases[] = {
      {K::Lost, "surface lost", "Lost"},
      {K::Outdated, "surface outdated", "Outdated"},
      {K::OutOfMemory, "surface out of memory", "OutOfMemory"},
      {K::Timeout, "surface timeout", "Timeout"},
      {K::Occluded, "ventana tapada (no es falla: saltear el cuadro)", "Occluded"},
      {K::DeviceLost, "device lost (full GPU-stack rebuild required)", "DeviceLost"},
      {SurfaceError::other("Validation"), "surface error: Validation", "Other(\"Validation\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.display(), c.display);
    EXPECT_EQ(c.e.debug(), c.debug);
  }
}

TEST(Switches, BackendWords) {
  struct Case {
    std::optional<const char*> value;
    std::optional<gpu::Backends> want;
    const char* written;
  };
  // Expected behaviour: the word is trimmed and matched case-insensitively, with aliases such as
  // vk and egl. Unset gives nullopt silently. An unknown word, an empty value or blanks give
  // nullopt with one warning, and the warning shows the trimmed word, so three spaces appear as an
  // empty pair of guillemets. Text that is not UTF-8 gives nullopt with no warning.
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {" VuLkAn ", gpu::Backends::vulkan(), ""},
      {"vk", gpu::Backends::vulkan(), ""},
      {"\tOpenGL", gpu::Backends::gl(), ""},
      {"egl", gpu::Backends::gl(), ""},
      {"all", gpu::Backends::all(), ""},
      {"primary", gpu::Backends::primary(), ""},
      {"dx12", std::nullopt, "glimra-hal: GLIMRA_WGPU_BACKEND=«dx12» no reconocido; uso el default (PRIMARY)\n"},
      {"", std::nullopt, "glimra-hal: GLIMRA_WGPU_BACKEND=«» no reconocido; uso el default (PRIMARY)\n"},
      {"   ", std::nullopt, "glimra-hal: GLIMRA_WGPU_BACKEND=«» no reconocido; uso el default (PRIMARY)\n"},
      {"\xff", std::nullopt, ""},  // not UTF-8: the default, silently
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so the variable goes back to its outer value at the end of every
    // case.
    Env env("GLIMRA_WGPU_BACKEND", c.value);
    std::optional<gpu::Backends> got;
    // Streaming the raw value, or "(unset)", labels a failing case in the test output.
    EXPECT_EQ(stderr_of([&] { got = backend_override(); }), c.written) << c.value.value_or("(unset)");
    EXPECT_EQ(got, c.want) << c.value.value_or("(unset)");
  }
}

TEST(Switches, PowerWords) {
  struct Case {
    std::optional<const char*> value;
    gpu::PowerPreference want;
    const char* written;
  };
  using P = gpu::PowerPreference;
  // Unset and empty both give HighPerformance silently. An unknown word also gives
  // HighPerformance, but with a warning that quotes it lowercased: Turbo becomes turbo.
  const Case cases[] = {
      {std::nullopt, P::HighPerformance, ""},
      {"", P::HighPerformance, ""},
      {" Ahorro ", P::LowPower, ""},
      {"integrada", P::LowPower, ""},
      {"discreta", P::HighPerformance, ""},
      {"Turbo", P::HighPerformance, "glimra-hal: GLIMRA_WGPU_POWER=«turbo» no reconocido; uso HighPerformance\n"},
  };
  for (const auto& c : cases) {
    Env env("GLIMRA_WGPU_POWER", c.value);
    P got{};
    EXPECT_EQ(stderr_of([&] { got = power_preference_override(); }), c.written);
    EXPECT_EQ(got, c.want) << c.value.value_or("(unset)");
  }
}

TEST(Switches, MemoryHint) {
  using M = gpu::MemoryHints;
  struct Case {
    std::optional<const char*> value;
    gpu::DeviceType type;
    M want;
    bool asks_adapter;
    const char* written;
  };
  // resolver_memory_hint asks the adapter through the callback only when the variable does not
  // decide. When asked, a Cpu device gives MemoryUsage and the discrete and integrated GPUs shown
  // give Performance. RAM and velocidad decide without asking. An unknown word warns and then
  // asks, like unset.
  const Case cases[] = {
      {std::nullopt, gpu::DeviceType::Cpu, M::MemoryUsage, true, ""},
      {std::nullopt, gpu::DeviceType::DiscreteGpu, M::Performance, true, ""},
      {"", gpu::DeviceType::IntegratedGpu, M::Performance, true, ""},
      {"RAM", gpu::DeviceType::DiscreteGpu, M::MemoryUsage, false, ""},
      {"velocidad", gpu::DeviceType::Cpu, M::Performance, false, ""},
      {"mucho", gpu::DeviceType::Cpu, M::MemoryUsage, true,
       "glimra-hal: GLIMRA_WGPU_MEM=«mucho» no reconocido; autodetecto\n"},
  };
  for (const auto& c : cases) {
    Env env("GLIMRA_WGPU_MEM", c.value);
    bool asked = false;
    M got{};
    EXPECT_EQ(stderr_of([&] {
                // The callback records that it ran and builds an AdapterInfo with only the device
                // type set. The asks_adapter column checks whether the adapter was actually
                // consulted.
                got = resolver_memory_hint([&] {
                  asked = true;
                  gpu::AdapterInfo i;
                  i.device_type = c.type;
                  return i;
                });
              }),
              c.written);
    EXPECT_EQ(got, c.want) << c.value.value_or("(unset)");
    EXPECT_EQ(asked, c.asks_adapter) << c.value.value_or("(unset)");
  }
}

TEST(Limits, TextureDimensionsAreTheAdaptersThe2dOneAPowerOfTwo) {
  // The 2D limit is rounded down to a power of two: 12000 becomes 8192, 16384 stays, and 0 and 1
  // are kept as they are.
  for (auto [have, want] : {std::pair{16384u, 16384u}, {12000u, 8192u}, {0u, 0u}, {1u, 1u}}) {
    gpu::Limits adapter;
    adapter.max_texture_dimension_1d = 9999;
    adapter.max_texture_dimension_2d = have;
    adapter.max_texture_dimension_3d = 777;
    // The adapter offers 32 bind groups, yet the result must still be 4. This shows that fields
    // other than the texture dimensions come from fixed values, not from the adapter.
    adapter.max_bind_groups = 32;  // never asked beyond the defaults
    // The 1D and 3D dimensions pass through unchanged. The other checked fields are constants,
    // whatever the adapter reports.
    const auto l = limites_para(adapter);
    EXPECT_EQ(l.max_texture_dimension_2d, want) << have;
    EXPECT_EQ(l.max_texture_dimension_1d, 9999u);
    EXPECT_EQ(l.max_texture_dimension_3d, 777u);
    EXPECT_EQ(l.max_bind_groups, 4u);
    EXPECT_EQ(l.max_storage_buffer_binding_size, 134217728u);
    EXPECT_EQ(l.max_compute_workgroup_size_z, 64u);
    EXPECT_EQ(l.max_non_sampler_bindings, 1000000u);
    EXPECT_EQ(l.max_multiview_view_count, 0u);
  }
}

TEST(Stack, WithoutOverrideTheRetryLandsOnGlSilently) {
  Env b("GLIMRA_WGPU_BACKEND", std::nullopt), m("GLIMRA_WGPU_MEM", std::nullopt);
  // std::expected needs an initial value before the lambda can assign to it, so it starts as an
  // error that the call then overwrites.
  std::expected<Hal, HalError> hal = std::unexpected(HalError::no_adapter());
  // With neither variable set, building must write nothing to standard error, even though the
  // retry ends on GL.
  EXPECT_EQ(stderr_of([&] { hal = Hal::new_inner(); }), "");
  ASSERT_TRUE(hal.has_value()) << hal.error().display();
  EXPECT_EQ(hal->adapter->get_info().backend, gpu::Backend::Gl);
  EXPECT_EQ(hal->device->label(), "glimra-hal-device");
  EXPECT_EQ(hal->device->memory_hints(), gpu::MemoryHints::MemoryUsage) << "llvmpipe is a CPU adapter";
  // The device is requested with exactly the limits limites_para derives from its own adapter.
  EXPECT_EQ(hal->device->limits(), limites_para(*hal->adapter));
}

// An explicit Vulkan request fails with no_adapter here. No fallback to GL is tried, unlike the
// unset case.
TEST(Stack, VulkanOverrideGivesNoAdapterWithoutRetry) {
  Env b("GLIMRA_WGPU_BACKEND", " VuLkAn ");
  auto hal = Hal::new_inner();
  ASSERT_FALSE(hal.has_value());
  EXPECT_EQ(hal.error(), HalError::no_adapter());
  EXPECT_EQ(hal.error().display(), "no GPU adapter available");
}

TEST(Stack, GlOverrideAndUnrecognisedWordBothBuild) {
  // dx12 is not a recognised word, so it falls back to the default path and still builds. Its
  // warning is captured only to keep it out of the test output.
  for (const char* v : {"gl", "dx12"}) {
    Env b("GLIMRA_WGPU_BACKEND", v);
    std::expected<Hal, HalError> hal = std::unexpected(HalError::no_adapter());
    stderr_of([&] { hal = Hal::new_inner(); });
    EXPECT_TRUE(hal.has_value()) << v;
  }
}

// A stack and a headless window of the fake layer.
struct Rig {
  // Declared first, so the loop is built before the window and destroyed after everything that
  // refers to it.
  winlayer::FakeEventLoop loop;
  std::shared_ptr<winlayer::Window> window;
  std::shared_ptr<gpu::testing::HeadlessScript> script;
  // Default-constructed first, then replaced in the constructor body once the window exists.
  Hal hal;

  explicit Rig(std::uint32_t w = 64, std::uint32_t h = 48) {
    // The result of create_window is dereferenced unchecked, so a Rig presumes window creation
    // succeeds.
    window = *loop.create_window({"t", w, h});
    // The script is shared with the fake window. Tests write formats, alpha modes, acquisition
    // answers and failure counts into it, and read configurations, presents and discards back.
    script = loop.window(window->id())->script();
    // Stack creation is also dereferenced unchecked. Tests that change the backend variable build
    // their Rig before setting it.
    hal = *Hal::new_inner();
  }
};

void fill(const Hal& hal, const gpu::TextureView& view, std::uint32_t w, std::uint32_t h,
          std::array<std::uint8_t, 4> c) {
  // Four bytes per pixel, RGBA order. Widening to size_t before multiplying keeps w × h × 4 from
  // wrapping in 32 bits.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  // Repeats the colour at every 4-byte step, so every pixel of the buffer holds c.
  for (std::size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + static_cast<long>(i));
  // The copy extent is w × h × 1 at the texture's origin, so w and h must match the view's texture
  // size.
  hal.queue->write_texture({view.texture()}, std::as_bytes(std::span(px)), {}, {w, h, 1});
}

// All tests share one process, and some set the global loss flag or colour and present-mode
// variables. Resetting them in SetUp gives each surface test the defaults.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    DEVICE_PERDIDO_GLOBAL = false;
    unsetenv("GLIMRA_COLOR");
    unsetenv("GLIMRA_PRESENT_MODE");
  }
};

TEST_F(Surfaces, PresentCopiesTheIntermediateOntoTheSwapchain) {
  Rig r(8, 4);
  auto ws = WindowSurface::create(r.hal, r.window);
  ASSERT_TRUE(ws.has_value()) << ws.error().display();
  // The configuration expected without overrides: Bgra8Unorm, Fifo, Opaque alpha and a frame
  // latency of 2.
  EXPECT_EQ(ws->configuration().format, TextureFormat::Bgra8Unorm);
  EXPECT_EQ(ws->configuration().present_mode, gpu::PresentMode::Fifo);
  EXPECT_EQ(ws->configuration().alpha_mode, gpu::CompositeAlphaMode::Opaque);
  EXPECT_EQ(ws->configuration().desired_maximum_frame_latency, 2u);
  auto f = ws->acquire();
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->width, 8u);
  // Drawing goes into an Rgba8Unorm intermediate texture, separate from the Bgra8Unorm swapchain
  // format.
  EXPECT_EQ(f->intermediate_view.texture().format(), TextureFormat::Rgba8Unorm);
  EXPECT_FALSE(f->overlay_view) << "the overlay's texture waits for its first use";
  // Calling overlay_view creates the overlay at the surface size. The frame acquired before that
  // call carried none.
  EXPECT_EQ(ws->overlay_view().texture().width(), 8u);
  EXPECT_EQ(ws->overlay_view().texture().format(), TextureFormat::Rgba8Unorm);
  fill(r.hal, f->intermediate_view, 8, 4, {10, 200, 30, 255});
  // Presenting copies the filled intermediate into the swapchain. The script keeps the presented
  // image, whose corner pixels are checked by channel.
  ws->present(std::move(*f), r.hal);
  ASSERT_TRUE(r.script->last_presented.has_value());
  EXPECT_EQ(r.script->last_presented->at(7, 3, 1), 200);
  EXPECT_EQ(r.script->last_presented->at(0, 0, 0), 10);
}

TEST_F(Surfaces, ColourLevelDegradedReportAndSilentDefault) {
  {
    Rig r;
    // The script offers only 8-bit formats, so a float16 request cannot be met. The surface
    // degrades to the first offered format and reports both the sought and the offered lists.
    r.script->formats = {TextureFormat::Bgra8Unorm, TextureFormat::Bgra8UnormSrgb};
    Env c("GLIMRA_COLOR", "float16");
    // The optional lets the result be assigned inside the lambda without first building a
    // WindowSurface.
    std::optional<std::expected<WindowSurface, HalError>> ws;
    EXPECT_EQ(stderr_of([&] { ws = WindowSurface::create(r.hal, r.window); }),
              "glimra-hal[ventana]: GLIMRA_COLOR=float16 DEGRADADO a Bgra8Unorm: la surface no ofrece ninguno de "
              "[Rgba16Float]; ofrece [Bgra8Unorm, Bgra8UnormSrgb]\n");
    ASSERT_TRUE(ws->has_value());
    EXPECT_EQ((*ws)->configuration().format, TextureFormat::Bgra8Unorm);
  }
  {
    Rig r;
    // With no colour request, the first offered format is taken and nothing is written.
    r.script->formats = {TextureFormat::Rgba8UnormSrgb, TextureFormat::Bgra8UnormSrgb};
    std::optional<std::expected<WindowSurface, HalError>> ws;
    EXPECT_EQ(stderr_of([&] { ws = WindowSurface::create(r.hal, r.window); }), "");
    ASSERT_TRUE(ws->has_value());
    EXPECT_EQ((*ws)->configuration().format, TextureFormat::Rgba8UnormSrgb);
  }
}

TEST(SwapchainFormat, ReportsAndSearchOrder) {
  const std::vector<TextureFormat> both{TextureFormat::Rgba8Unorm, TextureFormat::Rgb10a2Unorm};
  EXPECT_EQ(informe_formato(Nivel::Rgb10, TextureFormat::Rgb10a2Unorm, both),
            "GLIMRA_COLOR=rgb10 concedido: Rgb10a2Unorm");
  EXPECT_EQ(informe_formato(Nivel::Srgb8, TextureFormat::Rgba8Unorm, both), "GLIMRA_COLOR=srgb8 concedido: Rgba8Unorm");
  EXPECT_EQ(informe_formato(Nivel::Float16, std::nullopt, {}),
            "GLIMRA_COLOR=float16: la surface no ofrece ningún formato");
  // The search for float16 falls back to Rgb10a2Unorm when Rgba16Float is missing. srgb8 settles
  // for Rgba8Unorm. A rgb10 request finds nothing in a list holding only Rgba16Float.
  EXPECT_EQ(elegir_formato(both, Nivel::Float16), TextureFormat::Rgb10a2Unorm);
  EXPECT_EQ(elegir_formato(both, Nivel::Srgb8), TextureFormat::Rgba8Unorm);
  EXPECT_EQ(elegir_formato(std::vector{TextureFormat::Rgba16Float}, Nivel::Rgb10), std::nullopt);

  // The word HDR, trimmed and matched without case, names the float16 level, as the report line
  // shows.
  Env c("GLIMRA_COLOR", " HDR ");
  std::optional<TextureFormat> got;
  EXPECT_EQ(stderr_of([&] { got = formato_de_swapchain(std::vector{TextureFormat::R8Unorm}, "layer"); }),
            "glimra-hal[layer]: GLIMRA_COLOR=float16 DEGRADADO a R8Unorm: la surface no ofrece ninguno de "
            "[Rgba16Float]; ofrece [R8Unorm]\n");
  EXPECT_EQ(got, TextureFormat::R8Unorm) << "nothing of the search: the first offered";

  // An unknown word warns and falls back to srgb8, which is then reported as granted for the
  // Bgra8Unorm on offer.
  Env bad("GLIMRA_COLOR", "12bit");
  EXPECT_EQ(stderr_of([&] { got = formato_de_swapchain(std::vector{TextureFormat::Bgra8Unorm}, "ventana"); }),
            "glimra-hal: GLIMRA_COLOR=«12bit» no reconocido; uso srgb8\n"
            "glimra-hal[ventana]: GLIMRA_COLOR=srgb8 concedido: Bgra8Unorm\n");
  Env blank("GLIMRA_COLOR", "  ");
  // A value of only blanks counts as no request at all.
  EXPECT_EQ(objetivo_pedido(), std::nullopt);
}

TEST(PresentMode, HonouredOnlyWhenSupportedOtherwiseMailboxThenFifo) {
  using M = gpu::PresentMode;
  struct Case {
    std::optional<const char*> value;
    std::vector<M> supported;
    M want;
  };
  // The request is honoured only when supported. Otherwise Mailbox is used if offered, and then
  // Fifo. vsync asks for Fifo. An unknown word falls back like an unsupported request, and no case
  // writes anything. Unset gives Fifo even when Immediate is offered.
  const Case cases[] = {
      {"immediate", {M::Fifo}, M::Fifo},
      {"immediate", {M::Fifo, M::Mailbox}, M::Mailbox},
      {"NoVsync", {M::Fifo, M::Immediate}, M::Immediate},
      {"fiforelaxed", {M::Fifo, M::FifoRelaxed, M::Mailbox}, M::FifoRelaxed},
      {"vsync", {M::Fifo, M::Mailbox}, M::Fifo},
      {"warp", {M::Fifo, M::Mailbox}, M::Mailbox},
      {std::nullopt, {M::Fifo, M::Immediate}, M::Fifo},
  };
  for (const auto& c : cases) {
    Env env("GLIMRA_PRESENT_MODE", c.value);
    M got{};
    EXPECT_EQ(stderr_of([&] { got = choose_present_mode(c.supported); }), "");
    EXPECT_EQ(got, c.want) << c.value.value_or("(unset)");
  }
}

TEST_F(Surfaces, ResizeToZeroConfiguresOneByOneAndTheSameSizeDoesNothing) {
  Rig r;
  auto ws = *WindowSurface::create(r.hal, r.window);
  // Zero sides are clamped to 1, so the surface is configured 1 × 1 rather than left at zero.
  ws.resize(0, 0);
  EXPECT_EQ(r.script->configurations.back().width, 1u);
  EXPECT_EQ(r.script->configurations.back().height, 1u);
  const auto n = r.script->configurations.size();
  // Both of these sizes also clamp to 1 × 1, the size already configured, so no configuration is
  // added.
  ws.resize(1, 0);
  ws.resize(0, 1);
  EXPECT_EQ(r.script->configurations.size(), n);
  const gpu::TextureView before = ws.overlay_view();
  // The overlay follows the surface size, here the clamped 1 × 1.
  EXPECT_EQ(before.texture().width(), 1u);
  ws.resize(30, 20);
  auto f = ws.acquire();
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->intermediate_view.texture().width(), 30u);
  EXPECT_EQ(f->height, 20u);
  const gpu::TextureView after = ws.overlay_view();
  EXPECT_EQ(after.texture().width(), 30u);
  EXPECT_EQ(after.texture().height(), 20u);
}

TEST_F(Surfaces, ResizeBeyondTheLimitKeepsTheCurrentSize) {
  Rig r;
  auto ws = *WindowSurface::create(r.hal, r.window);
  // One past the device's 2D limit, so creating the intermediate texture must fail.
  const std::uint32_t huge = r.hal.device->limits().max_texture_dimension_2d + 1;
  const auto out = stderr_of([&] { ws.resize(huge, 10); });
  // An rfind at position 0 returning 0 checks that the output starts with this text. The error
  // detail between the parentheses is not fixed by the test.
  EXPECT_EQ(out.rfind(fmt::format("glimra-hal: no se pudo crear la textura intermedia {}x10 (", huge), 0), 0u) << out;
  EXPECT_NE(out.find("); me quedo en 64x48\n"), std::string::npos) << out;
  // A failed resize keeps the previous size, Rig's default of 64 × 48.
  EXPECT_EQ(ws.configuration().width, 64u);
}

TEST_F(Surfaces, AcquisitionAnswersAndRepairs) {
  using A = gpu::AcquireStatus;
  using K = SurfaceError::Kind;
  struct Case {
    const char* name;
    std::vector<A> answers;
    int failing_configures;
    int failing_creations;
    std::optional<SurfaceError> want;
    std::string written;
  };
  // Outdated and Lost reconfigure and acquire again, and Suboptimal still yields a frame. Timeout,
  // Occluded and Validation come back as errors with no repair. One refused configure recreates
  // the surface with a warning. A second Outdated in a row, or refused configures plus a failed
  // recreation, give DeviceLost.
  const Case cases[] = {
      {"outdated, reconfigured", {A::Outdated}, 0, 0, std::nullopt, ""},
      {"lost, reconfigured", {A::Lost}, 0, 0, std::nullopt, ""},
      {"suboptimal", {A::Suboptimal}, 0, 0, std::nullopt, ""},
      {"timeout", {A::Timeout}, 0, 0, K::Timeout, ""},
      {"occluded", {A::Occluded}, 0, 0, K::Occluded, ""},
      {"validation", {A::Validation}, 0, 0, SurfaceError::other("Validation"), ""},
      {"outdated, recreated",
       {A::Outdated},
       1,
       0,
       std::nullopt,
       "glimra-hal: WindowSurface RECREADA tras Outdated (reconfigure falló: Validation Error: surface configuration "
       "refused (scripted))\n"},
      {"outdated twice", {A::Outdated, A::Outdated}, 0, 0, K::DeviceLost, ""},
      {"outdated then occluded", {A::Outdated, A::Occluded}, 0, 0, K::Occluded, ""},
      {"recreation fails",
       {A::Lost},
       1,
       1,
       K::DeviceLost,
       "glimra-hal: reconfigurar tras Lost falló (Validation Error: surface configuration refused (scripted)); recrear "
       "también falló (create_surface: Validation Error: scripted surface creation failure) → DeviceLost\n"},
      {"recreated surface refuses too",
       {A::Lost},
       2,
       0,
       K::DeviceLost,
       "glimra-hal: reconfigurar tras Lost falló (Validation Error: surface configuration refused (scripted)); recrear "
       "también falló (Validation Error: surface configuration refused (scripted)) → DeviceLost\n"},
  };
  for (const auto& c : cases) {
    Rig r;
    auto ws = *WindowSurface::create(r.hal, r.window);
    // The script answers successive acquisitions in this order, one answer per attempt.
    r.script->acquisitions.assign(c.answers.begin(), c.answers.end());
    // The number of upcoming configure calls the fake refuses. The next counter does the same for
    // surface creations.
    r.script->failing_configures = c.failing_configures;
    r.script->failing_creations = c.failing_creations;
    std::optional<std::expected<Frame, SurfaceError>> got;
    EXPECT_EQ(stderr_of([&] { got = ws.acquire(); }), c.written) << c.name;
    if (c.want) {
      ASSERT_FALSE(got->has_value()) << c.name;
      EXPECT_EQ(got->error(), *c.want) << c.name;
    } else {
      EXPECT_TRUE(got->has_value()) << c.name;
    }
  }
}

TEST_F(Surfaces, ConstructionFailures) {
  {
    Rig r;
    // With no formats offered, creation fails with a CreateSurface error whose message names the
    // adapter's backend and device type.
    r.script->formats.clear();
    auto ws = WindowSurface::create(r.hal, r.window);
    ASSERT_FALSE(ws.has_value());
    EXPECT_EQ(ws.error().debug(),
              "CreateSurface(\"la superficie no expone formatos (adapter Gl/Cpu): el compositor no la soporta por Gl "
              "WSI\")");
  }
  {
    Rig r;
    r.script->failing_creations = 1;
    auto ws = WindowSurface::create(r.hal, r.window);
    ASSERT_FALSE(ws.has_value());
    EXPECT_EQ(ws.error().display(), "create_surface failed: Validation Error: scripted surface creation failure");
  }
  {
    Rig r;
    // With no alpha modes offered, the configuration uses Auto instead of failing.
    r.script->alpha_modes.clear();
    auto ws = WindowSurface::create(r.hal, r.window);
    ASSERT_TRUE(ws.has_value());
    EXPECT_EQ(ws->configuration().alpha_mode, gpu::CompositeAlphaMode::Auto);
  }
}

TEST_F(Surfaces, RawSurfacePrefersPremultipliedAlphaAndRecreatesItself) {
  Rig r;
  gpu::testing::HeadlessWindow raw;
  // Given Opaque and PostMultiplied, the raw surface is expected to choose PostMultiplied.
  raw.script->alpha_modes = {gpu::CompositeAlphaMode::Opaque, gpu::CompositeAlphaMode::PostMultiplied};
  auto s = r.hal.instance->create_surface(raw.native());
  // A zero width is clamped to 1, as the next checks show, while the height of 5 is kept.
  auto rs = RawSurface::from_surface(r.hal, std::move(*s), raw.native(), 0, 5);
  ASSERT_TRUE(rs.has_value());
  EXPECT_EQ(rs->configuration().alpha_mode, gpu::CompositeAlphaMode::PostMultiplied);
  EXPECT_EQ(rs->configuration().width, 1u);

  raw.script->acquisitions = {gpu::AcquireStatus::Outdated};
  // One refused reconfigure after Outdated makes the surface recreate itself, and the retried
  // acquisition then succeeds.
  raw.script->failing_configures = 1;
  std::optional<std::expected<Frame, SurfaceError>> f;
  EXPECT_EQ(stderr_of([&] { f = rs->acquire(); }),
            "glimra-hal: surface RECREADA tras Outdated (reconfigure falló: Validation Error: surface configuration "
            "refused (scripted))\n");
  ASSERT_TRUE(f->has_value());
  rs->present(std::move(**f), r.hal);
  EXPECT_EQ(raw.script->presents, 1);

  raw.script->failing_configures = 1;
  EXPECT_EQ(stderr_of([&] { rs->resize(4, 4); }),
            "glimra-hal: surface RECREADA en resize (reconfigure falló: Validation Error: surface configuration "
            "refused (scripted))\n");
  // Two refusals fail both the configure and the recreation. Resize writes the warning and returns
  // nothing to the caller.
  raw.script->failing_configures = 2;
  EXPECT_EQ(stderr_of([&] { rs->resize(5, 5); }),
            "glimra-hal: configure en resize falló (Validation Error: surface configuration refused (scripted)); "
            "recrear también falló (Validation Error: surface configuration refused (scripted))\n");
  // Even after both failed, the next acquisition reports the width passed to the last resize, 5.
  EXPECT_EQ(rs->acquire()->width, 5u);
}

TEST_F(Surfaces, LossIsWrittenThePresentSkippedAndARebuildPresentsAgain) {
  Rig r;
  auto ws = *WindowSurface::create(r.hal, r.window);
  // The device-loss callback writes the reason and sets the process-wide flag.
  EXPECT_EQ(stderr_of([&] { gpu::testing::lose_device(*r.hal.device, "the driver went away"); }),
            "glimra-hal: DEVICE PERDIDO (Unknown): the driver went away\n");
  EXPECT_TRUE(DEVICE_PERDIDO_GLOBAL.load());

  auto f = ws.acquire();
  // A lost device does not fail the acquisition that follows. The loss is acted on when the frame
  // is presented.
  ASSERT_TRUE(f.has_value()) << "the loss is seen at presentation";
  EXPECT_EQ(stderr_of([&] { ws.present(std::move(*f), r.hal); }),
            "glimra-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire\n");
  EXPECT_EQ(r.script->presents, 0);
  // The frame is discarded, not presented, and every later acquisition reports DeviceLost until a
  // rebuild.
  EXPECT_EQ(r.script->discarded, 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ws.acquire().error(), SurfaceError::Kind::DeviceLost);

  EXPECT_TRUE(ws.has_platform_surface());
  // The platform surface must be released before the window gets a new stack; any later use of the
  // old surface aborts, as the death test checks.
  ws.soltar_vk_surface();
  EXPECT_FALSE(ws.has_platform_surface());
  // Builds a new stack and surface for the same window and clears the global loss flag. The new
  // device has a different id, and its presents reach the same window script.
  auto rebuilt = Hal::recreate_for_window(r.window);
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().display();
  EXPECT_FALSE(DEVICE_PERDIDO_GLOBAL.load());
  auto& [hal2, ws2] = *rebuilt;
  EXPECT_NE(hal2.device->id(), r.hal.device->id());
  auto f2 = ws2.acquire();
  ASSERT_TRUE(f2.has_value());
  ws2.present(std::move(*f2), hal2);
  EXPECT_EQ(r.script->presents, 1);
}

TEST_F(Surfaces, RebuildFailuresAreHalErrors) {
  Rig r;
  {
    // A rebuild under a Vulkan override fails with no_adapter, as the first build does.
    Env b("GLIMRA_WGPU_BACKEND", "vulkan");
    auto x = Hal::recreate_for_window(r.window);
    ASSERT_FALSE(x.has_value());
    EXPECT_EQ(x.error(), HalError::no_adapter());
  }
  // A refused surface creation during rebuild becomes a HalError of kind CreateSurface.
  r.script->failing_creations = 1;
  auto x = Hal::recreate_for_window(r.window);
  ASSERT_FALSE(x.has_value());
  EXPECT_EQ(x.error().kind(), HalError::Kind::CreateSurface);
}

TEST_F(Surfaces, UncapturedErrorsAreWrittenAndIgnored) {
  Rig r;
  const auto out = stderr_of([&] {
    // A zero-size texture triggers a validation error. The uncaptured-error handler writes it as
    // non-fatal and the test carries on.
    r.hal.device->create_texture({"nothing", {0, 0, 1}, 1, 1, gpu::TextureDimension::D2, TextureFormat::Rgba8Unorm, 0});
  });
  EXPECT_EQ(out, fmt::format("glimra-hal: error gpu no capturado (no fatal, ignorado): Validation Error: texture "
                             "'nothing' of 0x0x1 is empty or above the limit {}\n",
                             r.hal.device->limits().max_texture_dimension_2d));
}

TEST(SurfacesDeathTest, UseAfterReleasingThePlatformSurfaceStops) {
  // The threadsafe style re-runs the test binary for each death statement instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Rig r;
        auto ws = *WindowSurface::create(r.hal, r.window);
        ws.soltar_vk_surface();
        (void)ws.acquire();
      },
      "WindowSurface usada después de soltar su VkSurface");
  // Resize after the release must abort with the same message as acquire.
  EXPECT_DEATH(
      {
        Rig r;
        auto ws = *WindowSurface::create(r.hal, r.window);
        ws.soltar_vk_surface();
        ws.resize(5, 5);
      },
      "WindowSurface usada después de soltar su VkSurface");
}

// Acquisitions of every surface count together; the period is read once per process, so CTest
// runs this test once per value of GLIMRA_SIMULATE_DEVICE_LOSS.
TEST_F(Surfaces, SimulatedLossFollowsTheProcessPeriod) {
  const char* raw = std::getenv("GLIMRA_SIMULATE_DEVICE_LOSS");
  // The period is the one parsed from the process's own variable; the test checks it against a
  // fresh parse of the same value.
  const auto period = simulate_device_loss_trip::PERIOD();
  EXPECT_EQ(period, simulate_device_loss_trip::parse(raw ? std::optional<std::string_view>(raw) : std::nullopt));
  Rig a, b;
  auto wa = *WindowSurface::create(a.hal, a.window);
  auto wb = *WindowSurface::create(b.hal, b.window);
  // The count is shared by every surface, so it is reset right before the loop to make the nine
  // acquisitions number 1 to 9.
  simulate_device_loss_trip::COUNT = 0;
  std::vector<int> lost;
  for (int i = 1; i <= 9; ++i) {
    // Odd-numbered acquisitions use the first surface and even ones the second. With a period of
    // 3, losses land on 3, 6 and 9 whichever surface makes the call.
    auto f = (i % 2 ? wa : wb).acquire();
    if (!f) {
      EXPECT_EQ(f.error(), SurfaceError::Kind::DeviceLost);
      lost.push_back(i);
    }
  }
  if (period == 3u) {
    EXPECT_EQ(lost, (std::vector{3, 6, 9}));
    // After a simulated loss the same release-and-rebuild path applies. The shared count carries
    // on into the rebuilt surface's acquisition.
    wa.soltar_vk_surface();
    auto rebuilt = Hal::recreate_for_window(a.window);
    ASSERT_TRUE(rebuilt.has_value());
    auto f = rebuilt->second.acquire();  // the tenth
    ASSERT_TRUE(f.has_value());
    rebuilt->second.present(std::move(*f), rebuilt->first);
    EXPECT_EQ(a.script->presents, 1);
  } else {
    // The other configured values (0, abc and unset) all parse to no period, and then no
    // acquisition is lost.
    EXPECT_EQ(period, std::nullopt) << "only 3, 0, abc and unset are run";
    EXPECT_TRUE(lost.empty());
  }
}

TEST(SimulatedLoss, PeriodParsing) {
  using simulate_device_loss_trip::parse;
  // Blanks and a leading plus sign are accepted, and the range reaches the largest 64-bit unsigned
  // value. Zero, negatives, a lone sign, trailing characters, overflow and hex prefixes give
  // nullopt.
  EXPECT_EQ(parse("3"), 3u);
  EXPECT_EQ(parse(" +7 "), 7u);
  EXPECT_EQ(parse("18446744073709551615"), 18446744073709551615u);
  for (const char* v : {"0", "abc", "", "-3", "+", "3x", "18446744073709551616", "0x10"})
    EXPECT_EQ(parse(v), std::nullopt) << v;
  EXPECT_EQ(parse(std::nullopt), std::nullopt);
}

// With standard error a pipe nobody reads, the first failed write mutes the writer for good.
TEST(Aviso, BrokenPipeMutesTheWriter) {
  // The work happens in a child process, so redirecting descriptor 2 and muting the writer never
  // affect the parent's test run.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN);  // as the runtime does, so the write fails with EPIPE
    int dead[2];
    if (pipe(dead) != 0) _exit(10);
    // With the read end closed, any write to the pipe fails with EPIPE, which SIGPIPE being
    // ignored turns into an error return.
    close(dead[0]);
    dup2(dead[1], 2);
    aviso::escribir("first");
    // Each failed step exits with its own code, so the parent's status check shows which step went
    // wrong.
    if (!aviso::enmudecido()) _exit(11);
    // Later warnings are not attempted: a live pipe now receives nothing.
    int live[2];
    if (pipe(live) != 0) _exit(12);
    // Standard error now points at a working pipe, so output reaching it would prove the writer
    // was not muted.
    dup2(live[1], 2);
    aviso::escribir("second");
    close(live[1]);
    // Closing both write ends, the pipe itself and the copy on descriptor 2, lets read report end
    // of file instead of blocking.
    close(2);
    char buf[8];
    // A read of 0 bytes means the second warning was never written.
    _exit(read(live[0], buf, sizeof buf) == 0 ? 0 : 13);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Aviso, WritesOneWholeLine) {
  // One call writes the text plus a newline. The writer is unmuted here because the muting in the
  // previous test happened only in its forked child.
  EXPECT_EQ(stderr_of([] { aviso::escribir("glimra-hal: hola"); }), "glimra-hal: hola\n");
  EXPECT_FALSE(aviso::enmudecido());
}

}  // namespace
