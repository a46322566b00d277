/*
 * Atencion::update turns successive Lectura readings into at most one Senal to show. A change in
 * volume or mute, or a battery crossing a level, posts a timed notice that is returned until it
 * expires; otherwise a latched heat state yields Calor, and otherwise Ninguna. The first reading
 * is only remembered, since a change needs a previous reading. Senal wraps the variant so that
 * each alternative converts to it implicitly.
 */
#pragma once
// Which transient notice a surface should show (volume, battery, heat), from successive readings.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace sholt_core::atencion {

struct Lectura {
  std::optional<float> temperatura{};  // °C
  std::optional<float> bateria{};    // charge 0..1
  float volumen = 0.0f;              // 0..1
  float carga = 0.0f;                // processor load 0..1
  bool silencio = false;             // audio muted
  bool cargando = false;             // battery charging
  friend bool operator==(const Lectura&, const Lectura&) = default;
};

enum class EventoBateria : std::uint8_t { Baja, Critica, Llena, Cargando };

struct Senal {
  struct Ninguna {
    friend bool operator==(const Ninguna&, const Ninguna&) = default;
  };
  struct Volumen {
    bool silencio = false;
    float nivel = 0.0f;
    friend bool operator==(const Volumen&, const Volumen&) = default;
  };
  struct Calor {
    float carga = 0.0f;
    friend bool operator==(const Calor&, const Calor&) = default;
  };
  struct Bateria {
    EventoBateria evento = EventoBateria::Baja;
    bool cargando = false;
    float nivel = 0.0f;
    friend bool operator==(const Bateria&, const Bateria&) = default;
  };
  using Data = std::variant<Ninguna, Volumen, Calor, Bateria>;
  Data data;

  Senal() = default;
  // Excluding Senal itself keeps copies and moves on the defaulted constructors instead of this
  // forwarding one.
  template <class T>
    requires std::is_constructible_v<Data, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, Senal>)
  Senal(T&& v) : data(std::forward<T>(v)) {}
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data);
  }
  friend bool operator==(const Senal&, const Senal&) = default;
};

class Atencion {
 public:
  // `now` in seconds.
  Senal update(const Lectura& reading, double now);

  bool caliente() const { return caliente_; }

 private:
  std::optional<std::pair<Senal, double>> aviso_;  // notice and its expiry time
  std::optional<Lectura> previa_;
  // Latched heat state, set and cleared at different thresholds in update so that it does not
  // flicker.
  bool caliente_ = false;
};

}  // namespace sholt_core::atencion
