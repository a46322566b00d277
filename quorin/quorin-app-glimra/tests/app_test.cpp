#include "quorin_app_glimra/app/app.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "chrome_probe.hpp"
#include "glimra_ui/runtime.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/ops/settings_handlers.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "quorin_app_glimra/persist/ui_state.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace app_test {

using namespace quorin_app_glimra;
using model::Model;
using model::Msg;
namespace msg = model::msg;
using app_test::ConfigFolderTest;

// Every message sent through the handle, from any thread. Shared with the handle's callback, which
// the timers started by start-up keep calling after a test ends.
struct Recorder {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Msg> sent;

  // The messages of one kind sent so far, waiting up to 10 s until there are at least `n`.
  template <class T>
  std::vector<T> wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    std::vector<T> out;
    cv.wait_for(lock, std::chrono::seconds(10), [&] {
      out.clear();
      for (const auto& m : sent)
        if (const T* t = m.get_if<T>()) out.push_back(*t);
      return out.size() >= n;
    });
    return out;
  }
};

struct Recording {
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  glimra_ui::Handle<Msg> handle = glimra_ui::Handle<Msg>::mapped([r = rec](Msg m) {
    std::lock_guard lock(r->mutex);
    r->sent.push_back(std::move(m));
    r->cv.notify_all();
  });
};

// A state held only by its owner: `update` must keep or drop this very pointer.
std::shared_ptr<const astroview::AstroState> astro_marker(const std::shared_ptr<int>& owner) {
  return std::shared_ptr<const astroview::AstroState>(owner,
                                                      reinterpret_cast<const astroview::AstroState*>(owner.get()));
}

class Startup : public ConfigFolderTest {
 protected:
  Model start(std::vector<std::string> args = {"quorin"}) { return startup::init_with_args(rec_.handle, args); }
  Recording rec_;
};

TEST_F(Startup, FirstStartShowsAndWritesTheSampleChartAndSeedsTheLibrary) {
  Model m = start();
  EXPECT_EQ(m.chart.label, "Carta de muestra (Lima)");
  const auto& b = m.chart.birth_data;
  EXPECT_EQ((std::tuple{b.year, b.month, b.day, b.hour, b.minute}), (std::tuple{1990, 6u, 21u, 12u, 0u}));
  EXPECT_EQ(b.tz_offset_minutes, -300);
  EXPECT_EQ(b.latitude_deg, -12.0464);
  EXPECT_EQ(b.longitude_deg, -77.0428);
  EXPECT_EQ(b.altitude_m, 154.0);
  EXPECT_EQ(b.time_certainty, quorin_model::TimeCertainty::Estimated);
  EXPECT_EQ(b.birthplace_label, "Lima");

  // The file holds the chart shown; the UI state is written only by a saving message.
  auto on_disk = persist::load_chart_file();
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(*on_disk, persist::ChartFile::from(m.chart));
  EXPECT_FALSE(std::filesystem::exists(file("quorin-ui.json")));
  ASSERT_EQ(m.tabs.size(), 1u);
  EXPECT_EQ(m.tabs[0].chart, m.chart);
  EXPECT_EQ(m.render.label, m.tabs[0].render.label);
  EXPECT_EQ(m.chart_view, model::ChartView::Estandar);

  // "Cartas" / "Importadas" with a natal copy of the chart, below the three today rows, unfolded.
  ASSERT_TRUE(m.store);
  std::vector<std::pair<std::string, std::size_t>> rows;
  for (const auto& n : m.nav_nodes) rows.emplace_back(n.label, n.depth);
  using R = std::pair<std::string, std::size_t>;
  EXPECT_EQ(rows, (std::vector<R>{{"Efemérides", 0},
                                  {"Hoy", 1},
                                  {"¿Dónde estoy?", 2},
                                  {"Cartas", 0},
                                  {"Importadas", 1},
                                  {"Carta de muestra (Lima)", 2}}));
  EXPECT_EQ(m.nav_nodes.back().chart_kind, quorin_model::ChartKind::Natal);
  EXPECT_EQ(m.nav_expanded.size(), 4u);
  EXPECT_TRUE(m.nav_expanded.contains(m.nav_nodes[4].key));

  // The astronomy task reports with generation 1.
  auto astro = rec_.rec->wait_for<msg::AstroReady>(1);
  ASSERT_EQ(astro.size(), 1u);
  EXPECT_EQ(astro[0].generation, 1u);
  EXPECT_EQ(m.astro_gen, 1u);
  EXPECT_TRUE(m.stars_dirty);
  EXPECT_TRUE(m.empty_anim.has_value());
  EXPECT_TRUE(m.chart_watcher.has_value());

  // A second start finds a library that is not empty and seeds nothing more.
  Model again = start();
  EXPECT_EQ(again.nav_nodes.size(), 6u);
  EXPECT_EQ(again.chart.label, m.chart.label);
}

TEST_F(Startup, SkyOnlyForTheExactSwitch) {
  persist::UiState s;
  s.chart_view = model::ChartView::Uraniano;
  persist::save_ui_state(s);
  struct Case {
    std::vector<std::string> args;
    model::ChartView want;
  };
  const Case cases[] = {
      {{"quorin"}, model::ChartView::Uraniano},
      {{"quorin", "--sky"}, model::ChartView::Esfera3d},
      {{"quorin", "x", "--sky", "y"}, model::ChartView::Esfera3d},
      {{"quorin", "--SKY"}, model::ChartView::Uraniano},
      {{"quorin", "--sky=1"}, model::ChartView::Uraniano},
      {{"quorin", "-sky"}, model::ChartView::Uraniano},
  };
  for (const auto& c : cases) EXPECT_EQ(start(c.args).chart_view, c.want) << c.args.back();
}

TEST_F(Startup, PrintModeGivesPrintWhateverTheSharedConfigurationNames) {
  persist::UiState s;
  s.cfg.print_mode = true;
  s.cfg.theme_dark = false;
  persist::save_ui_state(s);
  write("config.json", R"({"theme_variant": "sunset"})");
  EXPECT_EQ(start().theme.name, "Print");

  model::QuorinConfig cfg;
  vuxo_config::VuxoConfig shared;
  shared.theme_variant = "sunset";
  EXPECT_EQ(handlers::theme_for(cfg, shared).name, "Sunset");
  cfg.print_mode = true;
  EXPECT_EQ(handlers::theme_for(cfg, shared).name, "Print");
}

// A theme switch gives the palette that a start with that theme gives, whatever the shared
// configuration's variant and accent.
TEST_F(Startup, ThemeSwitchesGiveThePaletteOfAStartWithThatTheme) {
  for (const char* config : {"{}", R"({"theme_variant": "nonsense", "accent": "miltor"})"}) {
    write("config.json", config);
    Model m = start();
    for (const std::uint64_t n : {1u, 0u, 2u, 0u}) {
      m = Quorin::update(std::move(m), Msg(msg::SetTheme{n}), rec_.handle);  // saved: the next start has it
      const Model fresh = start();
      EXPECT_EQ(m.theme.name, fresh.theme.name) << config << " theme " << n;
      EXPECT_EQ(m.theme.colors, fresh.theme.colors) << config << " theme " << n;
    }
  }
}

// Claro is the light window whatever dark variant the shared configuration names, at the switch,
// at the next start and after the configuration is reloaded; Oscuro is that variant with its accent.
TEST_F(Startup, ClaroStaysLightOverADarkSharedVariant) {
  const auto light = glimra_theme::Theme::by_name("Light")->colors;
  const auto aurora = glimra_theme::Theme::by_name("Aurora")->colors;
  write("config.json", "{}");  // the defaults: "aurora" and its accent
  Model m = start();
  EXPECT_EQ(m.theme.name, "Aurora");
  m = Quorin::update(std::move(m), Msg(msg::SetTheme{1}), rec_.handle);
  EXPECT_EQ(m.theme.colors, light);
  EXPECT_EQ(start().theme.colors, light);
  m = Quorin::update(std::move(m), Msg(msg::ConfigChanged{vuxo_config::VuxoConfig{}}), rec_.handle);
  EXPECT_EQ(m.theme.colors, light);

  m = Quorin::update(std::move(m), Msg(msg::SetTheme{0}), rec_.handle);
  EXPECT_EQ(m.theme.name, "Aurora");
  EXPECT_EQ(m.theme.colors[0], aurora[0]);
  EXPECT_NE(m.theme.colors[14], aurora[14]);  // the accent over it
  vuxo_config::VuxoConfig plain;
  plain.theme_variant = "";
  plain.accent = "";
  m = Quorin::update(std::move(m), Msg(msg::ConfigChanged{plain}), rec_.handle);
  EXPECT_EQ(m.theme.colors, glimra_theme::Theme::by_name("Dark")->colors);  // as a start on it gives
}

// A library file that cannot be opened stays as it is; the tree says why, with the file's path,
// and each library action says why it does nothing.
TEST_F(Startup, ALibraryThatCannotBeOpenedIsNamedInTheTreeAndByItsActions) {
  const fs::path db = file("quorin.db");
  std::string noise(4096, '\0');
  std::mt19937 random(60);
  for (char& c : noise) c = static_cast<char>(random());
  for (const bool folder : {true, false}) {
    fs::remove_all(db);
    if (folder)
      fs::create_directories(db / "kept");
    else
      write("quorin.db", noise);
    Model m;
    (void)stderr_of([&] { m = start(); });
    ASSERT_FALSE(m.store);
    ASSERT_TRUE(m.store_error);
    const std::string why = *m.store_error;
    EXPECT_TRUE(why.starts_with("no se pudo abrir \"" + db.string() + "\": sqlite: ")) << why;

    const chrome_probe::Laid tree(chrome::nav::nav_tree(m, m.theme), 232, 860);
    EXPECT_TRUE(tree.text("Biblioteca no disponible"));
    EXPECT_TRUE(tree.text(why));
    EXPECT_TRUE(tree.text("¿Dónde estoy?"));

    const std::pair<Msg, std::string> actions[] = {
        {Msg(msg::NewGroup{}), "Crear grupo"},
        {Msg(msg::OpenContactDialog{}), "Nuevo contacto"},
        {Msg(msg::ExportGroup{}), "Exportar grupo"},
        {Msg(msg::ImportGroup{}), "Importar grupo"},
        {Msg(msg::MenuPick{1, model::MenuKind::Archivo}), "Guardar"},
    };
    for (const auto& [action, name] : actions) {
      m = Quorin::update(std::move(m), action, rec_.handle);
      EXPECT_EQ(m.status, name + ": biblioteca no disponible (" + why + ")");
      EXPECT_FALSE(m.dialog);
    }
    if (folder)
      EXPECT_EQ(names_in(db), std::vector<std::string>{"kept"});
    else
      EXPECT_EQ(persist::read_file(db), noise);
  }
}

// The tool dock's scroll bar is drawn in the theme's colours, the light theme's too.
TEST(ToolDock, TheScrollBarTakesTheThemesColours) {
  Model m;
  m.window = {1200, 300};  // a viewport of 248 px under the panels' 440
  const auto principal = model::panels(model::ToolCat::Principal);
  m.expanded_panels.assign(principal.begin(), principal.end());
  ASSERT_GT(tools::tools_content_h(model::ToolCat::Principal, m), tools::tools_viewport_h(m));
  for (const char* name : {"Light", "Dark", "Print"}) {
    m.theme = *glimra_theme::Theme::by_name(name);
    const chrome_probe::Laid l(tools::dock_tool_content(model::ToolCat::Principal, m, m.theme), 360, 300);
    const auto& c = m.theme.colors[2];
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
    // The track, below the thumb, in the rightmost ten pixels.
    EXPECT_EQ(l.raster(360, 300).at(355, 240) & 0xFFFFFFu, byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b)) << name;
  }
}

TEST_F(Startup, ADatabaseThatIsNoDatabaseIsLeftAloneAndTheTreeHasTheTodayRows) {
  const std::string junk = "this is not a database, just a note the user left here\n";
  write("quorin.db", junk);
  Model m;
  const auto err = stderr_of([&] { m = start(); });
  EXPECT_FALSE(m.store);
  ASSERT_EQ(m.nav_nodes.size(), 3u);
  EXPECT_EQ(m.nav_nodes[2].key, "h:__hoy_user__");
  EXPECT_EQ(persist::read_file(file("quorin.db")), junk);
  ASSERT_FALSE(err.empty());
  EXPECT_TRUE(err[0].starts_with("quorin · store: no se pudo abrir \"" + file("quorin.db").string() + "\": "))
      << err[0];
}

TEST_F(Startup, RunsAsTheToolkitsApplicationOnTheFakeLoop) {
  winlayer::FakeEventLoop loop;
  const auto t0 = loop.now();
  loop.push_at(t0 + std::chrono::milliseconds(100), 1,
               winlayer::MouseWheel{winlayer::MouseWheel::Unit::Lines, 0.0, 1.0});
  loop.push_at(t0 + std::chrono::milliseconds(200), 1, winlayer::CloseRequested{});
  EXPECT_EQ(glimra_ui::run_with<Quorin>(loop), 0);
  EXPECT_TRUE(persist::load_chart_file());
  EXPECT_TRUE(std::filesystem::exists(file("quorin.db")));
}

// The program on the scripted window layer, frame by frame: the animation tick asks for no frame
// while nothing reads its time; a message that changes nothing on screen builds a frame that is
// neither drawn nor presented, in the GPU-painted views too; a changed input is presented.
TEST_F(Startup, IdleFramesPresentNothingAndAChangedInputPresents) {
  winlayer::FakeEventLoop loop;
  auto [channel, handle] = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<Quorin> app{handle};
  glimra_ui::Runtime rt{app, handle, channel};
  rt.resumed(loop);
  const gpu::testing::HeadlessScript& script = *loop.window(1)->script();
  const auto frame = [&] { rt.window_event(loop, 1, winlayer::RedrawRequested{}); };
  const auto apply = [&](Msg m) {
    rt.handle_user_event(loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(std::move(m))});
  };
  // The astronomy panels show a moving placeholder until their state arrives.
  for (int i = 0; i < 1000 && !app.model().astro; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rt.woken(loop);
  }
  ASSERT_TRUE(app.model().astro);
  for (const auto view : {model::ChartView::Estandar, model::ChartView::Esfera3d, model::ChartView::Cielo}) {
    apply(msg::SetChartView{view});
    frame();
    // The first paint measures the tool dock; the next tick settles the view on those sizes.
    apply(msg::AnimTick{});
    frame();
    const int presents = script.presents, asked = loop.window(1)->redraw_requests();
    apply(msg::AnimTick{});
    EXPECT_EQ(loop.window(1)->redraw_requests(), asked) << static_cast<int>(view);
    apply(msg::Nothing{});
    frame();
    EXPECT_EQ(script.presents, presents) << static_cast<int>(view);
    apply(msg::Zoom{1.12f});
    frame();
    EXPECT_EQ(script.presents, presents + 1) << static_cast<int>(view);
  }
}

// Update runs on a model built in the test, in a private configuration folder.
class Update : public ConfigFolderTest {
 protected:
  Model step(Model m, Msg msg) { return Quorin::update(std::move(m), std::move(msg), rec_.handle); }
  static Model sample() {
    Model m;
    m.chart = engine::sample_chart();
    m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
    m.tabs.push_back({m.chart, m.render, std::nullopt});
    return m;
  }
  bool ui_written() const { return std::filesystem::exists(file("quorin-ui.json")); }
  Recording rec_;
};

TEST_F(Update, TwoSetUseNowStartTwoAstronomyTasksAndOnlyTheNewestResultIsKept) {
  Model m = step(step(sample(), msg::SetUseNow{true}), msg::SetUseNow{false});
  EXPECT_EQ(m.astro_gen, 3u);
  EXPECT_FALSE(m.astro_dirty);
  auto sent = rec_.rec->wait_for<msg::AstroReady>(2);
  ASSERT_EQ(sent.size(), 2u);
  std::set<std::uint64_t> gens{sent[0].generation, sent[1].generation};
  EXPECT_EQ(gens, (std::set<std::uint64_t>{2, 3}));

  auto older = std::make_shared<int>(2), newer = std::make_shared<int>(3);
  m = step(std::move(m), msg::AstroReady{astro_marker(newer), 3});
  m = step(std::move(m), msg::AstroReady{astro_marker(older), 2});
  EXPECT_EQ(m.astro.get(), reinterpret_cast<const astroview::AstroState*>(newer.get()));
  EXPECT_TRUE(ui_written());
  EXPECT_FALSE(m.cfg.use_now);

  // Without a star catalogue the stale flag is cleared and no query starts.
  EXPECT_FALSE(m.stars_dirty);
  EXPECT_EQ(m.stars_gen, 0u);
  EXPECT_TRUE(rec_.rec->wait_for<msg::StarsReady>(0).empty());
}

TEST_F(Update, OnlyTheLatestStarQueryResultReachesTheModel) {
  using estrellas_catalogo::VisibleStar;
  Model m = sample();
  m.stars_dirty = false;
  m.stars_gen = 4;
  auto older = std::make_shared<const std::vector<VisibleStar>>(std::vector<VisibleStar>{{10, 20, 3.5f}});
  auto newer = std::make_shared<const std::vector<VisibleStar>>(std::vector<VisibleStar>{{50, 90, 1.0f}});
  m = step(std::move(m), msg::StarsReady{newer, 4});
  EXPECT_EQ(m.stars, newer);  // the very list, not a copy
  m = step(std::move(m), msg::StarsReady{older, 3});
  EXPECT_EQ(m.stars, newer);
}

TEST_F(Update, SetHarmonicRecomputesOnlyOnChangeAndAlwaysSaves) {
  Model m = sample();
  m.render.label = "untouched";
  m = step(std::move(m), msg::SetHarmonic{1});
  EXPECT_EQ(m.render.label, "untouched");
  EXPECT_TRUE(ui_written());

  m = step(std::move(m), msg::SetHarmonic{-1});  // would wrap to 4,294,967,295
  EXPECT_EQ(m.harmonic, 1u);
  EXPECT_EQ(m.render.label, "untouched");

  m = step(std::move(m), msg::SetHarmonic{5});
  EXPECT_EQ(m.harmonic, 5u);
  EXPECT_EQ(m.render.harmonic, 5u);
  EXPECT_EQ(m.tabs[0].render.harmonic, 5u);
  EXPECT_EQ(persist::load_ui_state().harmonic, 5u);
}

TEST_F(Update, DockRailClickOnTheFocusedSidesShownItemTogglesFocus) {
  Model m = sample();
  ASSERT_EQ(m.dock_focus, 2);
  const msg::DockRailClick click{1, model::DockItem::Principal};
  m = step(std::move(m), click);
  EXPECT_EQ(m.dock_focus, 1);
  m = step(std::move(m), click);  // shown item, focused side: docks unfocused
  EXPECT_EQ(m.dock_focus, 2);
  m = step(std::move(m), click);  // a second click focuses the side again
  EXPECT_EQ(m.dock_focus, 1);
  m = step(std::move(m), msg::DockRailClick{1, model::DockItem::Sistema});
  EXPECT_EQ(m.dock_focus, 1);
  EXPECT_EQ(m.dock_right_active, model::DockItem::Sistema);
  EXPECT_TRUE(ui_written());
}

TEST_F(Update, SmallMessages) {
  Model m = sample();
  m = step(std::move(m), msg::PickBody{"sun"});
  EXPECT_EQ(m.selected_body, "sun");
  m = step(std::move(m), msg::PickBody{"sun"});
  EXPECT_EQ(m.selected_body, std::nullopt);
  m = step(std::move(m), msg::PickBody{"moon"});
  m = step(std::move(m), msg::PickBody{std::nullopt});
  EXPECT_EQ(m.selected_body, std::nullopt);

  m = step(std::move(m), msg::SphereReset{});
  EXPECT_EQ(m.sphere_orient, (model::Quat{-0.4617486f, -0.0f, -0.0f, 0.8870108f}));
  const auto saved = persist::load_ui_state();
  EXPECT_NEAR(saved.sphere_yaw, 0.0f, 1e-4f);
  EXPECT_NEAR(saved.sphere_pitch, -55.0f, 1e-3f);

  // The house system lands on the active tab's chart and on the chart the file and saving use.
  m = step(std::move(m), msg::SetHouseSystem{4});
  EXPECT_EQ(m.tabs[0].chart.config.house_system, quorin_model::HouseSystem::Porphyry);
  EXPECT_EQ(m.chart.config.house_system, quorin_model::HouseSystem::Porphyry);
  // The chart file follows, so the next start shows it.
  EXPECT_EQ(persist::load_chart_from_disk()->config.house_system, quorin_model::HouseSystem::Porphyry);
  m = step(std::move(m), msg::SetHouseSystem{99});
  EXPECT_EQ(m.chart.config.house_system, quorin_model::HouseSystem::Placidus);
  EXPECT_EQ(persist::load_chart_from_disk()->config.house_system, quorin_model::HouseSystem::Placidus);

  m = step(std::move(m), msg::Zoom{100.0f});
  EXPECT_EQ(m.zoom, 8.0f);
  m = step(std::move(m), msg::DialRotate{-10.0f});
  EXPECT_FLOAT_EQ(m.dial_rotation, 88.0f);
  m = step(std::move(m), msg::Rotate{-370.0f});
  EXPECT_FLOAT_EQ(m.cfg.rot_offset_deg, 350.0f);

  // Scroll offsets stay within 0 … content − viewport, also after the window grows.
  m = step(std::move(m), msg::ToolsScroll{-50.0f});
  EXPECT_EQ(m.tools_scroll, 0.0f);
  m = step(std::move(m), msg::ToolsScroll{1e6f});
  const float bound = tools::tools_content_h(model::ToolCat::Principal, m) - tools::tools_viewport_h(m);
  EXPECT_EQ(m.tools_scroll, bound);
  m = step(std::move(m), msg::WindowResized{1200.0f, 5000.0f});
  m = step(std::move(m), msg::ToolsScroll{0.0f});
  EXPECT_EQ(m.tools_scroll, 0.0f);

  // Timers and animation steps are no user action: the status stays until one comes.
  m.status = "old";
  for (Msg tick : {Msg(msg::MotionTick{}), Msg(msg::AnimTick{}), Msg(msg::HourTick{})}) m = step(std::move(m), tick);
  EXPECT_EQ(m.status, "old");
  m = step(std::move(m), msg::Nothing{});
  EXPECT_EQ(m.status, std::nullopt);
}

// A print finishes on its worker: whichever update comes next puts it on the status line (the
// animation tick too, which then asks for a frame), and the worker's own wake-up keeps it there.
TEST_F(Update, AFinishedPrintReachesTheStatusLineWhicheverUpdateComesFirst) {
  Model m = sample();
  EXPECT_FALSE(Quorin::changes_view(m, msg::AnimTick{}));
  m.prints_done->results.push_back(std::filesystem::path("/tmp/quorin-hoja.png"));
  EXPECT_TRUE(Quorin::changes_view(m, msg::AnimTick{}));
  m = step(std::move(m), msg::AnimTick{});
  m = step(std::move(m), msg::MotionTick{});
  EXPECT_EQ(m.status, "Hoja rasterizada y abierta para imprimir (/tmp/quorin-hoja.png)");
  EXPECT_FALSE(Quorin::changes_view(m, msg::AnimTick{}));
  m.prints_done->results.push_back(std::unexpected(std::string("sin GPU")));
  m = step(std::move(m), msg::Nothing{});
  EXPECT_EQ(m.error, "imprimir: sin GPU");
}

TEST_F(Update, MenuPicksRunTheirEntrysCommandAndSave) {
  Model m = sample();
  // The index of the first entry of a menu whose command matches.
  auto index_of = [&](model::MenuKind menu, auto pred) {
    const auto entries = chrome::menu::menu_entries(m, menu);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (pred(entries[i].action)) return i;
    ADD_FAILURE() << "no such entry";
    return entries.size();
  };
  for (std::uint8_t kind = 0; kind < 6; ++kind) {
    const auto menu = static_cast<model::MenuKind>(kind);
    const auto entries = chrome::menu::menu_entries(m, menu);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].action.tag != 6 || entries[i].action.byte() != 5) continue;
      m = step(std::move(m), msg::MenuPick{i, menu});
      EXPECT_EQ(m.chart_view, model::ChartView::Esfera3d);
      EXPECT_TRUE(ui_written());
    }
  }
  EXPECT_EQ(m.chart_view, model::ChartView::Esfera3d) << "no menu entry opens the 3D view";

  const std::size_t about = index_of(model::MenuKind::Ayuda, [](const auto& a) { return a.tag == 14; });
  m = step(std::move(m), msg::MenuPick{about, model::MenuKind::Ayuda});
  EXPECT_EQ(m.status, std::string(chrome::menu::kAboutLine));
  EXPECT_EQ(m.open_menu, std::nullopt);

  // Keys: the first enabled row of the open menu, then Enter runs it.
  m = step(std::move(m), msg::ToggleMenu{model::MenuKind::Ayuda});
  m = step(std::move(m), msg::MenuStep{1});
  ASSERT_NE(m.menu_hover, std::numeric_limits<std::size_t>::max());
  m = step(std::move(m), msg::MenuActivate{});
  EXPECT_EQ(m.open_menu, std::nullopt);

  // Out of range: the menu closes and nothing runs.
  m.chart_view = model::ChartView::Estandar;
  m = step(std::move(m), msg::MenuPick{999, model::MenuKind::Vista});
  EXPECT_EQ(m.chart_view, model::ChartView::Estandar);
}

// Every menu action tag, picked from the row that carries it, does what that row says.
// NOLINTNEXTLINE(readability-function-size): one pass over every menu row, in the menus' order
TEST_F(Update, EveryMenuActionTagDoesWhatItsRowSays) {
  using chrome::menu::MenuAction;
  using model::DockItem;
  Model m = sample();
  fs::create_directories(dir_);
  m.store = library::open_store().store;
  ASSERT_TRUE(m.store);
  library::ensure_seed(*m.store, m.chart);
  nav_ops::refresh_nav(m);
  const auto key_of = [&](library::NavKind kind) {
    for (const auto& n : m.nav_nodes)
      if (n.kind == kind && !n.key.ends_with("__")) return n.key;
    ADD_FAILURE() << "no library row of that kind";
    return std::string();
  };
  // Runs the first row of the menu bar or of the chart's context menu with that action.
  const auto run = [&](MenuAction a) {
    for (std::uint8_t k = 0; k < 6; ++k) {
      const auto menu = static_cast<model::MenuKind>(k);
      const auto entries = chrome::menu::menu_entries(m, menu);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].action != a) continue;
        m = step(std::move(m), msg::MenuPick{i, menu});
        return;
      }
    }
    const auto ctx = chrome::menu::ctx_entries(m);
    for (std::size_t i = 0; i < ctx.size(); ++i) {
      if (ctx[i].action != a) continue;
      m = step(std::move(m), msg::ContextPick{i});
      return;
    }
    ADD_FAILURE() << "no row runs tag " << int(a.tag);
  };

  // 0: a separator does nothing but save.
  const auto view = m.chart_view;
  run(MenuAction::of(0));
  EXPECT_EQ(m.chart_view, view);
  EXPECT_EQ(m.tabs.size(), 1u);
  EXPECT_TRUE(ui_written());
  // 1: a new sample chart in a tab of its own.
  run(MenuAction::of(1));
  EXPECT_EQ(m.tabs.size(), 2u);
  EXPECT_EQ(m.active_tab, 1u);
  EXPECT_EQ(m.status, "Carta de ejemplo abierta");
  // 2 and 3 need a chart or contact row; on the chart row they overwrite and duplicate it.
  run(MenuAction::of(2));
  EXPECT_EQ(m.error, "Guardar: selecciona una carta (sobrescribe) o un contacto (crea)");
  m.selected = key_of(library::NavKind::Chart);
  m.chart.label = "Guardada";
  run(MenuAction::of(2));
  EXPECT_EQ(m.status, "Carta guardada: Guardada");
  run(MenuAction::of(3));
  EXPECT_EQ(m.status, "Carta duplicada: Guardada (copia)");
  // 5: deletes the selected row (the copy).
  const std::size_t rows = m.nav_nodes.size();
  run(MenuAction::of(5));
  EXPECT_EQ(m.status, "Elemento eliminado");
  EXPECT_EQ(m.nav_nodes.size(), rows - 1);
  // 4: the chart file read back over the shown chart.
  auto on_disk = m.chart;
  on_disk.label = "Desde el disco";
  persist::save_chart_to_disk(on_disk);
  run(MenuAction::of(4));
  EXPECT_EQ(m.chart.label, "Desde el disco");
  EXPECT_EQ(m.status, "Carta recargada de disco");
  // 6: the eight chart views.
  for (std::uint8_t v = 0; v < 8; ++v) {
    run(MenuAction::with_byte(6, v));
    EXPECT_EQ(static_cast<std::uint8_t>(m.chart_view), v);
  }
  // 7: a category in the left dock is shown there; any other goes to the right and is shown.
  m.dock_left = {DockItem::Arbol, DockItem::Analisis};
  m.dock_right = {DockItem::Principal};
  m.dock_left_active = DockItem::Arbol;
  m.dock_right_active = DockItem::Principal;
  m.tools_open = false;
  run(MenuAction::with_byte(7, 1));
  EXPECT_EQ(m.dock_left, (std::vector{DockItem::Arbol, DockItem::Analisis}));
  EXPECT_EQ(m.dock_left_active, DockItem::Analisis);
  EXPECT_EQ(m.dock_right, std::vector{DockItem::Principal});
  EXPECT_TRUE(m.tools_open);
  run(MenuAction::with_byte(7, 3));
  EXPECT_EQ(m.dock_right, (std::vector{DockItem::Principal, DockItem::Sistema}));
  EXPECT_EQ(m.dock_right_active, DockItem::Sistema);
  EXPECT_EQ(m.dock_left_active, DockItem::Analisis);
  run(MenuAction::with_byte(7, 0));
  EXPECT_EQ(m.dock_right_active, DockItem::Principal);
  EXPECT_EQ(m.dock_right, (std::vector{DockItem::Principal, DockItem::Sistema}));
  // 8 and 9: the two docks.
  for (int twice = 0; twice < 2; ++twice) {
    const bool nav = m.nav_open, tools = m.tools_open;
    run(MenuAction::of(8));
    run(MenuAction::of(9));
    EXPECT_EQ(m.nav_open, !nav);
    EXPECT_EQ(m.tools_open, !tools);
  }
  // 10: an overlay on, then off again, and the chart recomputed each time.
  const auto has_lots = [&] {
    return std::any_of(m.render.layers.begin(), m.render.layers.end(),
                       [](const quorin_render::Layer& l) { return l.name == "lots"; });
  };
  const bool lots = has_lots();
  run(MenuAction::with_byte(10, 4));
  EXPECT_NE(has_lots(), lots);
  run(MenuAction::with_byte(10, 4));
  EXPECT_EQ(has_lots(), lots);
  // 11: the harmonic.
  run(MenuAction::harmonic(5));
  EXPECT_EQ(m.harmonic, 5u);
  EXPECT_EQ(m.render.harmonic, 5u);
  // 12: the three themes.
  run(MenuAction::theme(1));
  EXPECT_FALSE(m.cfg.theme_dark || m.cfg.print_mode);
  run(MenuAction::theme(2));
  EXPECT_TRUE(m.cfg.print_mode);
  EXPECT_EQ(m.theme.name, "Print");
  run(MenuAction::theme(0));
  EXPECT_TRUE(m.cfg.theme_dark && !m.cfg.print_mode);
  // 14: the about line.
  run(MenuAction::of(14));
  EXPECT_EQ(m.status, "quorin · astronomía + astrología sobre Glimra (OpenGL + cairo + glimra-layout)");
  // 15: the four switches of the chart's context menu.
  const bool minor = m.cfg.minor_aspects, labels = m.cfg.coord_labels, dial = m.cfg.dial_3d, cross = m.cfg.asc_cross;
  for (std::uint8_t b = 0; b < 4; ++b) run(MenuAction::with_byte(15, b));
  EXPECT_EQ(std::tuple(m.cfg.minor_aspects, m.cfg.coord_labels, m.cfg.dial_3d, m.cfg.asc_cross),
            std::tuple(!minor, !labels, !dial, !cross));
  // 16: the wheel's selected body cleared.
  m.selected_body = "sun";
  run(MenuAction::of(16));
  EXPECT_FALSE(m.selected_body);
  // 13: the sheet printed into the temporary folder (no viewer on the path here).
  EnvVar tmp("TMPDIR"), path("PATH");
  tmp.set(scratch_.path().string());
  path.set((scratch_.path() / "no-viewer").string());
  run(MenuAction::of(13));
  // The sheet is encoded and written on a worker.
  const auto sheet = scratch_.path() / "quorin-hoja.png";
  for (int i = 0; i < 600 && !std::filesystem::exists(sheet); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(std::filesystem::exists(sheet));
}

TEST_F(Update, TreeContextMenuCutMarksTheRow) {
  Model m = sample();
  const std::string key = "g:" + quorin_model::GroupId::create().display();
  m.nav_nodes.push_back({key, "Cartas", std::nullopt, std::nullopt, 0, library::NavKind::Group, std::nullopt});
  m = step(std::move(m), msg::NavContext{key});
  EXPECT_EQ(m.selected, key);
  const auto entries = chrome::menu::nav_ctx_entries(m, key);
  std::size_t cut = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].action == 4) cut = i;
  ASSERT_LT(cut, entries.size());
  m = step(std::move(m), msg::NavContextPick{cut});
  EXPECT_EQ(m.cut_key, key);
  EXPECT_EQ(m.nav_ctx_key, std::nullopt);
  EXPECT_TRUE(m.status.has_value());
  m = step(std::move(m), msg::NavContextPick{0});  // no menu open: nothing
  EXPECT_EQ(m.cut_key, key);
}

TEST(ToolDock, HeightsFollowTheUnfoldedPanels) {
  Model m;
  m.expanded_panels.clear();
  EXPECT_EQ(tools::tools_content_h(model::ToolCat::Analisis, m), 304.0f);
  const float folded = tools::tools_content_h(model::ToolCat::Principal, m);
  m.expanded_panels = {model::ToolPanel::Aspectos};
  EXPECT_EQ(tools::tools_content_h(model::ToolCat::Principal, m) - folded, 42.0f);
  m.render.aspect_summary.resize(75);
  EXPECT_EQ(tools::tools_content_h(model::ToolCat::Principal, m) - folded, 1242.0f);

  m.window = {1200.0f, 100.0f};
  EXPECT_EQ(tools::tools_viewport_h(m), 60.0f);
  m.window = {1200.0f, 860.0f};
  EXPECT_EQ(tools::tools_viewport_h(m), 808.0f);

  EXPECT_EQ(tools::dock_item_tooth(model::DockItem::Astronomia),
            sholt_host::HostedTooth::new_(3, "astro", "Astronomía"));
}

}  // namespace app_test
