// The parse-tree path for Rust and Python: incremental tree-sitter parses, a walk over the
// visible leaves and the node-kind mappings.
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "arbol.hpp"
#include "base/text.hpp"
#include "lineas.hpp"

namespace glimra_widget_text_editor_core::highlight {

namespace {

// Lets unique_ptr release tree-sitter parsers through the library's own delete call rather than
// operator delete; TreeDeleter below does the same for trees.
struct ParserDeleter {
  void operator()(TSParser* p) const { ts_parser_delete(p); }
};
struct TreeDeleter {
  void operator()(TSTree* t) const { ts_tree_delete(t); }
};
using ParserPtr = std::unique_ptr<TSParser, ParserDeleter>;
using TreePtr = std::unique_ptr<TSTree, TreeDeleter>;

// One parser per language and the last tree per (language, document), for this thread only.
struct Caches {
  // One entry per language once first used in this thread; the stored parser may have no grammar
  // set when make_ts_parser refused one, so the lookup is not retried on every highlight.
  std::map<Language, ParserPtr> parsers;
  // Holds the cache's own copy of the last tree for each (language, document); apply_pending_edits
  // edits it in place so the next parse can reuse unchanged subtrees.
  std::map<std::pair<Language, DocumentId>, TreePtr> trees;
};

// Set when this thread's caches are gone: a state destroyed later (at exit) must not reach them.
thread_local bool caches_gone = false;

// Wraps the caches so that, when the thread_local holder is destroyed at thread exit, its
// destructor raises caches_gone before any later caller can reach freed maps.
struct CachesHolder {
  Caches caches;
  ~CachesHolder() { caches_gone = true; }
};

// Builds the holder lazily on the first call in each thread; after it is destroyed this returns
// null, and every caller treats null as having no cache and falls back or does nothing.
Caches* caches() {
  if (caches_gone) return nullptr;
  thread_local CachesHolder holder;
  return &holder.caches;
}

// Clamps a 64-bit count into tree-sitter's 32-bit range instead of letting it wrap, e.g.
// 5000000000 becomes 4294967295.
std::uint32_t u32(std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

// Both row and column go through the same clamp as byte offsets.
TSPoint ts_point(const Point& p) { return TSPoint{u32(p.row), u32(p.column)}; }

// Read callback for TSInput: the payload is the string_view of the whole text, so everything from
// `byte` to the end is handed over in one piece; past the end it reports zero bytes read with an
// empty string, which tree-sitter takes as end of input.
const char* leer(void* payload, std::uint32_t byte, TSPoint, std::uint32_t* bytes_read) {
  const auto* text = static_cast<const std::string_view*>(payload);
  if (byte >= text->size()) {
    *bytes_read = 0;
    return "";
  }
  *bytes_read = static_cast<std::uint32_t>(text->size() - byte);
  return text->data() + byte;
}

// True at the end of the text or at a byte that is not a UTF-8 continuation byte (10xxxxxx), so
// slicing there never cuts a character in half.
bool es_limite(std::string_view text, std::uint32_t b) {
  return b == text.size() || (b < text.size() && (static_cast<unsigned char>(text[b]) & 0xC0) != 0x80);
}

// Char columns of the byte columns of the text's lines; ASCII lines map one to one.
class Columnas {
 public:
  // Keeps a reference to the lines, so the vector must outlive this object; each row's table is
  // built only on its first use.
  explicit Columnas(const std::vector<std::string_view>& lines) : lines_(lines), tablas_(lines.size()) {}

  // Char length of a row: the byte length for an ASCII row, otherwise the table's last entry,
  // which counts every char of the line.
  std::uint64_t largo(std::size_t row) { return tabla(row).empty() ? lines_[row].size() : tabla(row).back(); }

  // Turns a tree-sitter byte column into a char column, clamping past the line's end; e.g. in
  // "é=1" byte 2, the '=', maps to char 1 because "é" takes two bytes.
  std::uint64_t columna(std::size_t row, std::uint64_t byte) {
    const std::string_view line = lines_[row];
    byte = std::min<std::uint64_t>(byte, line.size());
    const auto& t = tabla(row);
    return t.empty() ? byte : t[byte];
  }

 private:
  // Empty for an ASCII line; else, per byte offset, the chars that start before it.
  const std::vector<std::uint32_t>& tabla(std::size_t row) {
    // The optional tells "not built yet" apart from "built and empty", which marks an ASCII line,
    // so ASCII rows are scanned only once.
    auto& t = tablas_[row];
    if (!t) {
      t.emplace();
      const std::string_view line = lines_[row];
      // Only a line with some byte at or above 0x80 gets a table; the table has one entry per byte
      // offset plus one for the end.
      if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        t->assign(line.size() + 1, 0);
        std::uint32_t chars = 0;
        std::size_t i = 0;
        while (i < line.size()) {
          const std::size_t from = i;
          base::next_code_point(line, i);
          ++chars;
          // Every offset from just past a char's first byte through its end gets the running
          // count, so an offset inside a multi-byte char counts that char as begun; offset 0 stays
          // 0.
          for (std::size_t k = from + 1; k <= i; ++k) (*t)[k] = chars;
        }
      }
    }
    return *t;
  }

  const std::vector<std::string_view>& lines_;
  std::vector<std::optional<std::vector<std::uint32_t>>> tablas_;
};

bool en_lista(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Any node kind ending in "comment" counts, so line_comment, block_comment, doc_comment and plain
// comment all open a comment context.
bool padre_comentario(std::string_view parent) { return parent.size() >= 7 && parent.ends_with("comment"); }

}  // namespace

// Only Rust and Python have grammars; a grammar whose ABI lies outside 13 to 14 is refused, and a
// parser that rejects its grammar is freed before returning null. The caller owns the returned
// parser.
TSParser* make_ts_parser(Language language) {
  const TSLanguage* grammar = nullptr;
  if (language == Language::Rust)
    grammar = tree_sitter_rust();
  else if (language == Language::Python)
    grammar = tree_sitter_python();
  if (!grammar) return nullptr;
  const std::uint32_t abi = ts_language_version(grammar);
  if (abi < 13 || abi > 14) return nullptr;
  TSParser* p = ts_parser_new();
  if (!ts_parser_set_language(p, grammar)) {
    ts_parser_delete(p);
    return nullptr;
  }
  return p;
}

// Also false once this thread's caches are gone.
bool tree_cached(Language language, DocumentId document) {
  const Caches* c = caches();
  return c && c->trees.contains({language, document});
}

// Replays each edit, in order, onto the cached tree so the next parse can reuse what did not
// change; with no cached tree or no caches the edits are dropped and the next parse starts fresh.
// Offsets and points are clamped to 32 bits.
void apply_pending_edits(Language language, DocumentId document, const std::vector<TreeEdit>& edits) {
  Caches* c = caches();
  if (edits.empty() || !c) return;
  auto& trees = c->trees;
  const auto it = trees.find({language, document});
  if (it == trees.end()) return;
  for (const TreeEdit& e : edits) {
    const TSInputEdit in{u32(e.start_byte),       u32(e.old_end_byte),       u32(e.new_end_byte),
                         ts_point(e.start_point), ts_point(e.old_end_point), ts_point(e.new_end_point)};
    ts_tree_edit(it->second.get(), &in);
  }
}

// Dropping the tree makes the next highlight of this document parse from scratch.
void invalidate_tree_cache(Language language, DocumentId document) {
  if (Caches* c = caches()) c->trees.erase({language, document});
}

// Parses the text, reusing the cached tree as the old tree, walks every node in document order
// feeding each leaf to `map`, and turns the kinds it returns into per-line spans measured in
// chars; any failure along the way yields plain_lines instead.
Lines Highlighter::highlight_treesitter(std::string_view text, NodeKindMap map) const {
  // tree-sitter counts bytes in 32 bits.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return plain_lines(text);
  Caches* cp = caches();
  if (!cp) return plain_lines(text);
  Caches& c = *cp;
  auto pit = c.parsers.find(language);
  // If make_ts_parser gives null an unconfigured parser is stored instead; tree-sitter returns no
  // tree from a parser without a language, so such highlights fall back to plain lines below.
  if (pit == c.parsers.end()) {
    TSParser* p = make_ts_parser(language);
    pit = c.parsers.emplace(language, ParserPtr(p ? p : ts_parser_new())).first;
  }
  TSParser* parser = pit->second.get();
  const std::pair key{language, document};
  TreePtr old;
  // Parses against a copy so the cache keeps its own tree untouched; the copy is freed as soon as
  // parsing ends.
  if (const auto t = c.trees.find(key); t != c.trees.end()) old.reset(ts_tree_copy(t->second.get()));

  std::string_view payload = text;
  const TSInput input{&payload, &leer, TSInputEncodingUTF8};
  TreePtr tree(ts_parser_parse(parser, old.get(), input));
  old.reset();
  if (!tree) return plain_lines(text);
  // The cache receives a copy of the new tree while the local one is used for the walk and freed
  // when the function returns.
  c.trees[key].reset(ts_tree_copy(tree.get()));

  const std::vector<std::string_view> lines = iterate_lines(text);
  Columnas columnas(lines);
  Lines spans(lines.size());

  // Maps one node and pushes one span for each row it covers: the first row starts at the node's
  // start column, the last ends at its end column and rows between run to the line's char length.
  // The node's text is passed only when both ends lie on char boundaries inside the text;
  // otherwise `map` sees an empty string.
  auto clasificar_hoja = [&](TSNode node, std::string_view parent, std::optional<std::string_view> field) {
    const std::uint32_t sb = ts_node_start_byte(node), eb = ts_node_end_byte(node);
    std::string_view node_text;
    if (sb <= eb && eb <= text.size() && es_limite(text, sb) && es_limite(text, eb))
      node_text = text.substr(sb, eb - sb);
    const auto kind = map(ts_node_type(node), parent, field, node_text);
    if (!kind) return;
    const TSPoint p1 = ts_node_start_point(node), p2 = ts_node_end_point(node);
    // The bound on lines.size() skips any row the line splitter did not produce.
    for (std::uint64_t r = p1.row; r <= p2.row && r < lines.size(); ++r) {
      const std::uint64_t a = r == p1.row ? columnas.columna(r, p1.column) : 0;
      const std::uint64_t b = r == p2.row ? columnas.columna(r, p2.column) : columnas.largo(r);
      spans[r].push_back(Span{a, b, *kind});
    }
  };

  // Depth first in document order; the cursor gives each child's field name under its parent.
  // Two choices about text the grammars keep out of leaves: a leaf anywhere below a comment node
  // is classified as the comment's child (a doc comment's marker is part of the comment), and a
  // string's content node that holds escapes is coloured whole before its escapes, so the text
  // between them is part of the string too.
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree.get()));
  // comentario records comentarios.size() when the frame is pushed, so climbing back out can trim
  // the comment stack to what it was at that depth.
  struct Padre {
    std::string_view kind;
    std::size_t comentario;  // how many of this and the outer parents are comment nodes
  };
  // Root frame with an empty kind, so the root and its direct children see "" as their parent.
  std::vector<Padre> parents{{"", 0}};
  // Kinds of the enclosing comment nodes; while it is non-empty its top stands in for the real
  // parent of every node below.
  std::vector<std::string_view> comentarios;
  while (true) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const char* field = ts_tree_cursor_current_field_name(&cursor);
    const std::optional<std::string_view> campo = field ? std::optional<std::string_view>(field) : std::nullopt;
    const std::string_view padre = comentarios.empty() ? parents.back().kind : comentarios.back();
    // `node` and `padre` were read before the cursor moved down, so a string_content node is
    // mapped with its own parent, and the frame pushed next becomes the parent of its children.
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      const std::string_view kind = ts_node_type(node);
      if (kind == "string_content") clasificar_hoja(node, padre, campo);
      if (padre_comentario(kind)) comentarios.push_back(kind);
      parents.push_back({kind, comentarios.size()});
      continue;
    }
    // A node without children reaches here; every leaf is mapped.
    clasificar_hoja(node, padre, campo);
    bool done = false;
    // Climbs until some ancestor has a next sibling, popping one frame per step; reaching the root
    // without finding one ends the walk.
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        done = true;
        break;
      }
      parents.pop_back();
      comentarios.resize(parents.back().comentario);
    }
    if (done) break;
  }
  ts_tree_cursor_delete(&cursor);

  for (std::size_t r = 0; r < lines.size(); ++r) {
    // A stable sort keeps spans with equal starts in push order, so a string_content span stays
    // ahead of the escape spans pushed after it; the sorted row and its char length then go to
    // fill_gaps.
    std::stable_sort(spans[r].begin(), spans[r].end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    spans[r] = fill_gaps(std::move(spans[r]), columnas.largo(r));
  }
  return spans;
}

// Tests only the first code point; an empty text is never upper case.
bool empieza_en_mayuscula(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  return lineas::es_mayuscula(base::next_code_point(text, i));
}

// Handles anonymous tokens whose kind is printable ASCII made only of non-letters and non-digits:
// the listed single separators and "::", "->", "=>" become Punctuation and any other such token,
// e.g. "+=", becomes Operator. Kinds with letters, digits or other bytes get no span.
std::optional<SpanKind> simbolo(std::string_view kind) {
  if (kind.empty()) return std::nullopt;
  for (char ch : kind) {
    const auto c = static_cast<unsigned char>(ch);
    const bool punct = c >= 0x21 && c <= 0x7E && !lineas::es_letra_ascii(c) && !lineas::es_digito(c);
    if (!punct) return std::nullopt;
  }
  if (kind.size() == 1 && std::string_view("#(),.:;[]{}").find(kind[0]) != std::string_view::npos)
    return SpanKind::Punctuation;
  if (kind == "::" || kind == "->" || kind == "=>") return SpanKind::Punctuation;
  return SpanKind::Operator;
}

// Order decides: the parent checks come first, so every direct child of a string literal and every
// leaf below a comment keeps that colour whatever its own kind; keyword tokens are matched by
// kind, which for anonymous tokens is their text.
std::optional<SpanKind> rust_kind(std::string_view kind, std::string_view parent, std::optional<std::string_view> field,
                                  std::string_view text) {
  if (en_lista(parent, {"char_literal", "string_literal", "raw_string_literal", "byte_string_literal"}))
    return SpanKind::StringLiteral;
  if (padre_comentario(parent)) return SpanKind::Comment;
  if (en_lista(kind, {"as",   "async",  "await",  "box",          "break",  "const",  "continue", "crate", "default",
                      "dyn",  "else",   "enum",   "extern",       "fn",     "for",    "gen",      "if",    "impl",
                      "in",   "let",    "loop",   "macro_rules!", "match",  "mod",    "move",     "mut",   "pub",
                      "ref",  "return", "self",   "Self",         "static", "struct", "super",    "trait", "try",
                      "type", "union",  "unsafe", "use",          "where",  "while"}))
    return SpanKind::Keyword;
  if (en_lista(kind, {"primitive_type", "type_identifier"})) return SpanKind::Type;
  if (en_lista(kind, {"char_literal", "string_literal", "raw_string_literal", "byte_string_literal", "string_content",
                      "escape_sequence"}))
    return SpanKind::StringLiteral;
  if (en_lista(kind, {"true", "false", "boolean_literal", "integer_literal", "float_literal"}))
    return SpanKind::Constant;
  if (en_lista(kind, {"line_comment", "block_comment", "doc_comment"})) return SpanKind::Comment;
  if (en_lista(kind, {"field_identifier", "shorthand_field_identifier"})) return SpanKind::Identifier;
  if (kind == "identifier") {
    // An identifier inside a lifetime, such as the a of 'a, is coloured as a type.
    if (parent == "lifetime") return SpanKind::Type;
    if (en_lista(parent, {"attribute", "macro_invocation", "macro_definition"})) return SpanKind::Function;
    if (field == "name" && en_lista(parent, {"function_item", "function_signature_item"})) return SpanKind::Function;
    if (field == "function" && en_lista(parent, {"call_expression", "generic_function"})) return SpanKind::Function;
    // Remaining identifiers are split by case, e.g. an identifier reading Some becomes Type while
    // value becomes Identifier.
    return empieza_en_mayuscula(text) ? SpanKind::Type : SpanKind::Identifier;
  }
  return simbolo(kind);
}

std::optional<SpanKind> python_kind(std::string_view kind, std::string_view parent,
                                    std::optional<std::string_view> field, std::string_view text) {
  // Applies to direct children of a string node only; nodes nested deeper get their own parents.
  if (parent == "string" || parent == "concatenated_string") return SpanKind::StringLiteral;
  if (padre_comentario(parent)) return SpanKind::Comment;
  if (en_lista(kind, {"and", "as",    "assert", "async",  "await",    "break", "case", "class",  "continue", "def",
                      "del", "elif",  "else",   "except", "finally",  "for",   "from", "global", "if",       "import",
                      "in",  "is",    "lambda", "match",  "nonlocal", "not",   "or",   "pass",   "raise",    "return",
                      "try", "while", "with",   "yield",  "True",     "False", "None"}))
    return SpanKind::Keyword;
  if (kind == "type_conversion") return SpanKind::Type;
  if (en_lista(kind, {"string", "string_start", "string_content", "string_end", "escape_sequence"}))
    return SpanKind::StringLiteral;
  if (en_lista(kind, {"true", "false", "none", "integer", "float"})) return SpanKind::Constant;
  if (kind == "comment") return SpanKind::Comment;
  if (kind == "identifier") {
    if (parent == "decorator") return SpanKind::Function;
    if (parent == "type") return SpanKind::Type;
    if (field == "name" && parent == "function_definition") return SpanKind::Function;
    if (field == "name" && parent == "class_definition") return SpanKind::Type;
    if (field == "function" && parent == "call") return SpanKind::Function;
    // Attribute names and keyword-argument names are fixed as Identifier so the capital-letter
    // rule below never colours them as types, e.g. the Name in obj.Name.
    if ((field == "attribute" && parent == "attribute") || (field == "name" && parent == "keyword_argument"))
      return SpanKind::Identifier;
    return empieza_en_mayuscula(text) ? SpanKind::Type : SpanKind::Identifier;
  }
  return simbolo(kind);
}

}  // namespace glimra_widget_text_editor_core::highlight
