#pragma once

// The table-driven tokenizer with its per-language tables, and the tokenizers written for single
// formats (JSON, the qobj notation, TOML/INI, YAML, Markdown, HTML/XML, CSS, unified diff).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "glimra_widget_text_editor_core/highlight.hpp"

namespace glimra_widget_text_editor_core::sintaxis {

using highlight::Lines;
using highlight::Span;
using highlight::SpanKind;

using Palabras = std::initializer_list<std::u32string_view>;
using Caracteres = std::u32string_view;

// Everything a language's tokenizing depends on.
struct Sintaxis {
  std::optional<std::pair<std::u32string_view, std::u32string_view>> bloque;  // block comment
  Palabras palabras_clave;
  Palabras tipos;
  Palabras constantes;
  Palabras comentario_linea;  // tried in order
  Caracteres comillas;
  Caracteres extra_cuerpo;
  Caracteres extra_inicio;
  Caracteres prefijo_decorador;
  bool triple_comilla = false;
  bool ignora_mayusculas = false;
  bool mayuscula_es_tipo = false;
  bool preprocesador = false;
};

extern const Sintaxis JS, GO, C, JAVA, RUBY, PHP, SWIFT, LUA, ZIG, HASKELL, SHELL, SQL, RHAI, CSHARP, SCALA, DART, NIM,
    ELIXIR, ERLANG, CLOJURE, ERRE, PERL, JULIA, OCAML, ELISP, VIMSCRIPT, ASM, POWERSHELL, BATCH, MAKE, CMAKE,
    DOCKERFILE, NIX, HCL, PROTO, GRAPHQL, TEX, GROOVY, CRYSTAL, RUST, PYTHON, JSON, QOBJ;

Lines tokenizar(std::string_view text, const Sintaxis& sintaxis);

bool clasificar(std::u32string_view word, Palabras list, bool ignore_case);
bool inicio_ident(char32_t c, Caracteres extra_inicio);
bool cuerpo_ident(char32_t c, const Sintaxis& sintaxis);
std::optional<std::size_t> buscar(std::u32string_view chars, std::size_t from, std::u32string_view needle);

// Single formats.
Lines json(std::string_view text);
Lines qobj(std::string_view text);
Lines toml(std::string_view text, bool ini);
Lines yaml(std::string_view text);
Lines markdown(std::string_view text);
Lines marcado(std::string_view text);
Lines css(std::string_view text);
Lines diff(std::string_view text);

}  // namespace glimra_widget_text_editor_core::sintaxis
