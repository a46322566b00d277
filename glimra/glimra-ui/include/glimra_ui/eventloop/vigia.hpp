#pragma once
// The UI-thread watchdog: every update and view the runtime runs is timed against a threshold,
// and a slow one is named on standard error, once per call site and again only when it sets a
// new worst time there. It measures and reports; it never changes what is applied or built.
//
// The clock is injected (the event loop's), so tests on a fake loop never sleep.
#include <chrono>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/function_ref.hpp"

namespace glimra_ui::eventloop::vigia {

using Instante = std::chrono::steady_clock::time_point;
using Reloj = base::FunctionRef<Instante()>;

inline constexpr double kUmbralUpdate = 100.0;
inline constexpr double kUmbralView = 1000.0 / 60.0;

// A threshold from an environment value: the number when the value is set, valid UTF-8, not
// empty and a whole decimal (blanks around it make it unreadable); otherwise `por_defecto`.
double umbral_desde(const char* valor, double por_defecto);

// GLIMRA_UI_SLOW_MS and GLIMRA_UI_SLOW_VIEW_MS, read once per process. 0 or below: untimed.
double umbral_ms();
double umbral_view_ms();

// The path after the last "glimra-ui/", or the whole path.
std::string_view nombre_corto(std::string_view path);
// "<short file>:<line>" of a place in the runtime that applies a message.
std::string sitio(const std::source_location& loc);

// Milliseconds between two instants, as (seconds + nanoseconds / 1e9) × 1000.
double ms_entre(Instante desde, Instante hasta);

// The slowest time and the number of slow calls per site; updates and views share it.
class Vigia {
 public:
  // Counts one call that took `elapsed` ms and gives the line to write, if any.
  std::optional<std::string> registrar(std::string_view sitio, double elapsed, double umbral);
  std::optional<std::string> registrar_vista(std::string_view nombre, double elapsed, double umbral);

  // For the main view: the first slow one of the thread gives the cold-start line without being
  // recorded; later ones are recorded as views.
  std::optional<std::string> registrar_vista_principal(double elapsed, double umbral);

 private:
  struct Registro {
    double peor = 0.0;
    std::uint32_t veces = 0;
  };
  // Counts the call when it reached the threshold; the record when this is a first or new worst.
  const Registro* contar(std::string_view sitio, double elapsed, double umbral);

  std::unordered_map<std::string, Registro> sitios_;
  bool arranque_frio_ = true;
};

// The calling thread's registry.
Vigia& del_hilo();

// Record on the thread's registry and write the line through the toolkit's writer.
void avisar(std::string_view sitio, double elapsed, double umbral);
void avisar_vista(std::string_view nombre, double elapsed, double umbral);
void avisar_vista_primera(double elapsed, double umbral);

// The line written when `init` took at least the update threshold.
std::string linea_init(double elapsed);

// One timed call: reads the clock at construction and in `fin` only when the threshold is on.
class Medida {
 public:
  Medida(double umbral, Reloj reloj);
  // Elapsed milliseconds; none when the threshold is 0 or below.
  std::optional<double> fin() const;
  double umbral() const { return umbral_; }

 private:
  double umbral_;
  Reloj reloj_;
  Instante inicio_{};
};

}  // namespace glimra_ui::eventloop::vigia
