#include "glimra_ui/eventloop/vigia.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cstdlib>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "glimra_ui/eventloop/diagnostico.hpp"

namespace glimra_ui::eventloop::vigia {

double umbral_desde(const char* valor, double por_defecto) {
  if (valor == nullptr) return por_defecto;
  const std::string_view v(valor);
  if (v.empty() || !base::is_valid_utf8(v)) return por_defecto;
  return base::parse_f64(v).value_or(por_defecto);
}

double umbral_ms() {
  static const double u = umbral_desde(std::getenv("GLIMRA_UI_SLOW_MS"), kUmbralUpdate);
  return u;
}

double umbral_view_ms() {
  static const double u = umbral_desde(std::getenv("GLIMRA_UI_SLOW_VIEW_MS"), kUmbralView);
  return u;
}

std::string_view nombre_corto(std::string_view path) {
  constexpr std::string_view kMarca = "glimra-ui/";
  const auto at = path.rfind(kMarca);
  return at == std::string_view::npos ? path : path.substr(at + kMarca.size());
}

std::string sitio(const std::source_location& loc) {
  return fmt::format("{}:{}", nombre_corto(loc.file_name()), loc.line());
}

double ms_entre(Instante desde, Instante hasta) {
  const auto d = hasta - desde;
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
  return (static_cast<double>(s.count()) + static_cast<double>(ns.count()) / 1e9) * 1000.0;
}

namespace {

std::string ms0(double v) { return base::fixed_f64(v, 0); }
std::string ms1(double v) { return base::fixed_f64(v, 1); }
std::string fps(double elapsed) { return base::fixed_f64(1000.0 / std::max(elapsed, 1e-9), 0); }

}  // namespace

const Vigia::Registro* Vigia::contar(std::string_view sitio, double elapsed, double umbral) {
  // A NaN threshold compares false both ways: timed, never reported.
  if (umbral <= 0.0 || !(elapsed >= umbral)) return nullptr;
  auto it = sitios_.find(std::string(sitio));
  if (it == sitios_.end()) it = sitios_.emplace(std::string(sitio), Registro{}).first;
  Registro& r = it->second;
  ++r.veces;
  if (r.veces == 1 || elapsed > r.peor) {
    r.peor = elapsed;
    return &r;
  }
  return nullptr;
}

std::optional<std::string> Vigia::registrar(std::string_view sitio, double elapsed, double umbral) {
  const Registro* r = contar(sitio, elapsed, umbral);
  if (!r) return std::nullopt;
  if (r->veces == 1) {
    return fmt::format(
        "glimra: update bloqueó el hilo de UI {} ms ({}) — el trabajo pesado va a un worker (ver "
        "COMPUTO-FUERA-DEL-HILO-UI.md)",
        ms0(elapsed), sitio);
  }
  return fmt::format("glimra: update bloqueó el hilo de UI {} ms ({}) — peor de {} veces en este sitio", ms0(elapsed),
                     sitio, r->veces);
}

std::optional<std::string> Vigia::registrar_vista(std::string_view nombre, double elapsed, double umbral) {
  const Registro* r = contar(nombre, elapsed, umbral);
  if (!r) return std::nullopt;
  if (r->veces == 1) {
    return fmt::format(
        "glimra: {} tardó {} ms y corre en CADA cuadro — si la ventana repinta en continuo, eso es un techo de {} "
        "fps; el trabajo pesado se precomputa en `update` o va a un worker (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
        nombre, ms1(elapsed), fps(elapsed));
  }
  return fmt::format("glimra: {} tardó {} ms (techo {} fps) — peor de {} cuadros", nombre, ms1(elapsed), fps(elapsed),
                     r->veces);
}

std::optional<std::string> Vigia::registrar_vista_principal(double elapsed, double umbral) {
  if (arranque_frio_ && umbral > 0.0 && elapsed >= umbral) {
    arranque_frio_ = false;
    return fmt::format(
        "glimra: el primer {} tardó {} ms — incluye cachés frías (fuentes), así que todavía no dice nada sobre el "
        "régimen. Si se repite, se avisa de nuevo",
        "view()", ms1(elapsed));
  }
  return registrar_vista("view()", elapsed, umbral);
}

Vigia& del_hilo() {
  thread_local Vigia v;
  return v;
}

void avisar(std::string_view sitio, double elapsed, double umbral) {
  if (auto line = del_hilo().registrar(sitio, elapsed, umbral)) aviso_error(*line);
}

void avisar_vista(std::string_view nombre, double elapsed, double umbral) {
  if (auto line = del_hilo().registrar_vista(nombre, elapsed, umbral)) aviso_error(*line);
}

void avisar_vista_primera(double elapsed, double umbral) {
  if (auto line = del_hilo().registrar_vista_principal(elapsed, umbral)) aviso_error(*line);
}

std::string linea_init(double elapsed) {
  return fmt::format(
      "glimra: init tardó {} ms antes del primer cuadro — corre DENTRO de `resumed`, con la ventana ya creada, así "
      "que eso es la ventana congelada (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
      ms0(elapsed));
}

Medida::Medida(double umbral, Reloj reloj) : umbral_(umbral), reloj_(reloj) {
  if (!(umbral_ <= 0.0)) inicio_ = reloj_();
}

std::optional<double> Medida::fin() const {
  if (umbral_ <= 0.0) return std::nullopt;  // a NaN threshold is timed, never reported
  return ms_entre(inicio_, reloj_());
}

}  // namespace glimra_ui::eventloop::vigia
