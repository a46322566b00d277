/*
 * Tokenizes code for highlighting from data tables: each Sintaxis table gives a language's comment
 * markers, quote chars, word lists and identifier chars, and a single scanner reads them.
 * tokenizar splits the text into lines, decodes each to UTF-32, and passes it to linea with one
 * Abierto carried from line to line. That is how a block comment or triple-quoted string left open
 * on one line colours the lines after it until it closes. Inside a line, the first matching rule
 * at each position wins, in a fixed order: white space, block comment, line comment, string,
 * number, decorator, preprocessor word, identifier, then one char of punctuation or operator.
 * Every token is a Span of code-point offsets with a SpanKind, and the spans of a line follow each
 * other without gaps or overlap.
 */
#include "glimra_widget_text_editor_core/sintaxis.hpp"

#include <algorithm>
#include <string>

#include "glimra_widget_text_editor_core/chars.hpp"
#include "lineas.hpp"

namespace glimra_widget_text_editor_core::sintaxis {

using highlight::fill_gaps;
using highlight::iterate_lines;
using namespace lineas;

namespace {

// Only ASCII letters are folded. Every other char, accented letters included, stays as it is.
char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// Compares code point by code point, ignoring ASCII case only. Words of different lengths never
// match.
bool iguales_sin_mayusculas(std::u32string_view a, std::u32string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool contiene(Caracteres set, char32_t c) { return set.find(c) != Caracteres::npos; }

// What runs on from one line into the next.
struct Abierto {
  enum class Que : std::uint8_t { Nada, Bloque, Triple } que = Que::Nada;
  char32_t comilla = 0;
};

// The word lists are checked in order: keywords, then types, then constants. A word in two lists
// takes the first, so "this", which JAVA lists as both a keyword and a constant, comes out as
// Keyword.
SpanKind clase_de_palabra(std::u32string_view cs, std::size_t u, std::size_t e, const Sintaxis& t) {
  const std::u32string_view w = cs.substr(u, e - u);
  if (clasificar(w, t.palabras_clave, t.ignora_mayusculas)) return SpanKind::Keyword;
  if (clasificar(w, t.tipos, t.ignora_mayusculas)) return SpanKind::Type;
  if (clasificar(w, t.constantes, t.ignora_mayusculas)) return SpanKind::Constant;
  // Only plain spaces are skipped before the '(' test, so in "foo (x)" foo is a Function. A tab or
  // the end of the line in between leaves it an identifier.
  std::size_t k = e;
  while (k < cs.size() && cs[k] == U' ') ++k;
  if (e < cs.size() && k < cs.size() && cs[k] == U'(') return SpanKind::Function;
  // With mayuscula_es_tipo, any other word whose first char is upper case is a Type. Listed
  // constants such as "None" are matched earlier and stay Constants.
  if (t.mayuscula_es_tipo) return es_mayuscula(w[0]) ? SpanKind::Type : SpanKind::Identifier;
  return SpanKind::Identifier;
}

// Tokenizes one line and updates `abierto` for the next. The spans cover [0, n) in order, because
// each step emits from `u` to a later `e` and moves `u` there.
std::vector<Span> linea(std::u32string_view cs, const Sintaxis& t, Abierto& abierto) {
  const std::size_t n = cs.size();
  std::vector<Span> spans;
  auto emit = [&](std::size_t a, std::size_t b, SpanKind k) { spans.push_back(Span{a, b, k}); };
  std::size_t u = 0;

  // Bloque is only set by the block-comment branch below, so `t.bloque` exists whenever this state
  // is seen.
  if (abierto.que == Abierto::Que::Bloque) {
    const std::u32string_view closer = t.bloque->second;
    const auto k = buscar(cs, 0, closer);
    // No closer on this line: the whole line is comment and the state stays open for the next
    // line.
    if (!k) return {Span{0, n, SpanKind::Comment}};
    // The comment ends just after the closer, the state is cleared, and scanning goes on from
    // there.
    u = *k + closer.size();
    emit(0, u, SpanKind::Comment);
    abierto = {};
  } else if (abierto.que == Abierto::Que::Triple) {
    // The same quote char as the opening, three times. A different quote char does not close it.
    const std::u32string triple(3, abierto.comilla);
    const auto k = buscar(cs, 0, triple);
    if (!k) return {Span{0, n, SpanKind::StringLiteral}};
    u = *k + 3;
    emit(0, u, SpanKind::StringLiteral);
    abierto = {};
  }

  // Stays true over leading white space and over a comment or string before it. It makes '#' a
  // preprocessor word only at the start of a line.
  bool line_start = true;
  while (u < n) {
    const char32_t c = cs[u];
    std::size_t e = u + 1;
    if (chars::is_white_space(c)) {
      while (e < n && chars::is_white_space(cs[e])) ++e;
      emit(u, e, SpanKind::Plain);
      u = e;
      continue;
    }
    // The block opener is tested before the line markers. In LUA, "--[[" therefore opens a block
    // comment even though "--" alone is a line comment. JULIA's "#=" and NIM's "#[" win over "#"
    // the same way.
    if (t.bloque && en(cs, u, t.bloque->first)) {
      const auto k = buscar(cs, u + t.bloque->first.size(), t.bloque->second);
      if (!k) {
        emit(u, n, SpanKind::Comment);
        abierto.que = Abierto::Que::Bloque;
        break;
      }
      e = *k + t.bloque->second.size();
      emit(u, e, SpanKind::Comment);
      u = e;
      continue;
    }
    // Line markers are matched wherever a token could start, not only at the start of the line.
    // Empty entries are skipped because `en` would match them everywhere.
    if (std::any_of(t.comentario_linea.begin(), t.comentario_linea.end(),
                    [&](std::u32string_view m) { return !m.empty() && en(cs, u, m); })) {
      // A line comment runs to the end of the line and never carries over.
      emit(u, n, SpanKind::Comment);
      break;
    }
    if (contiene(t.comillas, c)) {
      // Three equal quote chars open a triple string, but only when the table allows them. The
      // closing search starts after the opening three, so `""""""` closes at offset 3.
      if (t.triple_comilla && u + 2 < n && cs[u + 1] == c && cs[u + 2] == c) {
        const std::u32string triple(3, c);
        const auto k = buscar(cs, u + 3, triple);
        if (!k) {
          emit(u, n, SpanKind::StringLiteral);
          abierto = {Abierto::Que::Triple, c};
          break;
        }
        e = *k + 3;
      } else {
        // An ordinary string ends after its matching unescaped quote, or at the line end when
        // unclosed. Unlike a triple string, it does not carry over to the next line.
        e = fin_de_cadena(cs, u);
      }
      emit(u, e, SpanKind::StringLiteral);
      u = e;
      continue;
    }
    // A number starts with a digit, or with a '.' followed by a digit that does not come right
    // after a word char. ".5" is a number, but the '.' in "a.5" is not.
    if (es_digito(c) ||
        (c == U'.' && u + 1 < n && es_digito(cs[u + 1]) && (u == 0 || !chars::is_word_char(cs[u - 1])))) {
      // The number takes ASCII letters, digits, '_' and any '.' that is not followed by another
      // '.', so "0x1F" and "3.14" stay whole. In "1..n" the number ends at "1".
      while (e < n && (es_letra_ascii(cs[e]) || es_digito(cs[e]) || cs[e] == U'_' ||
                       (cs[e] == U'.' && !(e + 1 < n && cs[e + 1] == U'.'))))
        ++e;
      emit(u, e, SpanKind::Constant);
      u = e;
      continue;
    }
    // A decorator prefix directly followed by an identifier start takes the whole identifier as a
    // Function, as with "@Override". A prefix followed by anything else falls through to the later
    // rules.
    if (contiene(t.prefijo_decorador, c) && u + 1 < n && inicio_ident(cs[u + 1], t.extra_inicio)) {
      e = u + 2;
      while (e < n && cuerpo_ident(cs[e], t)) ++e;
      emit(u, e, SpanKind::Function);
      u = e;
      continue;
    }
    // At the start of a line, '#' and the ASCII letters right after it form one Keyword, as in
    // "#include". In "# define" only the '#' is taken.
    if (t.preprocesador && line_start && c == U'#') {
      while (e < n && es_letra_ascii(cs[e])) ++e;
      emit(u, e, SpanKind::Keyword);
      line_start = false;
      u = e;
      continue;
    }
    line_start = false;
    // Identifiers may start with the table's extra start chars and contain its extra body chars.
    // TEX's "\section" and RUBY's "defined?" are each read as one word before being looked up.
    if (inicio_ident(c, t.extra_inicio)) {
      while (e < n && cuerpo_ident(cs[e], t)) ++e;
      emit(u, e, clase_de_palabra(cs, u, e, t));
      u = e;
      continue;
    }
    // Brackets, comma and semicolon are Punctuation. Any other char is a one-char Operator, so
    // "->" becomes two Operator spans.
    const bool punct = std::u32string_view(U"()[]{},;").find(c) != std::u32string_view::npos;
    emit(u, e, punct ? SpanKind::Punctuation : SpanKind::Operator);
    u = e;
  }
  // The spans and the line's length go to fill_gaps, which returns the line's final spans.
  return fill_gaps(std::move(spans), n);
}

}  // namespace

// A linear scan of the list. With ignore_case, only ASCII case is folded on both sides, so SQL
// matches "SELECT" and DOCKERFILE's upper-case "FROM" matches "from".
bool clasificar(std::u32string_view word, Palabras list, bool ignore_case) {
  for (std::u32string_view w : list)
    if (ignore_case ? iguales_sin_mayusculas(w, word) : w == word) return true;
  return false;
}

// ASCII and Unicode letters, '_', and the table's extra start chars, such as '$' in JS.
bool inicio_ident(char32_t c, Caracteres extra_inicio) {
  return es_alfabetica(c) || c == U'_' || contiene(extra_inicio, c);
}

// Extra start chars are allowed inside a word too, so RUBY reads "@@count" as one identifier.
bool cuerpo_ident(char32_t c, const Sintaxis& t) {
  return chars::is_word_char(c) || contiene(t.extra_cuerpo, c) || contiene(t.extra_inicio, c);
}

// Finds the first occurrence of `needle` at or after `from` by direct comparison at each position.
// An empty needle, a needle longer than the line, or a start too near the end gives nothing.
std::optional<std::size_t> buscar(std::u32string_view cs, std::size_t from, std::u32string_view needle) {
  const std::size_t n = needle.size();
  if (n == 0 || n > cs.size()) return std::nullopt;
  for (std::size_t k = from; k + n <= cs.size(); ++k)
    if (cs.substr(k, n) == needle) return k;
  return std::nullopt;
}

// The open-construct state starts empty and passes from each line to the next. Whatever is still
// open when the text ends is dropped.
Lines tokenizar(std::string_view text, const Sintaxis& sintaxis) {
  Lines out;
  Abierto abierto;
  // Each line is decoded to UTF-32, so span offsets are code-point indexes within that line.
  for (std::string_view l : iterate_lines(text)) out.push_back(linea(chars::to_u32(l), sintaxis, abierto));
  return out;
}

// The tables.

// JS, TS
const Sintaxis JS{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"as",     U"async",      U"await",    U"break",     U"case",       U"catch",     U"class",
                       U"const",  U"continue",   U"debugger", U"default",   U"delete",     U"do",        U"else",
                       U"enum",   U"export",     U"extends",  U"finally",   U"for",        U"function",  U"from",
                       U"if",     U"implements", U"import",   U"in",        U"instanceof", U"interface", U"let",
                       U"new",    U"of",         U"private",  U"protected", U"public",     U"readonly",  U"return",
                       U"static", U"super",      U"switch",   U"this",      U"throw",      U"try",       U"type",
                       U"typeof", U"var",        U"void",     U"while",     U"yield"},
    .tipos = {U"any", U"bigint", U"boolean", U"never", U"number", U"object", U"string", U"symbol", U"unknown", U"Array",
              U"Promise", U"Map", U"Set", U"Date", U"RegExp", U"JSON", U"Math"},
    .constantes = {U"true", U"false", U"null", U"undefined", U"NaN", U"Infinity"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'`",
    .extra_cuerpo = U"",
    .extra_inicio = U"$",
    .prefijo_decorador = U"@",
    .mayuscula_es_tipo = true,
};

// Go
const Sintaxis GO{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"break",  U"case",        U"chan", U"const",   U"continue", U"default", U"defer",
                       U"else",   U"fallthrough", U"for",  U"func",    U"go",       U"goto",    U"if",
                       U"import", U"interface",   U"map",  U"package", U"range",    U"return",  U"select",
                       U"struct", U"switch",      U"type", U"var"},
    .tipos = {U"bool", U"byte",  U"complex64", U"complex128", U"error",  U"float32", U"float64",
              U"int",  U"int8",  U"int16",     U"int32",      U"int64",  U"rune",    U"string",
              U"uint", U"uint8", U"uint16",    U"uint32",     U"uint64", U"uintptr", U"any"},
    .constantes = {U"true", U"false", U"nil", U"iota"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'`",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// C, C++
const Sintaxis C{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"auto",     U"break",    U"case",     U"catch",     U"class",    U"const",    U"constexpr",
                       U"continue", U"default",  U"delete",   U"do",        U"else",     U"enum",     U"explicit",
                       U"extern",   U"for",      U"friend",   U"goto",      U"if",       U"inline",   U"namespace",
                       U"new",      U"operator", U"private",  U"protected", U"public",   U"register", U"return",
                       U"sizeof",   U"static",   U"struct",   U"switch",    U"template", U"this",     U"throw",
                       U"try",      U"typedef",  U"typename", U"union",     U"using",    U"virtual",  U"volatile",
                       U"while"},
    .tipos = {U"bool",    U"char",    U"double",   U"float",    U"int",      U"long",    U"short",
              U"signed",  U"size_t",  U"unsigned", U"void",     U"wchar_t",  U"int8_t",  U"int16_t",
              U"int32_t", U"int64_t", U"uint8_t",  U"uint16_t", U"uint32_t", U"uint64_t"},
    .constantes = {U"true", U"false", U"NULL", U"nullptr"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .preprocesador = true,
};

// Java, Kotlin
const Sintaxis JAVA{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"abstract",  U"as",           U"break",      U"case",     U"catch",   U"class",
                       U"companion", U"const",        U"continue",   U"data",     U"default", U"do",
                       U"else",      U"enum",         U"extends",    U"final",    U"finally", U"for",
                       U"fun",       U"if",           U"implements", U"import",   U"in",      U"instanceof",
                       U"interface", U"internal",     U"is",         U"lateinit", U"native",  U"new",
                       U"object",    U"open",         U"override",   U"package",  U"private", U"protected",
                       U"public",    U"return",       U"sealed",     U"static",   U"super",   U"suspend",
                       U"switch",    U"synchronized", U"this",       U"throw",    U"throws",  U"try",
                       U"val",       U"var",          U"when",       U"while"},
    .tipos = {U"boolean", U"byte",    U"char", U"double", U"float",  U"int",   U"long", U"short",
              U"void",    U"Boolean", U"Byte", U"Char",   U"Double", U"Float", U"Int",  U"Long",
              U"Short",   U"String",  U"Unit", U"Any",    U"List",   U"Map",   U"Set"},
    .constantes = {U"true", U"false", U"null", U"this", U"it"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .mayuscula_es_tipo = true,
};

// Ruby
const Sintaxis RUBY{
    .bloque = std::nullopt,
    .palabras_clave = {U"alias",
                       U"and",
                       U"begin",
                       U"break",
                       U"case",
                       U"class",
                       U"def",
                       U"defined?",
                       U"do",
                       U"else",
                       U"elsif",
                       U"end",
                       U"ensure",
                       U"for",
                       U"if",
                       U"in",
                       U"module",
                       U"next",
                       U"not",
                       U"or",
                       U"redo",
                       U"require",
                       U"require_relative",
                       U"rescue",
                       U"retry",
                       U"return",
                       U"self",
                       U"super",
                       U"then",
                       U"unless",
                       U"until",
                       U"when",
                       U"while",
                       U"yield"},
    .tipos = {U"Array", U"Hash", U"String", U"Symbol", U"Integer", U"Float", U"Struct", U"Range"},
    .constantes = {U"true", U"false", U"nil", U"__FILE__"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"?!",
    .extra_inicio = U"@$",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// PHP
const Sintaxis PHP{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"abstract", U"and",        U"as",        U"break",    U"case",      U"catch",  U"class",
                       U"const",    U"continue",   U"declare",   U"default",  U"do",        U"echo",   U"else",
                       U"elseif",   U"empty",      U"endif",     U"enum",     U"extends",   U"final",  U"finally",
                       U"fn",       U"for",        U"foreach",   U"function", U"global",    U"if",     U"implements",
                       U"include",  U"instanceof", U"interface", U"isset",    U"list",      U"match",  U"namespace",
                       U"new",      U"or",         U"print",     U"private",  U"protected", U"public", U"readonly",
                       U"require",  U"return",     U"static",    U"switch",   U"throw",     U"trait",  U"try",
                       U"unset",    U"use",        U"var",       U"while",    U"yield"},
    .tipos = {U"array", U"bool", U"callable", U"float", U"int", U"iterable", U"mixed", U"object", U"string", U"void"},
    .constantes = {U"true", U"false", U"null", U"TRUE", U"FALSE", U"NULL", U"$this"},
    .comentario_linea = {U"//", U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"$",
    .prefijo_decorador = U"@",
    .mayuscula_es_tipo = true,
};

// Swift
const Sintaxis SWIFT{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"as",     U"associatedtype", U"break",    U"case",      U"catch",
                       U"class",  U"continue",       U"default",  U"defer",     U"deinit",
                       U"do",     U"else",           U"enum",     U"extension", U"fallthrough",
                       U"for",    U"func",           U"guard",    U"if",        U"import",
                       U"in",     U"init",           U"inout",    U"internal",  U"is",
                       U"let",    U"open",           U"operator", U"private",   U"protocol",
                       U"public", U"repeat",         U"return",   U"self",      U"static",
                       U"struct", U"subscript",      U"switch",   U"throw",     U"throws",
                       U"try",    U"typealias",      U"var",      U"where",     U"while"},
    .tipos = {U"Any", U"Bool", U"Character", U"Double", U"Float", U"Int", U"String", U"Array", U"Dictionary", U"Set",
              U"Optional"},
    .constantes = {U"true", U"false", U"nil"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .mayuscula_es_tipo = true,
};

// Lua
const Sintaxis LUA{
    .bloque = std::pair{std::u32string_view(U"--[["), std::u32string_view(U"]]")},
    .palabras_clave = {U"and", U"break", U"do", U"else", U"elseif", U"end", U"for", U"function", U"goto", U"if", U"in",
                       U"local", U"not", U"or", U"repeat", U"return", U"then", U"until", U"while"},
    .tipos = {U"string", U"table", U"number", U"boolean", U"function", U"thread", U"userdata"},
    .constantes = {U"true", U"false", U"nil", U"self"},
    .comentario_linea = {U"--"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// Zig
const Sintaxis ZIG{
    .bloque = std::nullopt,
    .palabras_clave = {U"align",          U"and",      U"asm",    U"break",  U"catch", U"comptime",
                       U"const",          U"continue", U"defer",  U"else",   U"enum",  U"errdefer",
                       U"error",          U"export",   U"extern", U"fn",     U"for",   U"if",
                       U"inline",         U"or",       U"orelse", U"packed", U"pub",   U"return",
                       U"struct",         U"switch",   U"test",   U"try",    U"union", U"unreachable",
                       U"usingnamespace", U"var",      U"while"},
    .tipos = {U"anyerror", U"anytype", U"bool", U"c_int", U"comptime_int", U"f16",   U"f32",
              U"f64",      U"i8",      U"i16",  U"i32",   U"i64",          U"isize", U"type",
              U"u8",       U"u16",     U"u32",  U"u64",   U"usize",        U"void",  U"noreturn"},
    .constantes = {U"true", U"false", U"null", U"undefined"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// Haskell
const Sintaxis HASKELL{
    .bloque = std::pair{std::u32string_view(U"{-"), std::u32string_view(U"-}")},
    .palabras_clave = {U"case",   U"class",   U"data", U"default", U"deriving", U"do",     U"else",     U"foreign",
                       U"if",     U"import",  U"in",   U"infix",   U"infixl",   U"infixr", U"instance", U"let",
                       U"module", U"newtype", U"of",   U"then",    U"type",     U"where"},
    .tipos = {U"Bool", U"Char", U"Double", U"Float", U"Int", U"Integer", U"IO", U"Maybe", U"String", U"Either"},
    .constantes = {U"True", U"False", U"Nothing", U"Just"},
    .comentario_linea = {U"--"},
    .comillas = U"\"'",
    .extra_cuerpo = U"'",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// Shell
const Sintaxis SHELL{
    .bloque = std::nullopt,
    .palabras_clave = {U"case", U"do",       U"done",   U"elif", U"else",  U"esac",  U"exit",     U"export", U"fi",
                       U"for",  U"function", U"if",     U"in",   U"local", U"read",  U"readonly", U"return", U"select",
                       U"set",  U"shift",    U"source", U"then", U"trap",  U"unset", U"until",    U"while"},
    .tipos = {U"awk",  U"cat",  U"cd",   U"chmod", U"cp",    U"curl", U"cut",    U"echo",
              U"find", U"grep", U"head", U"ls",    U"mkdir", U"mv",   U"printf", U"rm",
              U"sed",  U"sort", U"tail", U"test",  U"tr",    U"uniq", U"wc",     U"xargs"},
    .constantes = {U"true", U"false"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"$",
    .prefijo_decorador = U"",
};

// SQL
const Sintaxis SQL{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"add",      U"all",    U"alter",    U"and",     U"as",         U"asc",         U"begin",
                       U"between",  U"by",     U"case",     U"commit",  U"constraint", U"create",      U"cross",
                       U"delete",   U"desc",   U"distinct", U"drop",    U"else",       U"end",         U"exists",
                       U"foreign",  U"from",   U"full",     U"group",   U"having",     U"if",          U"in",
                       U"index",    U"inner",  U"insert",   U"into",    U"is",         U"join",        U"key",
                       U"left",     U"like",   U"limit",    U"not",     U"null",       U"offset",      U"on",
                       U"or",       U"order",  U"outer",    U"primary", U"references", U"returning",   U"right",
                       U"rollback", U"select", U"set",      U"table",   U"then",       U"transaction", U"union",
                       U"unique",   U"update", U"using",    U"values",  U"view",       U"when",        U"where",
                       U"with"},
    .tipos = {U"bigint",   U"blob", U"boolean", U"bytea",     U"char",  U"date",    U"decimal", U"double",
              U"float",    U"int",  U"integer", U"json",      U"jsonb", U"numeric", U"real",    U"serial",
              U"smallint", U"text", U"time",    U"timestamp", U"uuid",  U"varchar"},
    .constantes = {U"true", U"false", U"null"},
    .comentario_linea = {U"--"},
    .comillas = U"'\"",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .ignora_mayusculas = true,
};

// Rhai
const Sintaxis RHAI{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"break",  U"const",  U"continue", U"do",    U"else", U"export", U"fn",
                       U"for",    U"if",     U"import",   U"in",    U"let",  U"loop",   U"private",
                       U"return", U"switch", U"this",     U"throw", U"try",  U"catch",  U"while"},
    .tipos = {U"bool", U"char", U"float", U"int", U"string", U"array", U"map", U"timestamp"},
    .constantes = {U"true", U"false", U"()"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// C#
const Sintaxis CSHARP{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"abstract", U"as",         U"async",     U"await",  U"base",     U"break",     U"case",
                       U"catch",    U"checked",    U"class",     U"const",  U"continue", U"default",   U"delegate",
                       U"do",       U"else",       U"enum",      U"event",  U"explicit", U"extern",    U"finally",
                       U"fixed",    U"for",        U"foreach",   U"get",    U"goto",     U"if",        U"implicit",
                       U"in",       U"interface",  U"internal",  U"is",     U"lock",     U"namespace", U"new",
                       U"operator", U"out",        U"override",  U"params", U"partial",  U"private",   U"protected",
                       U"public",   U"readonly",   U"record",    U"ref",    U"return",   U"sealed",    U"set",
                       U"sizeof",   U"stackalloc", U"static",    U"struct", U"switch",   U"this",      U"throw",
                       U"try",      U"typeof",     U"unchecked", U"unsafe", U"using",    U"var",       U"virtual",
                       U"void",     U"volatile",   U"when",      U"where",  U"while",    U"yield"},
    .tipos = {U"bool", U"byte", U"char", U"decimal", U"double", U"float", U"int", U"long", U"object", U"sbyte",
              U"short", U"string", U"uint", U"ulong", U"ushort", U"nint", U"nuint", U"dynamic"},
    .constantes = {U"true", U"false", U"null", U"value"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// Scala
const Sintaxis SCALA{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"abstract", U"case",    U"catch",     U"class",  U"def",     U"do",     U"else",
                       U"extends",  U"final",   U"finally",   U"for",    U"forSome", U"given",  U"if",
                       U"implicit", U"import",  U"lazy",      U"match",  U"new",     U"object", U"override",
                       U"package",  U"private", U"protected", U"return", U"sealed",  U"super",  U"then",
                       U"this",     U"throw",   U"trait",     U"try",    U"type",    U"using",  U"val",
                       U"var",      U"while",   U"with",      U"yield",  U"enum",    U"export", U"inline",
                       U"opaque"},
    .tipos = {U"Boolean", U"Byte",   U"Char", U"Double", U"Float",  U"Int",     U"Long",
              U"Short",   U"String", U"Unit", U"Any",    U"AnyRef", U"Nothing", U"Option",
              U"Either",  U"List",   U"Seq",  U"Map",    U"Set",    U"Vector"},
    .constantes = {U"true", U"false", U"null", U"None", U"Some", U"Nil"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// Dart
const Sintaxis DART{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"abstract", U"as",         U"assert", U"async",   U"await",     U"base",      U"break",
                       U"case",     U"catch",      U"class",  U"const",   U"continue",  U"covariant", U"default",
                       U"deferred", U"do",         U"else",   U"enum",    U"export",    U"extends",   U"extension",
                       U"external", U"factory",    U"final",  U"finally", U"for",       U"get",       U"hide",
                       U"if",       U"implements", U"import", U"in",      U"interface", U"is",        U"late",
                       U"library",  U"mixin",      U"new",    U"on",      U"operator",  U"part",      U"required",
                       U"rethrow",  U"return",     U"sealed", U"set",     U"show",      U"static",    U"super",
                       U"switch",   U"sync",       U"this",   U"throw",   U"try",       U"typedef",   U"var",
                       U"when",     U"while",      U"with",   U"yield"},
    .tipos = {U"bool", U"double", U"dynamic", U"int", U"num", U"void", U"String", U"List", U"Map", U"Set", U"Future",
              U"Stream", U"Object", U"Never", U"Iterable"},
    .constantes = {U"true", U"false", U"null"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// Nim
const Sintaxis NIM{
    .bloque = std::pair{std::u32string_view(U"#["), std::u32string_view(U"]#")},
    .palabras_clave = {U"addr",     U"and",      U"as",      U"asm",     U"bind",      U"block",     U"break",
                       U"case",     U"cast",     U"concept", U"const",   U"continue",  U"converter", U"defer",
                       U"discard",  U"distinct", U"div",     U"do",      U"elif",      U"else",      U"end",
                       U"enum",     U"except",   U"export",  U"finally", U"for",       U"from",      U"func",
                       U"if",       U"import",   U"in",      U"include", U"interface", U"is",        U"isnot",
                       U"iterator", U"let",      U"macro",   U"method",  U"mixin",     U"mod",       U"not",
                       U"notin",    U"object",   U"of",      U"or",      U"out",       U"proc",      U"ptr",
                       U"raise",    U"ref",      U"return",  U"shl",     U"shr",       U"static",    U"template",
                       U"try",      U"tuple",    U"type",    U"using",   U"var",       U"when",      U"while",
                       U"xor",      U"yield"},
    .tipos = {U"int",    U"int8",   U"int16",   U"int32", U"int64",   U"uint",      U"uint8",
              U"uint16", U"uint32", U"uint64",  U"float", U"float32", U"float64",   U"bool",
              U"char",   U"string", U"cstring", U"seq",   U"array",   U"openArray", U"pointer"},
    .constantes = {U"true", U"false", U"nil", U"result"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// Elixir
const Sintaxis ELIXIR{
    .bloque = std::nullopt,
    .palabras_clave = {U"after",        U"and",      U"case",    U"catch",    U"cond",      U"def",     U"defdelegate",
                       U"defexception", U"defguard", U"defimpl", U"defmacro", U"defmodule", U"defp",    U"defprotocol",
                       U"defstruct",    U"do",       U"else",    U"end",      U"fn",        U"for",     U"if",
                       U"import",       U"in",       U"not",     U"or",       U"quote",     U"raise",   U"receive",
                       U"require",      U"rescue",   U"throw",   U"try",      U"unless",    U"unquote", U"use",
                       U"when",         U"with"},
    .tipos = {U"atom", U"binary", U"bitstring", U"boolean", U"float", U"integer", U"list", U"map", U"pid", U"tuple"},
    .constantes = {U"true", U"false", U"nil"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"?!",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// Erlang
const Sintaxis ERLANG{
    .bloque = std::nullopt,
    .palabras_clave = {U"after", U"and",  U"andalso", U"band",   U"begin",   U"bnot", U"bor", U"bsl",  U"bsr",
                       U"bxor",  U"case", U"catch",   U"cond",   U"div",     U"end",  U"fun", U"if",   U"let",
                       U"not",   U"of",   U"or",      U"orelse", U"receive", U"rem",  U"try", U"when", U"xor"},
    .tipos = {U"atom", U"binary", U"boolean", U"float", U"integer", U"list", U"map", U"pid", U"tuple", U"term"},
    .constantes = {U"true", U"false", U"undefined", U"ok", U"error"},
    .comentario_linea = {U"%"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// Clojure
const Sintaxis CLOJURE{
    .bloque = std::nullopt,
    .palabras_clave = {U"def",       U"defn",    U"defn-",     U"defmacro", U"defmulti", U"defmethod", U"defprotocol",
                       U"defrecord", U"deftype", U"defstruct", U"do",       U"doseq",    U"dotimes",   U"fn",
                       U"for",       U"if",      U"if-let",    U"if-not",   U"let",      U"letfn",     U"loop",
                       U"ns",        U"quote",   U"recur",     U"require",  U"set!",     U"throw",     U"try",
                       U"catch",     U"finally", U"var",       U"when",     U"when-let", U"when-not",  U"while",
                       U"cond",      U"condp",   U"case",      U"->",       U"->>",      U"import",    U"in-ns",
                       U"reify",     U"binding"},
    .tipos = {},
    .constantes = {U"true", U"false", U"nil"},
    .comentario_linea = {U";"},
    .comillas = U"\"",
    .extra_cuerpo = U"-?!*+/><=",
    .extra_inicio = U":",
    .prefijo_decorador = U"",
};

// R
const Sintaxis ERRE{
    .bloque = std::nullopt,
    .palabras_clave = {U"break", U"else", U"for", U"function", U"if", U"in", U"next", U"repeat", U"return", U"while",
                       U"library", U"require", U"source", U"switch"},
    .tipos = {U"character", U"complex", U"double", U"integer", U"logical", U"numeric", U"raw", U"list", U"factor"},
    .constantes = {U"TRUE", U"FALSE", U"NULL", U"NA", U"Inf", U"NaN", U"T", U"F"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U".",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// Perl
const Sintaxis PERL{
    .bloque = std::nullopt,
    .palabras_clave = {U"and",   U"cmp",     U"continue", U"do",   U"else",      U"elsif",   U"eq",     U"eval",
                       U"exit",  U"for",     U"foreach",  U"ge",   U"gt",        U"if",      U"last",   U"le",
                       U"local", U"lt",      U"my",       U"ne",   U"next",      U"no",      U"not",    U"or",
                       U"our",   U"package", U"print",    U"redo", U"ref",       U"require", U"return", U"say",
                       U"sub",   U"unless",  U"until",    U"use",  U"wantarray", U"while",   U"qw",     U"qq"},
    .tipos = {U"scalar", U"defined", U"undef", U"bless"},
    .constantes = {U"__PACKAGE__", U"__END__", U"__DATA__", U"STDIN", U"STDOUT", U"STDERR"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"$@%",
    .prefijo_decorador = U"",
};

// Julia
const Sintaxis JULIA{
    .bloque = std::pair{std::u32string_view(U"#="), std::u32string_view(U"=#")},
    .palabras_clave = {U"abstract", U"baremodule", U"begin",   U"break",     U"catch",  U"const",   U"continue",
                       U"do",       U"else",       U"elseif",  U"end",       U"export", U"finally", U"for",
                       U"function", U"global",     U"if",      U"import",    U"in",     U"let",     U"local",
                       U"macro",    U"module",     U"mutable", U"primitive", U"quote",  U"return",  U"struct",
                       U"try",      U"type",       U"using",   U"where",     U"while"},
    .tipos = {U"Int",     U"Int8",    U"Int16", U"Int32", U"Int64",  U"UInt",   U"Float16",
              U"Float32", U"Float64", U"Bool",  U"Char",  U"String", U"Symbol", U"Array",
              U"Vector",  U"Matrix",  U"Dict",  U"Set",   U"Tuple",  U"Any"},
    .constantes = {U"true", U"false", U"nothing", U"missing", U"Inf", U"NaN"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"!",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// OCaml
const Sintaxis OCAML{
    .bloque = std::pair{std::u32string_view(U"(*"), std::u32string_view(U"*)")},
    .palabras_clave = {U"and",         U"as",       U"assert",  U"begin", U"class",     U"constraint", U"do",
                       U"done",        U"downto",   U"else",    U"end",   U"exception", U"external",   U"for",
                       U"fun",         U"function", U"functor", U"if",    U"in",        U"include",    U"inherit",
                       U"initializer", U"lazy",     U"let",     U"match", U"method",    U"module",     U"mutable",
                       U"new",         U"nonrec",   U"object",  U"of",    U"open",      U"private",    U"rec",
                       U"sig",         U"struct",   U"then",    U"to",    U"try",       U"type",       U"val",
                       U"virtual",     U"when",     U"while",   U"with"},
    .tipos = {U"bool", U"char", U"float", U"int", U"list", U"option", U"string", U"unit", U"array", U"ref"},
    .constantes = {U"true", U"false", U"None", U"Some", U"()"},
    .comentario_linea = {},
    .comillas = U"\"",
    .extra_cuerpo = U"'",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// Elisp
const Sintaxis ELISP{
    .bloque = std::nullopt,
    .palabras_clave = {U"defun",
                       U"defvar",
                       U"defcustom",
                       U"defconst",
                       U"defmacro",
                       U"defgroup",
                       U"defface",
                       U"lambda",
                       U"let",
                       U"let*",
                       U"if",
                       U"when",
                       U"unless",
                       U"cond",
                       U"while",
                       U"dolist",
                       U"dotimes",
                       U"progn",
                       U"prog1",
                       U"setq",
                       U"setq-default",
                       U"require",
                       U"provide",
                       U"interactive",
                       U"save-excursion",
                       U"with-current-buffer",
                       U"condition-case",
                       U"unwind-protect",
                       U"and",
                       U"or",
                       U"not",
                       U"quote"},
    .tipos = {},
    .constantes = {U"t", U"nil"},
    .comentario_linea = {U";"},
    .comillas = U"\"",
    .extra_cuerpo = U"-?!*+/><=",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// VimScript
const Sintaxis VIMSCRIPT{
    .bloque = std::nullopt,
    .palabras_clave = {U"if",      U"elseif",    U"else",        U"endif",    U"while",      U"endwhile", U"for",
                       U"endfor",  U"function",  U"endfunction", U"return",   U"let",        U"unlet",    U"call",
                       U"execute", U"set",       U"setlocal",    U"map",      U"nmap",       U"vmap",     U"imap",
                       U"noremap", U"nnoremap",  U"inoremap",    U"vnoremap", U"autocmd",    U"augroup",  U"source",
                       U"try",     U"catch",     U"endtry",      U"finally",  U"throw",      U"echo",     U"echom",
                       U"command", U"highlight", U"syntax",      U"normal",   U"vim9script", U"def",      U"enddef",
                       U"export",  U"import",    U"const",       U"var"},
    .tipos = {U"number", U"string", U"list", U"dict", U"func", U"bool", U"blob"},
    .constantes = {U"v:true", U"v:false", U"v:null"},
    .comentario_linea = {U"\"", U"#"},
    .comillas = U"'",
    .extra_cuerpo = U":#",
    .extra_inicio = U"&$",
    .prefijo_decorador = U"",
};

// Asm
const Sintaxis ASM{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"mov",     U"movq",   U"movl",   U"movb", U"lea",  U"push",  U"pop",     U"call",
                       U"ret",     U"jmp",    U"je",     U"jne",  U"jz",   U"jnz",   U"jg",      U"jl",
                       U"jge",     U"jle",    U"cmp",    U"test", U"add",  U"sub",   U"mul",     U"imul",
                       U"div",     U"idiv",   U"inc",    U"dec",  U"and",  U"or",    U"xor",     U"not",
                       U"shl",     U"shr",    U"sar",    U"nop",  U"hlt",  U"int",   U"syscall", U"leave",
                       U"section", U"global", U"extern", U"db",   U"dw",   U"dd",    U"dq",      U"equ",
                       U"times",   U"resb",   U"align",  U"byte", U"word", U"dword", U"qword"},
    .tipos = {U"rax", U"rbx", U"rcx", U"rdx", U"rsi", U"rdi", U"rsp", U"rbp", U"eax",  U"ebx",  U"ecx",  U"edx",
              U"esi", U"edi", U"esp", U"ebp", U"ax",  U"bx",  U"cx",  U"dx",  U"al",   U"bl",   U"cl",   U"dl",
              U"r8",  U"r9",  U"r10", U"r11", U"r12", U"r13", U"r14", U"r15", U"xmm0", U"xmm1", U"xmm2", U"xmm3"},
    .constantes = {},
    .comentario_linea = {U";", U"#", U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"%.",
    .prefijo_decorador = U"",
};

// PowerShell
const Sintaxis POWERSHELL{
    .bloque = std::pair{std::u32string_view(U"<#"), std::u32string_view(U"#>")},
    .palabras_clave = {U"begin",        U"break",   U"catch",   U"class",   U"continue", U"data", U"do",
                       U"dynamicparam", U"else",    U"elseif",  U"end",     U"enum",     U"exit", U"filter",
                       U"finally",      U"for",     U"foreach", U"from",    U"function", U"if",   U"in",
                       U"param",        U"process", U"return",  U"switch",  U"throw",    U"trap", U"try",
                       U"until",        U"using",   U"while",   U"workflow"},
    .tipos = {U"string", U"int", U"long", U"bool", U"double", U"decimal", U"char", U"byte", U"array", U"hashtable",
              U"psobject", U"scriptblock", U"void"},
    .constantes = {U"$true", U"$false", U"$null", U"$_", U"$args", U"$PSItem"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"-",
    .extra_inicio = U"$",
    .prefijo_decorador = U"",
    .ignora_mayusculas = true,
};

// Batch
const Sintaxis BATCH{
    .bloque = std::nullopt,
    .palabras_clave = {U"call",  U"echo", U"endlocal",   U"exit",    U"for",   U"goto",     U"if",
                       U"in",    U"do",   U"not",        U"pause",   U"set",   U"setlocal", U"shift",
                       U"start", U"cd",   U"copy",       U"del",     U"dir",   U"md",       U"rd",
                       U"ren",   U"type", U"errorlevel", U"defined", U"exist", U"else"},
    .tipos = {},
    .constantes = {U"nul", U"on", U"off"},
    .comentario_linea = {U"rem ", U"::"},
    .comillas = U"\"",
    .extra_cuerpo = U"",
    .extra_inicio = U"%",
    .prefijo_decorador = U"",
    .ignora_mayusculas = true,
};

// Make
const Sintaxis MAKE{
    .bloque = std::nullopt,
    .palabras_clave = {U"ifeq",     U"ifneq",    U"ifdef",    U"ifndef",   U"else",      U"endif",
                       U"include",  U"-include", U"sinclude", U"define",   U"endef",     U"export",
                       U"unexport", U"override", U"vpath",    U"wildcard", U"shell",     U"patsubst",
                       U"subst",    U"foreach",  U"call",     U"eval",     U"value",     U"origin",
                       U"notdir",   U"dir",      U"basename", U"suffix",   U"addprefix", U"addsuffix"},
    .tipos = {},
    .constantes = {},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"-",
    .extra_inicio = U"$.@",
    .prefijo_decorador = U"",
};

// CMake
const Sintaxis CMAKE{
    .bloque = std::nullopt,
    .palabras_clave = {U"add_executable",
                       U"add_library",
                       U"add_subdirectory",
                       U"add_custom_command",
                       U"add_custom_target",
                       U"add_definitions",
                       U"cmake_minimum_required",
                       U"else",
                       U"elseif",
                       U"endforeach",
                       U"endfunction",
                       U"endif",
                       U"endmacro",
                       U"endwhile",
                       U"find_package",
                       U"find_library",
                       U"foreach",
                       U"function",
                       U"if",
                       U"include",
                       U"include_directories",
                       U"install",
                       U"list",
                       U"macro",
                       U"message",
                       U"option",
                       U"project",
                       U"return",
                       U"set",
                       U"set_target_properties",
                       U"string",
                       U"target_compile_options",
                       U"target_include_directories",
                       U"target_link_libraries",
                       U"while"},
    .tipos = {U"BOOL", U"STRING", U"PATH", U"FILEPATH", U"INTERNAL", U"PUBLIC", U"PRIVATE", U"INTERFACE"},
    .constantes = {U"ON", U"OFF", U"TRUE", U"FALSE", U"NOTFOUND", U"REQUIRED", U"QUIET"},
    .comentario_linea = {U"#"},
    .comillas = U"\"",
    .extra_cuerpo = U"",
    .extra_inicio = U"$",
    .prefijo_decorador = U"",
    .ignora_mayusculas = true,
};

// Dockerfile
const Sintaxis DOCKERFILE{
    .bloque = std::nullopt,
    .palabras_clave = {U"FROM", U"RUN", U"CMD", U"LABEL", U"MAINTAINER", U"EXPOSE", U"ENV", U"ADD", U"COPY",
                       U"ENTRYPOINT", U"VOLUME", U"USER", U"WORKDIR", U"ARG", U"ONBUILD", U"STOPSIGNAL", U"HEALTHCHECK",
                       U"SHELL", U"AS"},
    .tipos = {},
    .constantes = {},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"$",
    .prefijo_decorador = U"",
    .ignora_mayusculas = true,
};

// Nix
const Sintaxis NIX{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"assert", U"else", U"if", U"in", U"inherit", U"let", U"or", U"rec", U"then", U"with", U"import",
                       U"builtins", U"derivation", U"mkDerivation"},
    .tipos = {},
    .constantes = {U"true", U"false", U"null"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"-'",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// Terraform
const Sintaxis HCL{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"resource", U"provider", U"variable", U"output", U"module", U"data", U"locals", U"terraform",
                       U"for", U"for_each", U"if", U"in", U"dynamic", U"content", U"depends_on", U"count",
                       U"provisioner", U"backend", U"required_providers"},
    .tipos = {U"string", U"number", U"bool", U"list", U"map", U"set", U"object", U"tuple", U"any"},
    .constantes = {U"true", U"false", U"null"},
    .comentario_linea = {U"#", U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"-",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// Protobuf
const Sintaxis PROTO{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"syntax",   U"package", U"import",     U"option",   U"message",  U"enum",  U"service",
                       U"rpc",      U"returns", U"repeated",   U"optional", U"required", U"oneof", U"map",
                       U"reserved", U"extend",  U"extensions", U"public",   U"weak",     U"stream"},
    .tipos = {U"double", U"float", U"int32", U"int64", U"uint32", U"uint64", U"sint32", U"sint64", U"fixed32",
              U"fixed64", U"sfixed32", U"sfixed64", U"bool", U"string", U"bytes"},
    .constantes = {U"true", U"false"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// GraphQL
const Sintaxis GRAPHQL{
    .bloque = std::nullopt,
    .palabras_clave = {U"query", U"mutation", U"subscription", U"fragment", U"on", U"type", U"input", U"enum",
                       U"interface", U"union", U"schema", U"scalar", U"implements", U"extend", U"directive",
                       U"repeatable"},
    .tipos = {U"Int", U"Float", U"String", U"Boolean", U"ID"},
    .constantes = {U"true", U"false", U"null"},
    .comentario_linea = {U"#"},
    .comillas = U"\"",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// TeX
const Sintaxis TEX{
    .bloque = std::nullopt,
    .palabras_clave = {U"\\begin",          U"\\end",        U"\\documentclass",
                       U"\\usepackage",     U"\\section",    U"\\subsection",
                       U"\\subsubsection",  U"\\chapter",    U"\\part",
                       U"\\paragraph",      U"\\newcommand", U"\\renewcommand",
                       U"\\newenvironment", U"\\label",      U"\\ref",
                       U"\\cite",           U"\\item",       U"\\textbf",
                       U"\\textit",         U"\\emph",       U"\\includegraphics",
                       U"\\input",          U"\\include",    U"\\caption",
                       U"\\footnote",       U"\\title",      U"\\author",
                       U"\\date",           U"\\maketitle"},
    .tipos = {},
    .constantes = {},
    .comentario_linea = {U"%"},
    .comillas = U"",
    .extra_cuerpo = U"",
    .extra_inicio = U"\\",
    .prefijo_decorador = U"",
};

// Groovy
const Sintaxis GROOVY{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"abstract",  U"as",       U"assert",     U"break",   U"case",      U"catch",
                       U"class",     U"const",    U"continue",   U"def",     U"default",   U"do",
                       U"else",      U"enum",     U"extends",    U"final",   U"finally",   U"for",
                       U"goto",      U"if",       U"implements", U"import",  U"in",        U"instanceof",
                       U"interface", U"native",   U"new",        U"package", U"private",   U"protected",
                       U"public",    U"return",   U"static",     U"super",   U"switch",    U"synchronized",
                       U"this",      U"throw",    U"throws",     U"trait",   U"transient", U"try",
                       U"void",      U"volatile", U"while"},
    .tipos = {U"boolean", U"byte", U"char", U"double", U"float", U"int", U"long", U"short", U"String", U"List", U"Map",
              U"Set", U"Object", U"BigDecimal", U"BigInteger"},
    .constantes = {U"true", U"false", U"null", U"it"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .triple_comilla = true,
    .mayuscula_es_tipo = true,
};

// Crystal
const Sintaxis CRYSTAL{
    .bloque = std::nullopt,
    .palabras_clave = {U"abstract",   U"alias",
                       U"annotation", U"as",
                       U"begin",      U"break",
                       U"case",       U"class",
                       U"def",        U"do",
                       U"else",       U"elsif",
                       U"end",        U"ensure",
                       U"enum",       U"extend",
                       U"for",        U"fun",
                       U"if",         U"in",
                       U"include",    U"instance_sizeof",
                       U"is_a?",      U"lib",
                       U"macro",      U"module",
                       U"next",       U"of",
                       U"out",        U"pointerof",
                       U"private",    U"protected",
                       U"require",    U"rescue",
                       U"return",     U"select",
                       U"self",       U"sizeof",
                       U"struct",     U"super",
                       U"then",       U"type",
                       U"typeof",     U"uninitialized",
                       U"union",      U"unless",
                       U"until",      U"when",
                       U"while",      U"with",
                       U"yield"},
    .tipos = {U"Bool", U"Char", U"Float32", U"Float64", U"Int8", U"Int16", U"Int32", U"Int64", U"UInt8", U"UInt16",
              U"UInt32", U"UInt64", U"String", U"Symbol", U"Array", U"Hash", U"Set", U"Tuple", U"Nil"},
    .constantes = {U"true", U"false", U"nil"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"?!",
    .extra_inicio = U"@",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// (none)
const Sintaxis RUST{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {U"as",     U"async", U"await",  U"break",  U"const",  U"continue",   U"crate", U"dyn",
                       U"else",   U"enum",  U"extern", U"fn",     U"for",    U"if",         U"impl",  U"in",
                       U"let",    U"loop",  U"match",  U"mod",    U"move",   U"mut",        U"pub",   U"ref",
                       U"return", U"self",  U"Self",   U"static", U"struct", U"super",      U"trait", U"type",
                       U"unsafe", U"use",   U"where",  U"while",  U"yield",  U"macro_rules"},
    .tipos = {U"bool",   U"char", U"f32", U"f64", U"i8",      U"i16",  U"i32",     U"i64",     U"i128",    U"isize",
              U"str",    U"u8",   U"u16", U"u32", U"u64",     U"u128", U"usize",   U"String",  U"Vec",     U"Option",
              U"Result", U"Box",  U"Arc", U"Rc",  U"RefCell", U"Cell", U"HashMap", U"HashSet", U"BTreeMap"},
    .constantes = {U"true", U"false", U"None", U"Some", U"Ok", U"Err"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"!",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

// (none)
const Sintaxis PYTHON{
    .bloque = std::nullopt,
    .palabras_clave = {U"and",      U"as",    U"assert",   U"async", U"await",  U"break",  U"class",
                       U"continue", U"def",   U"del",      U"elif",  U"else",   U"except", U"finally",
                       U"for",      U"from",  U"global",   U"if",    U"import", U"in",     U"is",
                       U"lambda",   U"match", U"nonlocal", U"not",   U"or",     U"pass",   U"raise",
                       U"return",   U"try",   U"while",    U"with",  U"yield"},
    .tipos = {U"bool", U"bytes", U"dict", U"float", U"int", U"list", U"set", U"str", U"tuple", U"object"},
    .constantes = {U"True", U"False", U"None", U"self", U"cls"},
    .comentario_linea = {U"#"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"@",
    .triple_comilla = true,
};

// JSON tokenizer
const Sintaxis JSON{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {},
    .tipos = {},
    .constantes = {U"true", U"false", U"null"},
    .comentario_linea = {U"//"},
    .comillas = U"\"",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
};

// notation tokenizer
const Sintaxis QOBJ{
    .bloque = std::pair{std::u32string_view(U"/*"), std::u32string_view(U"*/")},
    .palabras_clave = {},
    .tipos = {},
    .constantes = {U"true", U"false", U"None", U"Some"},
    .comentario_linea = {U"//"},
    .comillas = U"\"'",
    .extra_cuerpo = U"",
    .extra_inicio = U"",
    .prefijo_decorador = U"",
    .mayuscula_es_tipo = true,
};

}  // namespace glimra_widget_text_editor_core::sintaxis
