/*
 * Tests tree-sitter highlighting for Rust and Python: span marks for sample lines, the tables that
 * map node kinds to span kinds, grammar loading, and a tree cache keyed by language and document.
 * The cache is updated through apply_pending_edits before re-highlighting. Each incremental result
 * is checked against a fresh parse.
 */
#include <gtest/gtest.h>

#include "arbol.hpp"
#include "resaltado.hpp"

namespace {

using glimra_widget_text_editor_core::highlight::apply_pending_edits;
using glimra_widget_text_editor_core::highlight::DocumentId;
using glimra_widget_text_editor_core::highlight::empieza_en_mayuscula;
using glimra_widget_text_editor_core::highlight::Highlighter;
using glimra_widget_text_editor_core::highlight::invalidate_tree_cache;
using glimra_widget_text_editor_core::highlight::Language;
using glimra_widget_text_editor_core::highlight::Lines;
using glimra_widget_text_editor_core::highlight::make_ts_parser;
using glimra_widget_text_editor_core::highlight::python_kind;
using glimra_widget_text_editor_core::highlight::rust_kind;
using glimra_widget_text_editor_core::highlight::simbolo;
using glimra_widget_text_editor_core::highlight::Span;
using glimra_widget_text_editor_core::highlight::SpanKind;
using glimra_widget_text_editor_core::highlight::tree_cached;
using glimra_widget_text_editor_core::highlight::TreeEdit;
using glimra_widget_text_editor_core::highlight::prueba::marcas_texto;

// One-letter aliases matching the kind letters that follow each bracketed token in the expected
// mark strings.
constexpr SpanKind K = SpanKind::Keyword, T = SpanKind::Type, F = SpanKind::Function, S = SpanKind::StringLiteral,
                   O = SpanKind::Operator, P = SpanKind::Punctuation, I = SpanKind::Identifier;

// A parse from scratch: a tree cached for another text would need that text's edits first.
std::string resaltar_desde_cero(Language l, std::string_view text, DocumentId doc = 0) {
  // Dropping the cached tree first makes highlight parse the given text alone.
  invalidate_tree_cache(l, doc);
  return marcas_texto(text, Highlighter{l, doc}.highlight(text));
}

// Each test starts from an empty cache for its documents.
class ParseTree : public ::testing::Test {
 protected:
  // Clears documents 0 to 2 in both languages, so no tree cached by one test reaches the next.
  void TearDown() override {
    for (DocumentId d : {0, 1, 2}) {
      invalidate_tree_cache(Language::Rust, d);
      invalidate_tree_cache(Language::Python, d);
    }
  }
};

TEST_F(ParseTree, SampleLines) {
  const std::tuple<Language, std::string_view, std::string_view> cases[] = {
      // Unclosed, as "fn main() {", this runtime's error recovery gives an ERROR node and main an
      // identifier without its field.
      {Language::Rust, "fn main() {}", "[fn]K [main]F [(]P [)]P [{]P [}]P"},
      {Language::Rust, "let v = Foo::new();", "[let]K [v]I [=]O [Foo]T [::]P [new]I [(]P [)]P [;]P"},
      {Language::Rust, "#[derive(Debug)]", "[#]P [[]P [derive]F [(]P [Debug]T [)]P []]P"},
      {Language::Rust, "fn f<'a>() {}", "[fn]K [f]F [<]O [']O [a]T [>]O [(]P [)]P [{]P [}]P"},
      {Language::Rust, "x(); // hi", "[x]F [(]P [)]P [;]P [//]#"},
      {Language::Rust, "/// doc\n/* a */ r#\"s\"#",
       "[//]# [/]# [ doc]# | [/*]# [*/]# [s]S"},  // raw-string delimiters are hidden tokens
      {Language::Rust, "let ñandú = \"á\\n\"; f(ñ)",
       "[let]K [ñandú]I [=]O [\"]S [á]S [\\n]S [\"]S [;]P [f]F [(]P [ñ]I [)]P"},
      {Language::Python, "@dec", "[@]O [dec]F"},
      {Language::Python, "class Foo:", "[class]K [Foo]T [:]P"},
      {Language::Python, "f(x=1)", "[f]F [(]P [x]I [=]O [1]C [)]P"},
      {Language::Python, "x = 'a\\nb' # c", "[x]I [=]O [']S [a\\nb]S [']S [# c]#"},
      {Language::Python, "s = \"\"\"a\nb\nc\"\"\" + None",
       "[s]I [=]O [\"\"\"]S [a]S | [b]S | [c]S [\"\"\"]S [+]O [None]C"},
  };
  // Each case streams its text on failure, so the mismatching sample is named.
  for (const auto& [lang, text, marks] : cases) EXPECT_EQ(resaltar_desde_cero(lang, text), marks) << text;
  // Columns are char columns: "=" after "ñandú" starts at 10 ("let ñandú " is ten chars).
  invalidate_tree_cache(Language::Rust, 0);
  const Lines l = Highlighter{Language::Rust}.highlight("let ñandú = 1;");
  // Counted in bytes the "=" would start at 12, because "ñ" and "ú" take two bytes each.
  EXPECT_EQ(l[0][4], (Span{10, 11, O}));
}

TEST_F(ParseTree, MappingTables) {
  // simbolo returns nothing for the empty kind, ERROR and named kinds. Bracket-like and separator
  // tokens map to Punctuation, and the rest shown map to Operator.
  EXPECT_EQ(simbolo(""), std::nullopt);
  EXPECT_EQ(simbolo("ERROR"), std::nullopt);
  EXPECT_EQ(simbolo("mutable_specifier"), std::nullopt);
  for (std::string_view k : {"#", "(", ")", ",", ".", ":", ";", "[", "]", "{", "}", "::", "->", "=>"})
    EXPECT_EQ(simbolo(k), P) << k;
  for (std::string_view k : {"+", "&&", "..=", "_", "'", "\"", "!", "<", "@"}) EXPECT_EQ(simbolo(k), O) << k;

  // As used here, the arguments are the node kind, the parent kind, an optional field name and the
  // node text.
  EXPECT_EQ(rust_kind("x", "block_comment", std::nullopt, "x"), SpanKind::Comment);
  EXPECT_EQ(rust_kind("\"", "byte_string_literal", std::nullopt, ""), S);
  EXPECT_EQ(rust_kind("mut", "", std::nullopt, "mut"), K);
  EXPECT_EQ(rust_kind("identifier", "macro_definition", "name", "m"), F);
  EXPECT_EQ(rust_kind("identifier", "generic_function", "function", "g"), F);
  // An identifier under call_expression is a Function only in the "function" field: in "arguments"
  // it stays an Identifier.
  EXPECT_EQ(rust_kind("identifier", "call_expression", "arguments", "g"), I);
  // A lifetime's name maps to Type, matching "[a]T" in the sample lines.
  EXPECT_EQ(rust_kind("identifier", "lifetime", std::nullopt, "a"), T);
  EXPECT_EQ(rust_kind("metavariable", "", std::nullopt, "$x"), std::nullopt);

  // A capitalized Python identifier becomes a Type only in the attribute's object position; as a
  // keyword argument name or an attribute field it stays an Identifier.
  EXPECT_EQ(python_kind("identifier", "keyword_argument", "name", "Foo"), I);
  EXPECT_EQ(python_kind("identifier", "attribute", "attribute", "Bar"), I);
  EXPECT_EQ(python_kind("identifier", "attribute", "object", "Bar"), T);
  EXPECT_EQ(python_kind("identifier", "type", std::nullopt, "int"), T);
  EXPECT_EQ(python_kind("True", "", std::nullopt, "True"), K);
  EXPECT_EQ(python_kind("x", "comment", std::nullopt, ""), SpanKind::Comment);
  // A parent kind that only resembles "comment" must not turn the node into a comment.
  EXPECT_EQ(python_kind("identifier", "omment", std::nullopt, "x"), I);

  // The uppercase check covers non-ASCII letters such as "Ñ" and "Σ". It is false for an empty
  // string and for a leading underscore.
  EXPECT_TRUE(empieza_en_mayuscula("Ñu"));
  EXPECT_TRUE(empieza_en_mayuscula("Σ"));
  EXPECT_FALSE(empieza_en_mayuscula("ñu"));
  EXPECT_FALSE(empieza_en_mayuscula(""));
  EXPECT_FALSE(empieza_en_mayuscula("_A"));
}

TEST_F(ParseTree, GrammarsLoad) {
  for (Language l : {Language::Rust, Language::Python}) {
    TSParser* p = make_ts_parser(l);
    ASSERT_NE(p, nullptr);
    // Each loaded grammar must report language ABI version 14.
    EXPECT_EQ(ts_language_version(ts_parser_language(p)), 14u);
    ts_parser_delete(p);
  }
  // Json has no grammar here, so no parser is made.
  EXPECT_EQ(make_ts_parser(Language::Json), nullptr);
}

// The edit that turns `before` into `after` by replacing bytes [at, at + removed) on row 0.
TreeEdit edicion_en_fila0(std::uint64_t at, std::uint64_t removed, std::uint64_t inserted) {
  // Example: (18, 1, 3) gives bytes 18, 19 and 21, with points (0,18), (0,19) and (0,21).
  return TreeEdit{at, at + removed, at + inserted, {0, at}, {0, at + removed}, {0, at + inserted}};
}

TEST_F(ParseTree, IncrementalParsesMatchFreshOnes) {
  const std::string before = "fn a() { let x = 1; }\nstruct S;";
  const std::string after = "fn a() { let xy = \"s\"; }\nstruct S;";
  // This first highlight caches document 1's tree for "before".
  Highlighter{Language::Rust, 1}.highlight(before);
  ASSERT_TRUE(tree_cached(Language::Rust, 1));
  // `x = 1` becomes `xy = "s"`: two edits, oldest first.
  apply_pending_edits(Language::Rust, 1, {edicion_en_fila0(14, 0, 1), edicion_en_fila0(18, 1, 3)});
  const Lines incremental = Highlighter{Language::Rust, 1}.highlight(after);
  invalidate_tree_cache(Language::Rust, 1);
  EXPECT_FALSE(tree_cached(Language::Rust, 1));
  // After invalidation this is a parse from scratch, so equality shows the incremental tree
  // matched.
  EXPECT_EQ((Highlighter{Language::Rust, 1}.highlight(after)), incremental);
  EXPECT_EQ(marcas_texto(after, incremental),
            "[fn]K [a]F [(]P [)]P [{]P [let]K [xy]I [=]O [\"]S [s]S [\"]S [;]P [}]P | [struct]K [S]T [;]P");

  // Edits without a cached tree, or an empty list, change nothing.
  apply_pending_edits(Language::Rust, 2, {edicion_en_fila0(0, 1, 0)});
  EXPECT_FALSE(tree_cached(Language::Rust, 2));
  apply_pending_edits(Language::Rust, 1, {});
  EXPECT_EQ((Highlighter{Language::Rust, 1}.highlight(after)), incremental);
}

// Two documents on one thread keep their own trees: an edit of one never meets the other's text.
TEST_F(ParseTree, DocumentsDoNotShareTrees) {
  // Texts of one length, so that a tree parsed from one text would pass for the other.
  const std::string a = "fn uno() {}";
  const std::string b = "struct Dos;";
  Highlighter{Language::Rust, 1}.highlight(a);
  const Lines lb = Highlighter{Language::Rust, 2}.highlight(b);
  const std::string a2 = "fn uno() {} fn dos() {}";
  // Appends the 12 bytes " fn dos() {}" at byte 11, the end of "fn uno() {}".
  apply_pending_edits(Language::Rust, 1, {edicion_en_fila0(11, 0, 12)});
  const Lines la2 = Highlighter{Language::Rust, 1}.highlight(a2);
  EXPECT_EQ(marcas_texto(a2, la2), "[fn]K [uno]F [(]P [)]P [{]P [}]P [fn]K [dos]F [(]P [)]P [{]P [}]P");
  // Document 2's tree never saw document 1's edit, so its spans are unchanged.
  EXPECT_EQ((Highlighter{Language::Rust, 2}.highlight(b)), lb);
  EXPECT_EQ(marcas_texto(b, lb), "[struct]K [Dos]T [;]P");
  // Python and Rust trees of one document are apart too.
  EXPECT_EQ(resaltar_desde_cero(Language::Python, "def f(): pass", 1), "[def]K [f]F [(]P [)]P [:]P [pass]K");
  // Parsing Python for document 1 left that document's Rust tree cached.
  EXPECT_TRUE(tree_cached(Language::Rust, 1));
}

}  // namespace
