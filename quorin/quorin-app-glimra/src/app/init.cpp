#include <fmt/format.h>
#include <malloc.h>

#include <fstream>
#include <iterator>

#include "base/log.hpp"
#include "glimra_clipboard/system_clipboard.hpp"
#include "glimra_lottie/lottie.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/ops/imprimir.hpp"
#include "quorin_app_glimra/ops/settings_handlers.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/persist/chart_watcher.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "quorin_app_glimra/persist/ui_state.hpp"
#include "quorin_app_glimra/services/astro.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "quorin_corpus/corpus.hpp"
#include "quorin_store/store.hpp"
#include "sholt_host/sholt_host.hpp"
#include "vocet_localize/localize.hpp"
#include "vuxo_config/config.hpp"
#include "vuxo_config/watch.hpp"

namespace quorin_app_glimra {

// The built-in empty-state animation (generated from its Lottie file at build time).
std::string_view empty_state_animation();

namespace startup {

using model::Msg;

std::vector<std::string> process_args() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] != '\0') continue;
    args.push_back(all.substr(start, i - start));
    start = i + 1;
  }
  if (start < all.size()) args.push_back(all.substr(start));
  return args;
}

void ajustar_memoria() {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_ARENA_MAX, 2);
}

bool wants_sky(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--sky") return true;
  return false;
}

model::Model init_with_args(glimra_ui::Handle<Msg>& handle, const std::vector<std::string>& args) {
  model::Model m;

  // 1. Shared configuration and its language; a rejected locale keeps the default one.
  auto config = vuxo_config::VuxoConfig::load();
  (void)vocet_localize::set_locale(config.lang);

  // 2. Live reload of the shared configuration.
  {
    auto h = handle;
    auto watcher = vuxo_config::ConfigWatcher::spawn(
        [h](vuxo_config::VuxoConfig c) { h.dispatch(Msg(model::msg::ConfigChanged{std::move(c)})); });
    if (watcher)
      m.config_watcher.emplace(std::move(*watcher));
    else
      base::eprintln(fmt::format("quorin · vuxo-config watcher: {}", watcher.error().display()));
  }

  // 3. The current chart, or the sample chart written in its place.
  if (auto chart = persist::load_chart_from_disk(persist::OnRejected::KeepAside)) {
    m.chart = std::move(*chart);
  } else {
    m.chart = engine::sample_chart();
    persist::save_chart_to_disk(m.chart);
  }

  // 4. and 5. The UI state, and "--sky" over its chart view.
  persist::apply_ui_state(m, persist::load_ui_state());
  if (wants_sky(args)) m.chart_view = model::ChartView::Esfera3d;

  // 6. Theme; the configuration is kept for the theme switches.
  m.theme = handlers::theme_for(m.cfg, config);
  m.shared_config = config;

  // 7. Render model.
  auto computed = engine::compute(m.chart, m.overlays, m.harmonic, m.cfg.minor_aspects, 0, m.cfg.radix_ascensional);
  m.render = std::move(computed.model);
  m.error = std::move(computed.error);

  // 8. Astronomy state, generation 1.
  m.astro_gen = 1;
  m.astro_dirty = false;
  m.stars_gen = 0;
  m.stars_dirty = true;
  astroview::spawn_astro_task(handle, m.chart, m.cfg.use_now, 1);

  // 9. Interpretation corpus; one that does not parse leaves it empty.
  if (auto corpus = quorin_corpus::Corpus::desde_texto(quorin_corpus::corpus_ejemplo())) m.corpus = std::move(*corpus);

  // 10. Current-chart watcher.
  if (auto w = persist::spawn_chart_watcher(handle)) m.chart_watcher.emplace(std::move(*w));

  // 11. Library and tree, fully unfolded.
  auto opened = library::open_store();
  m.store = std::move(opened.store);
  m.store_error = std::move(opened.failure);
  if (m.store) library::ensure_seed(*m.store, m.chart);
  m.nav_nodes = library::build_tree(m.store.get(), m.cfg);
  for (auto& k : library::container_keys(m.nav_nodes)) m.nav_expanded.insert(std::move(k));

  // 12. Hourly timer.
  handle.spawn_periodic(std::chrono::seconds(3600), [] { return Msg(model::msg::HourTick{}); });

  // 13. Empty-state animation and its 80 ms timer.
  if (auto anim = glimra_lottie::LottieAsset::from_str(empty_state_animation())) {
    m.empty_anim.emplace(std::move(*anim));
    handle.spawn_periodic(std::chrono::milliseconds(80), [] { return Msg(model::msg::AnimTick{}); });
  } else {
    base::eprintln(fmt::format("quorin · lottie estado-vacío: {}", anim.error().display()));
  }

  // 14. One tab with the chart.
  m.tabs.push_back(model::OpenTab{m.chart, m.render.clone(), std::nullopt});
  m.active_tab = 0;

  // 15. Shell host: the docks' teeth, left dock first (the client here never connects).
  m.delegate_sidebar = sholt_host::delegate_sidebar_default("QUORIN_DELEGATE_SIDEBAR");
  if (m.delegate_sidebar) {
    std::vector<sholt_host::HostedTooth> teeth;
    for (auto item : m.dock_left) teeth.push_back(tools::dock_item_tooth(item));
    for (auto item : m.dock_right) teeth.push_back(tools::dock_item_tooth(item));
    if (auto host = sholt_host::client_stub::HostClient::connect("brimvale.quorin", "Quorin", std::move(teeth), handle))
      m.host = std::move(*host);
  }
  // 16. The system clipboard for the rename and dialog fields.
  m.clipboard = glimra_clipboard::SystemClipboard();
  return m;
}

}  // namespace startup

model::Model Quorin::init(glimra_ui::Handle<Msg>& handle) {
  return startup::init_with_args(handle, startup::process_args());
}

}  // namespace quorin_app_glimra
