/*
 * Declares one struct for each failure kind of the expression language and gathers them into a
 * single variant. Each struct holds only its data: byte positions, symbols, dimensions, names or
 * counts. ErrorTallun derives from the variant, so it keeps the variant's constructors, lets
 * callers test for one kind with si_es, and compares by content. Each struct defaults its
 * equality, so two errors are equal only when their kind and every field match.
 */
#pragma once
// The single error type of the expression language. It has no text of its own: callers compose
// what they show from the variant and its data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tallun_expr/dimension.hpp"

namespace tallun_expr {

namespace error {
// A char32_t holds a whole code point. The lexer reports bytes that are not UTF-8 as U+FFFD at the
// offset of the first bad byte.
struct CaracterInesperado {
  char32_t caracter;
  std::size_t posicion;
  friend bool operator==(const CaracterInesperado&, const CaracterInesperado&) = default;
};
struct NumeroInvalido {
  std::size_t posicion;
  std::string texto;
  friend bool operator==(const NumeroInvalido&, const NumeroInvalido&) = default;
};
struct SeEsperaba {
  std::size_t posicion;
  // A string_view owns nothing, so the phrase must outlive the error. Defaulted equality compares
  // the viewed text, not the pointer.
  std::string_view esperado;  // a fixed phrase
  friend bool operator==(const SeEsperaba&, const SeEsperaba&) = default;
};
struct TextoSobrante {
  std::size_t posicion;
  friend bool operator==(const TextoSobrante&, const TextoSobrante&) = default;
};
struct ParentesisSinCerrar {
  std::size_t posicion;
  friend bool operator==(const ParentesisSinCerrar&, const ParentesisSinCerrar&) = default;
};
struct UnidadDesconocida {
  std::string simbolo;
  friend bool operator==(const UnidadDesconocida&, const UnidadDesconocida&) = default;
};
struct EscalaEnUnidadCompuesta {
  std::string simbolo;
  friend bool operator==(const EscalaEnUnidadCompuesta&, const EscalaEnUnidadCompuesta&) = default;
};
// Both dimensions are compared in full by defaulted equality, including any currency.
struct ConversionImposible {
  Dimension de;
  Dimension a;
  friend bool operator==(const ConversionImposible&, const ConversionImposible&) = default;
};
struct SimboloOcupado {
  std::string simbolo;
  friend bool operator==(const SimboloOcupado&, const SimboloOcupado&) = default;
};
struct DefinicionInvalida {
  std::string_view motivo;  // a fixed phrase
  std::string simbolo;
  friend bool operator==(const DefinicionInvalida&, const DefinicionInvalida&) = default;
};
// The operation name is a string_view, so the same lifetime rule as the fixed phrases applies.
struct DimensionesIncompatibles {
  Dimension izquierda;
  Dimension derecha;
  std::string_view operacion;  // a fixed operation name
  friend bool operator==(const DimensionesIncompatibles&, const DimensionesIncompatibles&) = default;
};
struct ExponenteNoEntero {
  Dimension base;
  friend bool operator==(const ExponenteNoEntero&, const ExponenteNoEntero&) = default;
};
struct ExponenteConDimension {
  Dimension exponente;
  friend bool operator==(const ExponenteConDimension&, const ExponenteConDimension&) = default;
};
// contexto is an owned string, unlike the fixed phrases used in other kinds.
struct SeEsperabaAdimensional {
  Dimension dimension;
  std::uint32_t argumento;
  std::string contexto;
  friend bool operator==(const SeEsperabaAdimensional&, const SeEsperabaAdimensional&) = default;
};
// Both currencies are held as text rather than as Moneda.
struct MonedasDistintas {
  std::string izquierda;
  std::string derecha;
  friend bool operator==(const MonedasDistintas&, const MonedasDistintas&) = default;
};
struct MonedaConDimension {
  Dimension dimension;
  std::string moneda;
  friend bool operator==(const MonedaConDimension&, const MonedaConDimension&) = default;
};
struct VariableDesconocida {
  std::string nombre;
  friend bool operator==(const VariableDesconocida&, const VariableDesconocida&) = default;
};
struct FuncionDesconocida {
  std::string nombre;
  friend bool operator==(const FuncionDesconocida&, const FuncionDesconocida&) = default;
};
// esperados takes only the fixed phrases listed above, while recibidos is the count actually
// passed.
struct NumeroDeArgumentos {
  std::string funcion;
  std::string_view esperados;  // "1", "2", "al menos 1" or "1 o 2"
  std::size_t recibidos;
  friend bool operator==(const NumeroDeArgumentos&, const NumeroDeArgumentos&) = default;
};
// Carries no data, so any two values of this kind compare equal.
struct DivisionPorCero {
  friend bool operator==(const DivisionPorCero&, const DivisionPorCero&) = default;
};
struct ResultadoIndefinido {
  std::string operacion;
  friend bool operator==(const ResultadoIndefinido&, const ResultadoIndefinido&) = default;
};
// Carries no data; the parser reports it for texts that nest or grow too deep.
struct Desbordamiento {
  friend bool operator==(const Desbordamiento&, const Desbordamiento&) = default;
};
}  // namespace error

// Alternatives in their fixed order (index 0 CaracterInesperado … 21 Desbordamiento).
using ErrorVariante =
    std::variant<error::CaracterInesperado, error::NumeroInvalido, error::SeEsperaba, error::TextoSobrante,
                 error::ParentesisSinCerrar, error::UnidadDesconocida, error::EscalaEnUnidadCompuesta,
                 error::ConversionImposible, error::SimboloOcupado, error::DefinicionInvalida,
                 error::DimensionesIncompatibles, error::ExponenteNoEntero, error::ExponenteConDimension,
                 error::SeEsperabaAdimensional, error::MonedasDistintas, error::MonedaConDimension,
                 error::VariableDesconocida, error::FuncionDesconocida, error::NumeroDeArgumentos,
                 error::DivisionPorCero, error::ResultadoIndefinido, error::Desbordamiento>;

// The inherited variant constructors let any error struct convert implicitly into an ErrorTallun.
struct ErrorTallun : ErrorVariante {
  using ErrorVariante::ErrorVariante;
  // Returns the object viewed as its base variant, for std::visit and for comparison.
  const ErrorVariante& variante() const { return *this; }
  template <class T>
  const T* si_es() const {
    // The cast lets std::get_if see a std::variant. The result is null when another kind is held.
    return std::get_if<T>(static_cast<const ErrorVariante*>(this));
  }
  // Compares through the base, so both the held kind and its data must match.
  friend bool operator==(const ErrorTallun& a, const ErrorTallun& b) { return a.variante() == b.variante(); }
};

}  // namespace tallun_expr
