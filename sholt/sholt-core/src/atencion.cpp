/*
 * Implements the notice choice: an unexpired volume or battery notice takes priority over the heat
 * state.
 */
#include <cmath>

#include "sholt_core/atencion.hpp"

namespace sholt_core::atencion {

Senal Atencion::update(const Lectura& r, double now) {
  if (previa_) {
    const Lectura& p = *previa_;
    // Volume changes of 0.01 or less are ignored, so small jitter posts no notice.
    if (std::fabs(r.volumen - p.volumen) > 0.01f || r.silencio != p.silencio)
      aviso_.emplace(Senal::Volumen{r.silencio, r.volumen}, now + 1.6);
    if (p.bateria && r.bateria) {
      float before = *p.bateria, c = *r.bateria;
      std::optional<EventoBateria> ev;
      // Critica is tested before Baja, so a drop from 0.25 to 0.05 while not charging gives
      // Critica, not Baja.
      if (r.cargando) {
        if (!p.cargando)
          ev = c >= 0.99f ? EventoBateria::Llena : EventoBateria::Cargando;
        else if (before < 0.99f && c >= 0.99f)
          ev = EventoBateria::Llena;
      } else if (before >= 0.08f && c < 0.08f) {
        ev = EventoBateria::Critica;
      } else if (before >= 0.2f && c < 0.2f) {
        ev = EventoBateria::Baja;
      }
      // A new event replaces any notice still showing, and its four-second timer starts again.
      if (ev) aviso_.emplace(Senal::Bateria{*ev, r.cargando, c}, now + 4.0);
    }
  }
  previa_ = r;

  if (!caliente_) {
    // Heat turns on at a load of 0.85 or 82 °C and clears only below 0.7 and 70 °C, so readings in
    // between keep the current state.
    caliente_ = r.carga >= 0.85f || (r.temperatura && *r.temperatura >= 82.0f);
  } else if (r.carga < 0.7f && (!r.temperatura || *r.temperatura < 70.0f)) {
    caliente_ = false;
  }

  if (aviso_) {
    if (aviso_->second > now) return aviso_->first;
    aviso_.reset();
  }
  if (caliente_) return Senal::Calor{r.carga};
  return Senal::Ninguna{};
}

}  // namespace sholt_core::atencion
