#include "quorin_app_glimra/app/app.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "quorin_app_glimra/ops/astro_handlers.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/chart_view_handlers.hpp"
#include "quorin_app_glimra/ops/dialog_handlers.hpp"
#include "quorin_app_glimra/ops/dock_handlers.hpp"
#include "quorin_app_glimra/ops/library_handlers.hpp"
#include "quorin_app_glimra/ops/rectify_handlers.hpp"
#include "quorin_app_glimra/ops/settings_handlers.hpp"
#include "quorin_app_glimra/ops/timer_handlers.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"
#include "quorin_app_glimra/services/astro.hpp"
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"

namespace quorin_app_glimra::update {
namespace {

using model::Model;
using model::Msg;
namespace msg = model::msg;

// A status text lives until the next user action. The two timers are no user action: the
// animation's 80 ms tick would otherwise wipe every status before it was ever seen.
bool keeps_status(const Msg& msg) {
  return msg.is<msg::ConfigChanged>() || msg.is<msg::ToggleMenu>() || msg.is<msg::MotionTick>() ||
         msg.is<msg::AstroReady>() || msg.is<msg::StarsReady>() || msg.is<msg::AnimTick>() || msg.is<msg::HourTick>();
}

// Every message goes to the one handler set that owns it. There is no fallback: a message that
// no set handles does not compile here.
struct Dispatch : handlers::Library,
                  handlers::Dialog,
                  handlers::ChartView,
                  handlers::Settings,
                  handlers::Docks,
                  handlers::Rectification,
                  handlers::Astronomy,
                  handlers::Timers {
  using handlers::Library::operator();
  using handlers::Dialog::operator();
  using handlers::ChartView::operator();
  using handlers::Settings::operator();
  using handlers::Docks::operator();
  using handlers::Rectification::operator();
  using handlers::Astronomy::operator();
  using handlers::Timers::operator();

  Dispatch(Model& m, glimra_ui::Handle<Msg>& handle)
      : handlers::Library{{m, handle}},
        handlers::Dialog{{m, handle}},
        handlers::ChartView{{m, handle}},
        handlers::Settings{{m, handle}},
        handlers::Docks{{m, handle}},
        handlers::Rectification{{m, handle}},
        handlers::Astronomy{{m, handle}},
        handlers::Timers{{m, handle}} {}
};

void tail(Model& m, glimra_ui::Handle<Msg>& handle) {
  chart_ops::report_prints(m);
  if (m.astro_dirty) {
    m.astro_dirty = false;
    const std::uint64_t gen = ++m.astro_gen;
    astroview::spawn_astro_task(handle, m.chart, m.cfg.use_now, gen);
  }
  if (m.stars_dirty) {
    m.stars_dirty = false;
    if (estrellas_catalogo::hay_catalogo()) {
      const std::uint64_t gen = ++m.stars_gen;
      if (!m.astro) {
        m.stars_dirty = true;  // the query waits for the next astronomy result
      } else {
        const auto [ra, dec] = astroview::zenith_radec(*m.astro);
        handle.spawn([gen, ra, dec] {
          return Msg(msg::StarsReady{estrellas_catalogo::estrellas_visibles(ra, dec, 9.0f, 400'000), gen});
        });
      }
    }
  }
  std::vector<std::uint32_t> items;
  for (auto i : m.dock_left) items.push_back(static_cast<std::uint32_t>(i));
  for (auto i : m.dock_right) items.push_back(static_cast<std::uint32_t>(i));
  if (items != m.host_tools) {
    m.host_tools = std::move(items);
    if (m.host) {
      std::vector<sholt_host::HostedTooth> teeth;
      for (auto item : m.dock_left) teeth.push_back(tools::dock_item_tooth(item));
      for (auto item : m.dock_right) teeth.push_back(tools::dock_item_tooth(item));
      m.host->update(std::move(teeth));
    }
  }
}

}  // namespace

Model update(Model m, Msg msg, glimra_ui::Handle<Msg>& handle) {
  if (!keeps_status(msg)) m.status.reset();
  msg.visit(Dispatch(m, handle));
  tail(m, handle);
  return m;
}

}  // namespace quorin_app_glimra::update

namespace quorin_app_glimra {

model::Model Quorin::update(Model m, Msg msg, glimra_ui::Handle<Msg>& handle) {
  return update::update(std::move(m), std::move(msg), handle);
}

bool Quorin::changes_view(const Model& m, const Msg& msg) {
  // The tick changes only `anim_t`, which the aspects tile's empty state alone reads, unless the
  // update's tail puts a finished print on the status line; it also settles a view whose sizes,
  // measured on its last paint, differ from those it was built with.
  if (!msg.is<model::msg::AnimTick>()) return true;
  bool moved = m.tools_viewport_px.take_moved();
  for (const auto& cell : m.tools_content_px) moved = cell.take_moved() || moved;
  moved = m.print_area_px.take_moved() || moved;
  return moved || view::aspectos_anima(m) || chart_ops::prints_pending(m);
}

}  // namespace quorin_app_glimra
