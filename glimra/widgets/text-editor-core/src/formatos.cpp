// The tokenizers written for one format each.
#include <algorithm>
#include <string>

#include "glimra_widget_text_editor_core/chars.hpp"
#include "glimra_widget_text_editor_core/sintaxis.hpp"
#include "lineas.hpp"

namespace glimra_widget_text_editor_core::sintaxis {

using highlight::fill_gaps;
using highlight::iterate_lines;
using namespace lineas;

namespace {

// es_digito or an ASCII letter from a to f in either case; used for colour literals such as
// "#fff".
bool es_hex(char32_t c) { return es_digito(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

// Index of the first char at or after `from` that is not U+0020.
std::size_t tras_espacios(std::u32string_view cs, std::size_t from) {
  while (from < cs.size() && cs[from] == U' ') ++from;
  return from;
}

// Returns cs.size() when the line is empty or all whitespace, which callers test to treat the line
// as blank.
std::size_t primera_no_blanca(std::u32string_view cs) {
  std::size_t v = 0;
  while (v < cs.size() && chars::is_white_space(cs[v])) ++v;
  return v;
}

// Returns `from` unchanged when p fails on the first char or `from` is already at the end.
template <class Pred>
std::size_t mientras(std::u32string_view cs, std::size_t from, Pred p) {
  while (from < cs.size() && p(cs[from])) ++from;
  return from;
}

// A `from` at or past the end finds nothing.
std::optional<std::size_t> buscar_car(std::u32string_view cs, std::size_t from, char32_t c) {
  const std::size_t k = cs.find(c, from);
  if (k == std::u32string_view::npos) return std::nullopt;
  return k;
}

// Spans of a tokenizer run whose classes are rewritten where the char after a span (past
// spaces) is a colon.
Lines con_dos_puntos(std::string_view text, const Sintaxis& t, SpanKind from, SpanKind to) {
  // The table tokenizer runs first; each line is then decoded again because its spans hold char
  // offsets, not byte offsets.
  Lines out = tokenizar(text, t);
  const auto lines = iterate_lines(text);
  // The loop stops at whichever of the span lines and text lines runs out first.
  for (std::size_t i = 0; i < out.size() && i < lines.size(); ++i) {
    bool any = false;
    for (const Span& s : out[i]) any = any || s.kind == from;
    // A line with no span of the `from` class is not decoded at all.
    if (!any) continue;
    const std::u32string cs = chars::to_u32(lines[i]);
    for (Span& s : out[i]) {
      if (s.kind != from) continue;
      // Only U+0020 is skipped, so in JSON `"k" : 1` the key becomes `to`, but a tab before the
      // colon leaves it as `from`.
      const std::size_t k = tras_espacios(cs, s.end);
      if (k < cs.size() && cs[k] == U':') s.kind = to;
    }
  }
  return out;
}

// Scans a TOML value from u to the end of the line; a char that starts no token advances one step
// and gets no span, so fill_gaps makes it Plain.
void valor_toml(std::u32string_view cs, std::size_t u, std::vector<Span>& spans) {
  const std::size_t n = cs.size();
  while (u < n) {
    const char32_t c = cs[u];
    std::size_t e = u + 1;
    if (c == U'"' || c == U'\'') {
      e = fin_de_cadena(cs, u);
      spans.push_back({u, e, SpanKind::StringLiteral});
    } else if (c == U'#') {
      // '#' anywhere in a value starts a comment to the end of the line, and nothing after it is
      // scanned.
      spans.push_back({u, n, SpanKind::Comment});
      return;
    } else if (es_digito(c)) {
      // Signs, letters, dots and colons stay inside the number, so "0x1F" or "1e+3" forms a single
      // Constant.
      e = mientras(cs, e, [](char32_t d) {
        return es_digito(d) || es_letra_ascii(d) || d == U'+' || d == U'-' || d == U'.' || d == U':';
      });
      spans.push_back({u, e, SpanKind::Constant});
    } else if (es_alfabetica(c)) {
      e = mientras(cs, e, [](char32_t d) { return chars::is_alnum(d) || d == U'_' || d == U'-'; });
      const std::u32string_view w = cs.substr(u, e - u);
      // Only the exact lowercase words true and false are constants; any other bare word is an
      // Identifier.
      spans.push_back({u, e, w == U"true" || w == U"false" ? SpanKind::Constant : SpanKind::Identifier});
    } else if (std::u32string_view(U"[]{},").find(c) != std::u32string_view::npos) {
      spans.push_back({u, e, SpanKind::Punctuation});
    }
    u = e;
  }
}

// With `ini` set, ';' at the start of a line also opens a comment, as in INI files.
std::vector<Span> linea_toml(std::u32string_view cs, bool ini) {
  const std::size_t n = cs.size();
  std::vector<Span> spans;
  const std::size_t i = primera_no_blanca(cs);
  // A blank line becomes one Plain span that covers its whitespace.
  if (i == n) return fill_gaps({}, n);
  const char32_t c = cs[i];
  if (c == U'#' || (ini && c == U';')) {
    spans.push_back({i, n, SpanKind::Comment});
  } else if (c == U'[') {
    // A header covers up to its first ']', or to the end of the line when unclosed; the rest is
    // scanned as a value, so a trailing comment is still found.
    const auto k = buscar_car(cs, i, U']');
    const std::size_t end = k ? *k + 1 : n;
    spans.push_back({i, end, SpanKind::Type});
    valor_toml(cs, end, spans);
  } else if (const auto j = buscar_car(cs, 0, U'=')) {
    // The key runs from column 0 to the first '=', including leading and inner spaces: "name = 1"
    // gives Function [0,5), Operator [5,6), then a value from 6.
    spans.push_back({0, *j, SpanKind::Function});
    spans.push_back({*j, *j + 1, SpanKind::Operator});
    valor_toml(cs, *j + 1, spans);
  } else {
    valor_toml(cs, 0, spans);
  }
  return fill_gaps(std::move(spans), n);
}

std::vector<Span> linea_yaml(std::u32string_view cs) {
  const std::size_t n = cs.size();
  std::vector<Span> spans;
  const std::size_t i = primera_no_blanca(cs);
  if (i == n) return fill_gaps({}, n);
  if (cs[i] == U'#') return fill_gaps({{i, n, SpanKind::Comment}}, n);
  std::size_t s = i;
  // Each "- " marker becomes its own span, so "- - x" marks both dashes; a lone '-' at the end of
  // the line also counts.
  while (s < n && cs[s] == U'-' && (s + 1 == n || cs[s + 1] == U' ')) {
    spans.push_back({s, s + 1, SpanKind::Punctuation});
    s = tras_espacios(cs, s + 1);
  }
  // A document marker after any dashes makes the rest of the line Punctuation.
  if (en(cs, s, U"---") || en(cs, s, U"...")) {
    spans.push_back({s, n, SpanKind::Punctuation});
    return fill_gaps(std::move(spans), n);
  }
  std::size_t u = s;
  for (std::size_t k = s; k < n; ++k) {
    if (cs[k] == U':' && (k + 1 == n || cs[k + 1] == U' ' || cs[k + 1] == U'\t')) {
      spans.push_back({s, k, SpanKind::Function});
      spans.push_back({k, k + 1, SpanKind::Operator});
      u = k + 1;
      break;
    }
  }
  auto palabra = [](char32_t d) { return chars::is_alnum(d) || d == U'-' || d == U'.' || d == U'_'; };
  while (u < n) {
    const char32_t c = cs[u];
    std::size_t e = u + 1;
    if (c == U'"' || c == U'\'') {
      e = fin_de_cadena(cs, u);
      spans.push_back({u, e, SpanKind::StringLiteral});
    } else if (c == U'#' && (u == 0 || chars::is_white_space(cs[u - 1]))) {
      // '#' opens a comment only at column 0 or after whitespace, so "a#b" stays one word.
      spans.push_back({u, n, SpanKind::Comment});
      break;
    } else if (c == U'&' || c == U'*') {
      // An anchor (&name) or alias (*name) becomes Type, sigil included.
      e = mientras(cs, e, [](char32_t d) { return chars::is_alnum(d) || d == U'_' || d == U'-'; });
      spans.push_back({u, e, SpanKind::Type});
    } else if (es_digito(c)) {
      e = mientras(cs, e,
                   [](char32_t d) { return es_digito(d) || es_letra_ascii(d) || d == U'-' || d == U'.' || d == U':'; });
      spans.push_back({u, e, SpanKind::Constant});
    } else if (es_alfabetica(c) || c == U'~') {
      // '~' can start a word only so the lone "~" can match kConst; the word chars exclude '~', so
      // "~" stands alone.
      e = mientras(cs, e, palabra);
      // Matching is case-sensitive, so "yes" is a Constant but "Yes" is Plain.
      static constexpr std::u32string_view kConst[] = {U"true", U"false", U"null", U"yes", U"no", U"on", U"off", U"~"};
      const std::u32string_view w = cs.substr(u, e - u);
      const bool constante = std::find(std::begin(kConst), std::end(kConst), w) != std::end(kConst);
      spans.push_back({u, e, constante ? SpanKind::Constant : SpanKind::Plain});
    }
    u = e;
  }
  return fill_gaps(std::move(spans), n);
}

// Searches of one line that remember where a needle stopped occurring, so a line full of
// unmatched delimiters costs linear time, not quadratic.
class Buscador {
 public:
  explicit Buscador(std::u32string_view cs) : cs_(cs) {}
  // Once a needle has been missing from some offset onward, it is missing from any later offset as
  // well, so no second scan is needed.
  std::optional<std::size_t> operator()(std::size_t from, std::u32string_view needle) {
    for (const auto& [n, f] : agotados_)
      if (n == needle && from >= f) return std::nullopt;
    const auto k = buscar(cs_, from, needle);
    // Only misses are recorded; a hit gives no bound for later searches.
    if (!k) agotados_.emplace_back(needle, from);
    return k;
  }

 private:
  std::u32string_view cs_;
  // Views of the needles, paired with the offset from which each was absent; the needles and the
  // line must outlive the Buscador.
  std::vector<std::pair<std::u32string_view, std::size_t>> agotados_;
};

void inline_markdown(std::u32string_view cs, std::size_t u, std::vector<Span>& spans) {
  const std::size_t n = cs.size();
  Buscador busca(cs);
  while (u < n) {
    const char32_t c = cs[u];
    std::size_t e = u + 1;
    // A doubled delimiter looks for a doubled close: "**a**" finds "**" at 3 and gives Type [0,5);
    // with no close, e stays u + 1 and the char is left Plain.
    if (c == U'*' || c == U'_') {
      const std::size_t len = u + 1 < n && cs[u + 1] == c ? 2 : 1;
      const std::u32string_view delim =
          c == U'*' ? std::u32string_view(U"**").substr(0, len) : std::u32string_view(U"__").substr(0, len);
      if (const auto k = busca(u + len, delim)) {
        e = *k + len;
        spans.push_back({u, e, SpanKind::Type});
      }
    } else if (c == U'[') {
      if (const auto k = busca(u + 1, U"]")) {
        spans.push_back({u, *k + 1, SpanKind::Function});
        e = *k + 1;
        // A '(' right after the ']' starts the link target, which runs to ')' or, when unclosed,
        // to the end of the line.
        if (e < n && cs[e] == U'(') {
          const auto m = busca(e, U")");
          const std::size_t end = m ? *m + 1 : n;
          spans.push_back({e, end, SpanKind::StringLiteral});
          e = end;
        }
      }
    } else if (c == U'`') {
      // Backtick spans use a plain search, so an unclosed code span runs to the end of the line.
      const auto k = buscar_car(cs, u + 1, U'`');
      e = k ? *k + 1 : n;
      spans.push_back({u, e, SpanKind::StringLiteral});
    } else if (c == U'|') {
      spans.push_back({u, e, SpanKind::Punctuation});
    }
    u = e;
  }
}

std::vector<Span> linea_markdown(std::u32string_view cs, bool& fence) {
  const std::size_t n = cs.size();
  const std::size_t v = primera_no_blanca(cs);
  // Whole-line classes are kept even on an empty line.
  if (en(cs, v, U"```") || en(cs, v, U"~~~")) {
    // The fence state lives in the caller and carries over to later lines; it toggles on both the
    // opening and the closing fence line.
    fence = !fence;
    return {Span{0, n, SpanKind::Comment}};
  }
  if (fence) return {Span{0, n, SpanKind::StringLiteral}};
  if (v == n) return fill_gaps({}, n);
  const char32_t c = cs[v];
  if (c == U'>') return {Span{0, n, SpanKind::Comment}};
  if (c == U'#') return {Span{0, n, SpanKind::Keyword}};
  // A thematic break needs more than two chars from its first non-blank char and only copies of
  // that char or whitespace after it, so "- - -" is a rule; this is tested before list markers.
  if (n - v > 2 && std::u32string_view(U"*-=_").find(c) != std::u32string_view::npos &&
      std::all_of(cs.begin() + static_cast<std::ptrdiff_t>(v) + 1, cs.end(),
                  [&](char32_t d) { return d == c || chars::is_white_space(d); }))
    return {Span{0, n, SpanKind::Punctuation}};
  std::vector<Span> spans;
  std::size_t u = v;
  // A bullet needs a space after its marker, so "-x" is scanned as inline text.
  if ((c == U'*' || c == U'+' || c == U'-') && v + 1 < n && cs[v + 1] == U' ') {
    spans.push_back({v, v + 1, SpanKind::Punctuation});
    u = v + 1;
  } else if (es_digito(c)) {
    // "12." or "3)" is a list marker; digits with no '.' or ')' leave u at v and are scanned
    // inline.
    const std::size_t k = mientras(cs, v, es_digito);
    if (k < n && (cs[k] == U'.' || cs[k] == U')')) {
      spans.push_back({v, k + 1, SpanKind::Punctuation});
      u = k + 1;
    }
  }
  inline_markdown(cs, u, spans);
  return fill_gaps(std::move(spans), n);
}

// The colon admits namespaced names such as "xlink:href".
bool nombre_marcado(char32_t d) { return chars::is_alnum(d) || d == U'-' || d == U':' || d == U'_'; }

// `comment` and `tag` live in the caller, so a comment or a tag's attributes can carry on over
// several lines.
std::vector<Span> linea_marcado(std::u32string_view cs, bool& comment, bool& tag) {
  const std::size_t n = cs.size();
  std::vector<Span> spans;
  std::size_t u = 0;
  while (u < n) {
    const char32_t c = cs[u];
    std::size_t e = u + 1;
    if (comment) {
      // Without "-->" on this line, the rest of the line is comment and the state stays set.
      const auto k = buscar(cs, u, U"-->");
      if (!k) {
        spans.push_back({u, n, SpanKind::Comment});
        break;
      }
      e = *k + 3;
      spans.push_back({u, e, SpanKind::Comment});
      comment = false;
    } else if (tag) {
      if (c == U'"' || c == U'\'') {
        e = fin_de_cadena(cs, u);
        spans.push_back({u, e, SpanKind::StringLiteral});
      } else if (c == U'/' || c == U'=') {
        spans.push_back({u, e, SpanKind::Operator});
      } else if (c == U'>') {
        spans.push_back({u, e, SpanKind::Punctuation});
        tag = false;
      } else if (es_alfabetica(c) || c == U'_') {
        e = mientras(cs, e, nombre_marcado);
        spans.push_back({u, e, SpanKind::Function});
      }
    } else if (c == U'&') {
      // An entity needs a ';' at most 11 chars after the '&': "&amp;" becomes Constant [u, u+5);
      // otherwise the '&' is left Plain.
      for (std::size_t j = u + 1; j <= u + 11 && j < n; ++j) {
        if (cs[j] == U';') {
          e = j + 1;
          spans.push_back({u, e, SpanKind::Constant});
          break;
        }
      }
    } else if (c == U'<') {
      // u does not advance, so the next pass scans in comment state from the '<' and "<!--"
      // becomes part of the Comment span.
      if (en(cs, u + 1, U"!--")) {
        comment = true;
        continue;  // the comment is scanned from its "<"
      }
      // A '!', '/' or '?' after '<' joins the Punctuation span, and the element name after it
      // becomes Keyword.
      if (e < n && (cs[e] == U'!' || cs[e] == U'/' || cs[e] == U'?')) ++e;
      spans.push_back({u, e, SpanKind::Punctuation});
      const std::size_t f = mientras(cs, e, nombre_marcado);
      if (f > e) spans.push_back({e, f, SpanKind::Keyword});
      e = f;
      // Chars after the name are read as attributes until a '>'; in tag state, spaces and other
      // chars just advance.
      tag = true;
    }
    u = e;
  }
  return fill_gaps(std::move(spans), n);
}

std::vector<Span> linea_css(std::u32string_view cs, bool& comment, bool& block) {
  const std::size_t n = cs.size();
  std::vector<Span> spans;
  std::size_t u = 0;
  while (u < n) {
    const char32_t c = cs[u];
    std::size_t e = u + 1;
    // Zero at the end of the line, so the two-char tests fail there.
    const char32_t next = e < n ? cs[e] : 0;
    if (comment) {
      const auto k = buscar(cs, u, U"*/");
      if (!k) {
        spans.push_back({u, n, SpanKind::Comment});
        break;
      }
      e = *k + 2;
      spans.push_back({u, e, SpanKind::Comment});
      comment = false;
    } else if (c == U'/' && next == U'*') {
      // u does not advance, so the comment is scanned in comment state from its "/".
      comment = true;
      continue;  // the comment is scanned from its "/"
    } else if (c == U'/' && next == U'/') {
      spans.push_back({u, n, SpanKind::Comment});
      break;
    } else if (c == U'"' || c == U'\'') {
      e = fin_de_cadena(cs, u);
      spans.push_back({u, e, SpanKind::StringLiteral});
    } else if (c == U'#' && block && es_hex(next)) {
      // Only inside a block does '#' plus hex become a colour; outside a block, "#main" falls to
      // the selector branch as Type.
      e = mientras(cs, e, es_hex);
      spans.push_back({u, e, SpanKind::Constant});
    } else if (c == U'@') {
      e = mientras(cs, e, [](char32_t d) { return chars::is_alnum(d) || d == U'-'; });
      spans.push_back({u, e, SpanKind::Keyword});
    } else if (c == U'{' || c == U'}') {
      spans.push_back({u, e, SpanKind::Punctuation});
      // Nesting is not counted: any '}' clears `block`, even inside an enclosing block.
      block = c == U'{';
    } else if (es_digito(c)) {
      // Units and percentages stay with the number: "12px", "50%", "1.5em".
      e = mientras(cs, e, [](char32_t d) { return es_digito(d) || es_letra_ascii(d) || d == U'%' || d == U'.'; });
      spans.push_back({u, e, SpanKind::Constant});
    } else if (es_alfabetica(c) || c == U'#' || c == U'$' || c == U'-' || c == U'.') {
      e = mientras(cs, e, [](char32_t d) {
        return chars::is_alnum(d) || d == U'#' || d == U'$' || d == U'-' || d == U'.' || d == U'_';
      });
      SpanKind k = SpanKind::Type;
      // Outside a block a word is a selector (Type); inside, it is a property (Function) when a
      // colon follows past spaces, as in "color : red", and otherwise a value (Identifier).
      if (block) {
        const std::size_t j = tras_espacios(cs, e);
        k = j < n && cs[j] == U':' ? SpanKind::Function : SpanKind::Identifier;
      }
      spans.push_back({u, e, k});
    } else if (c == U':' || c == U';' || c == U',') {
      spans.push_back({u, e, SpanKind::Punctuation});
    }
    u = e;
  }
  return fill_gaps(std::move(spans), n);
}

template <class F>
Lines por_linea(std::string_view text, F f) {
  Lines out;
  // Lines are handed to f in order, which matters because the lambdas below carry state from one
  // line to the next by reference.
  for (std::string_view l : iterate_lines(text)) out.push_back(f(chars::to_u32(l)));
  return out;
}

}  // namespace

// A string literal followed by a colon is an object key.
Lines json(std::string_view text) { return con_dos_puntos(text, JSON, SpanKind::StringLiteral, SpanKind::Function); }

Lines qobj(std::string_view text) { return con_dos_puntos(text, QOBJ, SpanKind::Identifier, SpanKind::Function); }

Lines toml(std::string_view text, bool ini) {
  return por_linea(text, [&](std::u32string_view cs) { return linea_toml(cs, ini); });
}

Lines yaml(std::string_view text) { return por_linea(text, linea_yaml); }

// The fence starts closed on each call, so fences come out right only when the text is highlighted
// from its start.
Lines markdown(std::string_view text) {
  bool fence = false;
  return por_linea(text, [&](std::u32string_view cs) { return linea_markdown(cs, fence); });
}

Lines marcado(std::string_view text) {
  bool comment = false, tag = false;
  return por_linea(text, [&](std::u32string_view cs) { return linea_marcado(cs, comment, tag); });
}

Lines css(std::string_view text) {
  bool comment = false, block = false;
  return por_linea(text, [&](std::u32string_view cs) { return linea_css(cs, comment, block); });
}

Lines diff(std::string_view text) {
  Lines out;
  for (std::string_view l : iterate_lines(text)) {
    SpanKind k = SpanKind::Plain;
    // "+++" and "---" are tested before a single '+' or '-', so file headers are not read as added
    // or removed lines.
    if (l.starts_with("+++") || l.starts_with("---"))
      k = SpanKind::Keyword;
    else if (l.starts_with("@@"))
      k = SpanKind::Function;
    else if (l.starts_with("+"))
      k = SpanKind::StringLiteral;
    else if (l.starts_with("-"))
      k = SpanKind::Constant;
    else if (l.starts_with("diff ") || l.starts_with("index "))
      k = SpanKind::Type;
    // Each diff line is a single span covering its whole length.
    out.push_back({Span{0, contar(l), k}});
  }
  return out;
}

}  // namespace glimra_widget_text_editor_core::sintaxis
