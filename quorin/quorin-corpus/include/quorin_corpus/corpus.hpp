#pragma once
// The interpretation corpus: archetypes with free-form semantic profiles, and text passages filed
// under one chart combination each. Read from and written to the qobj notation; queried by the
// interpretation and diagnosis panels. Queries hand back pointers into the corpus, which must
// outlive them.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorin_corpus/carta.hpp"
#include "quorin_corpus/combinacion.hpp"

namespace quorin_corpus {

enum class TipoArquetipo : std::uint8_t { planeta = 0, signo = 1, casa = 2, aspecto = 3 };
enum class Dominio : std::uint8_t { vital = 0, social = 1, psiquico = 2 };

// Dimension name → weight, ordered by name.
using Perfil = std::map<std::string, float>;

struct Arquetipo {
  std::string nombre;
  TipoArquetipo tipo = TipoArquetipo::planeta;
  Perfil perfil;
  friend bool operator==(const Arquetipo&, const Arquetipo&) = default;
};

struct Pasaje {
  CombinacionId combinacion = CombinacionId::planeta_signo("", "");
  std::string texto;
  std::string fuente;
  Perfil perfil;
  std::optional<Dominio> dominio;
  friend bool operator==(const Pasaje&, const Pasaje&) = default;
};

// Passages that share one element with a key that has none of its own. `via` names the element:
// "planeta mars", "signo virgo", "casa 6", "aspecto square".
struct EvidenciaVecina {
  std::string via;
  std::vector<const Pasaje*> pasajes;
};

struct Corpus {
  std::vector<Arquetipo> arquetipos;
  std::vector<Pasaje> pasajes;

  // Errors begin "corpus :: qobj inválido: " followed by "line:column: message".
  static std::expected<Corpus, std::string> desde_texto(std::string_view texto);
  // Compact, fields in declaration order. Fails ("corpus :: no se pudo serializar: …") only on a
  // weight that is not finite, which the notation cannot carry.
  std::expected<std::string, std::string> a_texto() const;

  std::vector<const Pasaje*> pasajes_de(const CombinacionId& key) const;
  std::vector<const Pasaje*> interpretar(const std::vector<CombinacionId>& keys) const;
  std::vector<CombinacionId> huecos(const std::vector<CombinacionId>& keys) const;
  const Arquetipo* arquetipo(std::string_view nombre, TipoArquetipo tipo) const;
  std::vector<EvidenciaVecina> evidencia_relacionada(const CombinacionId& key) const;
  std::map<Dominio, std::vector<const Pasaje*>> interpretar_por_dominio(
      const std::vector<Colocacion>& colocaciones, const std::vector<AspectoEnCarta>& aspectos) const;

  friend bool operator==(const Corpus&, const Corpus&) = default;
};

// Per placement its planet-in-sign then planet-in-house key; then one key per aspect.
std::vector<CombinacionId> combinaciones_de_carta(const std::vector<Colocacion>& colocaciones,
                                                  const std::vector<AspectoEnCarta>& aspectos);

// Houses 1–12 to their life domain; anything else has none.
std::optional<Dominio> dominio_de_casa(std::uint8_t casa);

std::map<Dominio, std::vector<CombinacionId>> rebanar_por_dominio(const std::vector<Colocacion>& colocaciones,
                                                                  const std::vector<CombinacionId>& keys);

// Readers of the chart records in the notation (nothing in the program writes them as text).
std::expected<Colocacion, std::string> colocacion_desde_texto(std::string_view texto);
std::expected<AspectoEnCarta, std::string> aspecto_desde_texto(std::string_view texto);

// The built-in example corpus, a template for the user's own.
std::string_view corpus_ejemplo();

}  // namespace quorin_corpus
