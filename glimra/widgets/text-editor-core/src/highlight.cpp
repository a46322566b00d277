/*
 * Maps file names and language names to a Language and sends text to the tokenizer chosen for it,
 * which yields Lines, one list of char-offset spans per line. The Language values index kMiembros,
 * so rotulo and from_cell_language depend on the table order matching the enum.
 * Highlighter::highlight handles Rust and Python with tree-sitter, WAT here, and the data formats
 * with the sintaxis tokenizers; any other member goes to the table-driven tokenizar through
 * tabla_de, or to plain lines when it has no table. iterate_lines and fill_gaps are the shared
 * helpers that every tokenizer's output is built on. new_document_id hands out process-wide
 * document ids.
 */
#include "glimra_widget_text_editor_core/highlight.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "base/text.hpp"
#include "glimra_widget_text_editor_core/chars.hpp"
#include "glimra_widget_text_editor_core/sintaxis.hpp"
#include "lineas.hpp"

namespace glimra_widget_text_editor_core::highlight {

namespace {

// A member's label and the lowercase names used to pick it, such as extensions or fence tags.
struct Miembro {
  std::string_view rotulo;
  std::initializer_list<std::string_view> nombres;
};

// By member number; no name occurs twice.
const std::array<Miembro, kLanguageCount> kMiembros{{
    {"Text", {}},
    {"Rust", {"rs", "rust"}},
    {"Python", {"py", "pyi", "pyw", "python", "bzl", "bazel", "gyp", "star"}},
    {"WAT", {"wat", "wasm"}},
    {"JS", {"js", "cjs", "mjs", "jsx", "javascript"}},
    {"TS", {"ts", "cts", "mts", "tsx", "typescript"}},
    {"Go", {"go"}},
    {"C", {"c", "h", "m", "mm"}},
    {"C++",
     {"cc", "cu", "hh", "c++", "cpp", "cxx", "hpp", "hxx", "comp", "frag", "glsl", "hlsl", "vert", "wgsl", "metal"}},
    {"Java", {"java"}},
    {"Kotlin", {"kt", "kts", "kotlin"}},
    {"Ruby", {"rb", "ruby"}},
    {"PHP", {"php"}},
    {"Swift", {"swift"}},
    {"Lua", {"lua"}},
    {"Zig", {"zig"}},
    {"Haskell", {"hs", "haskell"}},
    {"Shell", {"sh", "nu", "ksh", "zsh", "bash", "fish", "shell"}},
    {"SQL", {"sql"}},
    {"Rhai", {"rhai"}},
    {"JSON", {"json", "jsonc"}},
    {"QOBJ", {"qobj"}},
    {"TOML", {"toml", "lock"}},
    {"INI",
     {"ini", "cfg", "conf", "env", "npmrc", "desktop", "service", "properties", "gitignore", "dockerignore",
      "editorconfig"}},
    {"YAML", {"yml", "yaml"}},
    {"Markdown", {"md", "mdx", "markdown", "org", "adoc", "asciidoc"}},
    {"HTML",
     {"html", "htm", "vue", "svelte", "astro", "erb", "ejs", "hbs", "j2", "jinja", "jinja2", "liquid", "mustache",
      "tmpl", "twig"}},
    {"XML", {"xml", "xhtml", "svg", "ui", "xaml", "plist", "csproj", "storyboard", "gradle.kts"}},
    {"CSS", {"css", "less", "sass", "scss", "styl"}},
    {"Diff", {"diff", "patch"}},
    {"C#", {"cs", "csx"}},
    {"Scala", {"sc", "scala"}},
    {"Dart", {"dart"}},
    {"Nim", {"nim", "nims", "nimble"}},
    {"Elixir", {"ex", "exs", "eex", "heex"}},
    {"Erlang", {"erl", "hrl"}},
    {"Clojure", {"clj", "cljs", "cljc", "edn"}},
    {"R", {"r"}},
    {"Perl", {"pl", "pm", "perl"}},
    {"Julia", {"jl"}},
    {"OCaml", {"ml", "mli"}},
    {"Elisp", {"el", "elisp"}},
    {"VimScript", {"vim", "vimrc"}},
    {"Asm", {"s", "asm", "nasm"}},
    {"PowerShell", {"ps1", "psd1", "psm1"}},
    {"Batch", {"bat", "cmd"}},
    {"Make", {"mk", "mak", "make", "just"}},
    {"CMake", {"cmake"}},
    {"Dockerfile", {"dockerfile", "containerfile"}},
    {"Nix", {"nix"}},
    {"Terraform", {"tf", "hcl", "tfvars"}},
    {"Protobuf", {"proto"}},
    {"GraphQL", {"gql", "graphql"}},
    {"TeX", {"tex", "sty", "cls", "bib"}},
    {"Groovy", {"groovy", "gradle"}},
    {"Crystal", {"cr"}},
}};

// The table of every member that the table-driven tokenizer serves.
const sintaxis::Sintaxis* tabla_de(Language l) {
  using namespace sintaxis;
  // Several members share one table: Js and Ts, C and Cpp, Java and Kotlin; a member without a
  // table gets nullptr.
  switch (l) {
    case Language::Js:
    case Language::Ts: return &JS;
    case Language::Go: return &GO;
    case Language::C:
    case Language::Cpp: return &C;
    case Language::Java:
    case Language::Kotlin: return &JAVA;
    case Language::Ruby: return &RUBY;
    case Language::Php: return &PHP;
    case Language::Swift: return &SWIFT;
    case Language::Lua: return &LUA;
    case Language::Zig: return &ZIG;
    case Language::Haskell: return &HASKELL;
    case Language::Shell: return &SHELL;
    case Language::Sql: return &SQL;
    case Language::Rhai: return &RHAI;
    case Language::CSharp: return &CSHARP;
    case Language::Scala: return &SCALA;
    case Language::Dart: return &DART;
    case Language::Nim: return &NIM;
    case Language::Elixir: return &ELIXIR;
    case Language::Erlang: return &ERLANG;
    case Language::Clojure: return &CLOJURE;
    case Language::R: return &ERRE;
    case Language::Perl: return &PERL;
    case Language::Julia: return &JULIA;
    case Language::OCaml: return &OCAML;
    case Language::Elisp: return &ELISP;
    case Language::VimScript: return &VIMSCRIPT;
    case Language::Asm: return &ASM;
    case Language::PowerShell: return &POWERSHELL;
    case Language::Batch: return &BATCH;
    case Language::Make: return &MAKE;
    case Language::CMake: return &CMAKE;
    case Language::Dockerfile: return &DOCKERFILE;
    case Language::Nix: return &NIX;
    case Language::Terraform: return &HCL;
    case Language::Protobuf: return &PROTO;
    case Language::GraphQL: return &GRAPHQL;
    case Language::TeX: return &TEX;
    case Language::Groovy: return &GROOVY;
    case Language::Crystal: return &CRYSTAL;
    default: return nullptr;
  }
}

// Only A to Z are changed, so UTF-8 bytes pass through untouched.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool ascii_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Printable ASCII punctuation except the double quote, parentheses, comma, semicolon and brackets.
bool simbolo_wat(char32_t c) {
  // 0x21 to 0x7E is printable ASCII without the space.
  if (c < 0x21 || c > 0x7E || ascii_alnum(c)) return false;
  return std::u32string_view(U"\"(),;[]{}").find(c) == std::u32string_view::npos;
}

// Matching is exact, so "i32" is a Type while "i32.add" contains a dot and becomes a Function.
SpanKind clase_palabra_wat(std::u32string_view w) {
  static constexpr std::array<std::u32string_view, 25> kClave{
      U"module", U"func", U"param", U"result", U"local",    U"export", U"import",       U"memory", U"data",
      U"table",  U"elem", U"type",  U"global", U"start",    U"block",  U"loop",         U"if",     U"then",
      U"else",   U"end",  U"br",    U"br_if",  U"br_table", U"call",   U"call_indirect"};
  static constexpr std::array<std::u32string_view, 8> kTipos{U"i32",  U"i64",     U"f32",       U"f64",
                                                             U"v128", U"funcref", U"externref", U"anyref"};
  if (std::find(kClave.begin(), kClave.end(), w) != kClave.end()) return SpanKind::Keyword;
  if (std::find(kTipos.begin(), kTipos.end(), w) != kTipos.end()) return SpanKind::Type;
  if (w.find(U'.') != std::u32string_view::npos) return SpanKind::Function;
  return SpanKind::Identifier;
}

}  // namespace

DocumentId new_document_id() {
  // The first id is 1. Relaxed ordering keeps the increment atomic but orders no other memory.
  static std::atomic<DocumentId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::string_view rotulo(Language language) {
  const auto i = static_cast<std::size_t>(language);
  // A value outside the table falls back to the label at index 0.
  return i < kMiembros.size() ? kMiembros[i].rotulo : kMiembros[0].rotulo;
}

// Lowers the name and returns the first member that lists it exactly, so "PY" gives Python; an
// empty or unknown name gives Text.
Language from_cell_language(std::string_view name) {
  if (name.empty()) return Language::Text;
  const std::string lower = ascii_lower(name);
  for (std::size_t i = 0; i < kMiembros.size(); ++i)
    for (std::string_view n : kMiembros[i].nombres)
      if (n == lower) return static_cast<Language>(i);
  return Language::Text;
}

Language from_file_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  const std::string_view whole = lower;
  // The stem is the part before the first dot, so "Dockerfile.dev" still maps to Dockerfile and
  // "Makefile.am" to Make.
  const std::string_view stem = whole.substr(0, whole.find('.'));
  if (whole == "gnumakefile" || whole == "makefile" || whole == "justfile" || whole == "rakefile" ||
      stem == "gnumakefile" || stem == "makefile")
    return Language::Make;
  if (whole == "dockerfile" || whole == "containerfile" || stem == "dockerfile" || stem == "containerfile")
    return Language::Dockerfile;
  for (std::string_view n :
       {".env", ".npmrc", ".gitignore", ".gitconfig", ".gitmodules", ".dockerignore", ".editorconfig"})
    if (whole == n) return Language::Ini;
  for (std::string_view n : {".zshrc", ".bashrc", ".zshenv", ".profile", ".bash_profile", "pkgbuild", "apkbuild"})
    if (whole == n) return Language::Shell;
  if (whole == "cmakelists.txt") return Language::CMake;
  const std::size_t dot = whole.rfind('.');
  // Only the last extension is used: "Main.CPP" gives "cpp", so C++. A name whose only dot is its
  // first char, such as ".x", is looked up whole, dot included.
  if (dot != std::string_view::npos && dot != 0) return from_cell_language(whole.substr(dot + 1));
  return from_cell_language(whole);
}

// The views point into `text`, which must outlive them. There is at least one line: "" gives [""]
// and "a\n" gives ["a", ""].
std::vector<std::string_view> iterate_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) break;
    std::string_view line = text.substr(start, nl - start);
    // Only one CR right before the LF is dropped, so CRLF and LF files give the same lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = nl + 1;
  }
  // The rest: the last line, empty after a final LF or for the empty text.
  out.push_back(text.substr(start));
  return out;
}

Lines plain_lines(std::string_view text) {
  Lines out;
  for (std::string_view line : iterate_lines(text)) out.push_back({Span{0, lineas::contar(line), SpanKind::Plain}});
  return out;
}

// Expects spans sorted by start. Gaps become Plain, a span that starts behind the cursor is
// clipped, and one that ends behind it is dropped: spans {2,5} and {4,7} on a line of length 9
// give Plain[0,2), [2,5), [5,7), Plain[7,9).
std::vector<Span> fill_gaps(std::vector<Span> spans, std::uint64_t line_length) {
  // No spans gives one Plain span, even of length zero.
  if (spans.empty()) return {Span{0, line_length, SpanKind::Plain}};
  std::vector<Span> out;
  out.reserve(spans.size() * 2 + 1);
  std::uint64_t cursor = 0;
  for (const Span& s : spans) {
    if (cursor < s.start) out.push_back(Span{cursor, s.start, SpanKind::Plain});
    if (cursor < s.end) {
      out.push_back(Span{std::max(s.start, cursor), s.end, s.kind});
      cursor = s.end;
    }
  }
  if (cursor < line_length) out.push_back(Span{cursor, line_length, SpanKind::Plain});
  return out;
}

Lines wat(std::string_view text) {
  Lines out;
  for (std::string_view line : iterate_lines(text)) {
    const std::u32string cs = chars::to_u32(line);
    const std::size_t n = cs.size();
    std::vector<Span> spans;
    auto emit = [&](std::size_t a, std::size_t b, SpanKind k) { spans.push_back(Span{a, b, k}); };
    std::size_t u = 0;
    while (u < n) {
      const char32_t c = cs[u];
      std::size_t e = u + 1;
      if (chars::is_white_space(c)) {
        while (e < n && chars::is_white_space(cs[e])) ++e;
        emit(u, e, SpanKind::Plain);
      } else if (c == U'"') {
        e = lineas::fin_de_cadena(cs, u);
        emit(u, e, SpanKind::StringLiteral);
      } else if (c == U'$') {
        while (e < n && (ascii_alnum(cs[e]) || simbolo_wat(cs[e]))) ++e;
        emit(u, e, SpanKind::Identifier);
      } else if (c == U'(' || c == U')') {
        emit(u, e, SpanKind::Punctuation);
      } else if ((c >= U'0' && c <= U'9') || (c == U'-' && u + 1 < n && cs[u + 1] >= U'0' && cs[u + 1] <= U'9')) {
        // 'x' and hex letters keep "0x1F" or "1.5e3" in one Constant.
        auto num = [](char32_t d) {
          return (d >= U'0' && d <= U'9') || d == U'.' || d == U'x' || (d >= U'a' && d <= U'f') ||
                 (d >= U'A' && d <= U'F');
        };
        while (e < n && num(cs[e])) ++e;
        emit(u, e, SpanKind::Constant);
      } else if (c == U';' && u + 1 < n && cs[u + 1] == U';') {
        // ";;" comments out the rest of the line.
        emit(u, n, SpanKind::Comment);
        e = n;
      } else if ((c < 0x80 && ascii_alnum(c) && !(c >= U'0' && c <= U'9')) || c == U'_') {
        while (e < n && (ascii_alnum(cs[e]) || simbolo_wat(cs[e]))) ++e;
        // A word that starts with a letter or '_' may go on with symbol chars, so "i32.add" is one
        // word.
        emit(u, e, clase_palabra_wat(std::u32string_view(cs).substr(u, e - u)));
      } else {
        // Any other char is a one-char Operator.
        emit(u, e, SpanKind::Operator);
      }
      u = e;
    }
    out.push_back(fill_gaps(std::move(spans), n));
  }
  return out;
}

Lines Highlighter::highlight(std::string_view text) const {
  using namespace sintaxis;
  // INI reuses the TOML tokenizer with `ini` set, and HTML and XML share the markup tokenizer.
  switch (language) {
    case Language::Text: return plain_lines(text);
    case Language::Rust: return highlight_treesitter(text, &rust_kind);
    case Language::Python: return highlight_treesitter(text, &python_kind);
    case Language::Wat: return wat(text);
    case Language::Json: return json(text);
    case Language::Qobj: return qobj(text);
    case Language::Toml: return toml(text, false);
    case Language::Ini: return toml(text, true);
    case Language::Yaml: return yaml(text);
    case Language::Markdown: return markdown(text);
    case Language::Html:
    case Language::Xml: return marcado(text);
    case Language::Css: return css(text);
    case Language::Diff: return diff(text);
    default: break;
  }
  if (const Sintaxis* t = tabla_de(language)) return tokenizar(text, *t);
  return plain_lines(text);
}

}  // namespace glimra_widget_text_editor_core::highlight
