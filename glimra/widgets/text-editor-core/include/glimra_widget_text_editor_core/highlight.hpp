#pragma once

// The syntax highlighter: for a language and a whole text, one list of spans per line, each span
// tagged with one of ten classes. Rust and Python go through incremental tree-sitter parses whose
// trees are kept per thread and per document; every other language is tokenized afresh per call.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace glimra_widget_text_editor_core::highlight {

enum class Language : std::uint8_t {
  Text = 0,
  Rust = 1,
  Python = 2,
  Wat = 3,
  Js = 4,
  Ts = 5,
  Go = 6,
  C = 7,
  Cpp = 8,
  Java = 9,
  Kotlin = 10,
  Ruby = 11,
  Php = 12,
  Swift = 13,
  Lua = 14,
  Zig = 15,
  Haskell = 16,
  Shell = 17,
  Sql = 18,
  Rhai = 19,
  Json = 20,
  Qobj = 21,
  Toml = 22,
  Ini = 23,
  Yaml = 24,
  Markdown = 25,
  Html = 26,
  Xml = 27,
  Css = 28,
  Diff = 29,
  CSharp = 30,
  Scala = 31,
  Dart = 32,
  Nim = 33,
  Elixir = 34,
  Erlang = 35,
  Clojure = 36,
  R = 37,
  Perl = 38,
  Julia = 39,
  OCaml = 40,
  Elisp = 41,
  VimScript = 42,
  Asm = 43,
  PowerShell = 44,
  Batch = 45,
  Make = 46,
  CMake = 47,
  Dockerfile = 48,
  Nix = 49,
  Terraform = 50,
  Protobuf = 51,
  GraphQL = 52,
  TeX = 53,
  Groovy = 54,
  Crystal = 55,
};

inline constexpr std::size_t kLanguageCount = 56;

enum class SpanKind : std::uint8_t {
  Keyword = 0,
  Type = 1,
  Function = 2,
  StringLiteral = 3,
  Constant = 4,
  Comment = 5,
  Operator = 6,
  Punctuation = 7,
  Identifier = 8,
  Plain = 9,
};

// Columns in chars within one line, end exclusive.
struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  SpanKind kind = SpanKind::Plain;
  friend bool operator==(const Span&, const Span&) = default;
};

using Lines = std::vector<std::vector<Span>>;

// A (row, column in bytes) point of a text.
struct Point {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One text change as an incremental parser takes it.
struct TreeEdit {
  std::uint64_t start_byte = 0;
  std::uint64_t old_end_byte = 0;
  std::uint64_t new_end_byte = 0;
  Point start_point, old_end_point, new_end_point;
  friend bool operator==(const TreeEdit&, const TreeEdit&) = default;
};

// Which document a cached parse tree belongs to: two editors on one thread must never parse
// against each other's tree. Zero is the id of callers without a document of their own.
using DocumentId = std::uint64_t;

// A fresh id, never zero, unique in the process.
DocumentId new_document_id();

// Maps (node kind, parent kind, field name, node text) to a class; none leaves the leaf uncoloured.
using NodeKindMap = std::optional<SpanKind> (*)(std::string_view kind, std::string_view parent,
                                                std::optional<std::string_view> field, std::string_view text);

struct Highlighter {
  Language language = Language::Text;
  // The tree cache entry the parse-tree path reads and writes.
  DocumentId document = 0;

  // Spans per line of the text (lines as `iterate_lines` splits them).
  Lines highlight(std::string_view text) const;
  Lines highlight_treesitter(std::string_view text, NodeKindMap map) const;
};

// Label, detection from a file name and from a language name or file extension.
std::string_view rotulo(Language language);
Language from_file_name(std::string_view name);
Language from_cell_language(std::string_view name);

// Lines split at LF (a CR before the LF dropped); an empty text or a final LF adds an empty line.
std::vector<std::string_view> iterate_lines(std::string_view text);
Lines plain_lines(std::string_view text);
// Closes the gaps of a line's spans (sorted by start) with `Plain`; earlier spans win overlaps.
std::vector<Span> fill_gaps(std::vector<Span> spans, std::uint64_t line_length);

// The parse-tree cache of this thread, per (language, document).
void apply_pending_edits(Language language, DocumentId document, const std::vector<TreeEdit>& edits);
void invalidate_tree_cache(Language language, DocumentId document);

// Node-kind mappings of the parse-tree path.
std::optional<SpanKind> rust_kind(std::string_view kind, std::string_view parent, std::optional<std::string_view> field,
                                  std::string_view text);
std::optional<SpanKind> python_kind(std::string_view kind, std::string_view parent,
                                    std::optional<std::string_view> field, std::string_view text);
std::optional<SpanKind> simbolo(std::string_view kind);
bool empieza_en_mayuscula(std::string_view text);

// The WebAssembly text tokenizer.
Lines wat(std::string_view text);

}  // namespace glimra_widget_text_editor_core::highlight
