/*
 * Tests for the table-driven tokenizer sx::tokenizar, its helper predicates and the tokenizers of
 * single formats such as JSON, TOML, YAML, Markdown, HTML, CSS and diff. Each case names a
 * language, a text and the marks resaltado.hpp prints for it: every non-Plain span as [text] plus
 * the letter for its kind, with lines joined by ' | '. comprobar runs the cases through resaltar
 * and tags a mismatch with the language label and the input.
 */
#include <gtest/gtest.h>

#include "glimra_widget_text_editor_core/sintaxis.hpp"
#include "resaltado.hpp"

namespace {

using namespace glimra_widget_text_editor_core::highlight;
namespace sx = glimra_widget_text_editor_core::sintaxis;
using prueba::marcas_texto;
using prueba::resaltar;

struct Caso {
  Language lang;
  std::string_view text;
  std::string_view marks;  // lines joined by " | "
};

// EXPECT rather than ASSERT, so one failing case doesn't stop the rest of the list.
void comprobar(const std::vector<Caso>& casos) {
  for (const Caso& c : casos) EXPECT_EQ(resaltar(c.lang, c.text), c.marks) << rotulo(c.lang) << ": " << c.text;
}

TEST(Tokenizar, Rules) {
  // A name followed by '(' after a space is marked F, but a tab between them leaves it I; a
  // capitalized name is T unless it is called. A number stops before an exponent's sign, so 1e-3
  // gives 1e, '-', 3, and 1..2 gives 1, '.', .2. In SQL a doubled quote ends the string, giving
  // 'it' and 's'. In Batch, REM on the second line comes out as an identifier.
  comprobar({
      {Language::Js, R"(let x = "a\"b" + 12.5e3; // hi)", R"([let]K [x]I [=]O ["a\"b"]S [+]O [12.5e3]C [;]P [// hi]#)"},
      {Language::Js, "foo (bar) @dec Foo", "[foo]F [(]P [bar]I [)]P [@dec]F [Foo]T"},
      {Language::Js, "x\t(1)", "[x]I [(]P [1]C [)]P"},
      {Language::Js, "Foo(y)", "[Foo]F [(]P [y]I [)]P"},
      {Language::Js, "0x1F 1_000 3. 1e-3 1..2 a.5",
       "[0x1F]C [1_000]C [3.]C [1e]C [-]O [3]C [1]C [.]O [.2]C [a]I [.]O [5]C"},
      {Language::Js, "ñandú = 1", "[ñandú]I [=]O [1]C"},
      {Language::C, "#include <x.h>", "[#include]K [<]O [x]I [.]O [h]I [>]O"},
      {Language::C, "a #b", "[a]I [#]O [b]I"},
      {Language::C, "\"s\" #if", "[\"s\"]S [#if]K"},
      {Language::Sql, "SELECT * from T", "[SELECT]K [*]O [from]K [T]I"},
      {Language::Sql, "select 'it''s' as x -- c", "[select]K ['it']S ['s']S [as]K [x]I [-- c]#"},
      {Language::Batch, "rem hello\nREM x", "[rem hello]# | [REM]I [x]I"},
      {Language::TeX, R"(\section{Intro} % c)", R"([\section]K [{]P [Intro]I [}]P [% c]#)"},
      // State carried across lines: block comments and triple-quoted strings, empty lines included.
      {Language::Js, "a /* b\nc\n\nd */ e", "[a]I [/* b]# | [c]# | []# | [d */]# [e]I"},
      {Language::Lua, "x = 1 --[[ block\nend ]] y", "[x]I [=]O [1]C [--[[ block]# | [end ]]]# [y]I"},
      {Language::Scala, "val s = \"\"\"a\nb\n\nc\"\"\" + 1",
       "[val]K [s]I [=]O [\"\"\"a]S | [b]S | []S | [c\"\"\"]S [+]O [1]C"},
      {Language::Scala, "\"\"\"one\"\"\" \"x", "[\"\"\"one\"\"\"]S [\"x]S"},
      // A string without its closing quote ends with its line.
      {Language::Go, "s := \"open\nx", "[s]I [:]O [=]O [\"open]S | [x]I"},
  });
  // Span columns are chars: '=' follows the 5-char 'ñandú' and a blank, so it spans 6..7.
  const Lines l = Highlighter{Language::Js}.highlight("ñandú = 1");
  EXPECT_EQ(l[0][2], (Span{6, 7, SpanKind::Operator}));
}

// One sample line per table, each showing its keywords, types, constants and comment markers.
TEST(Tokenizar, EveryTable) {
  // Two-char operators like ->, => and <- come out as one span per char. Names such as empty?,
  // push!, f' and x-y stay whole, and a leading $ or @ stays in the name.
  comprobar({
      {Language::Ts, "interface A { b: number } // c", "[interface]K [A]T [{]P [b]I [:]O [number]T [}]P [// c]#"},
      {Language::Go, "func f() error { return nil } // c",
       "[func]K [f]F [(]P [)]P [error]T [{]P [return]K [nil]C [}]P [// c]#"},
      {Language::Cpp, "std::size_t n = nullptr; /* c */",
       "[std]I [:]O [:]O [size_t]T [n]I [=]O [nullptr]C [;]P [/* c */]#"},
      {Language::Java, "@Override public void run() { String s = null; }",
       "[@Override]F [public]K [void]T [run]F [(]P [)]P [{]P [String]T [s]I [=]O [null]C [;]P [}]P"},
      {Language::Kotlin, "val x: Int = it // c", "[val]K [x]I [:]O [Int]T [=]O [it]C [// c]#"},
      {Language::Ruby, "def empty? @x = nil end # c", "[def]K [empty?]I [@x]I [=]O [nil]C [end]K [# c]#"},
      {Language::Php, "$this->x = TRUE; # c", "[$this]C [-]O [>]O [x]I [=]O [TRUE]C [;]P [# c]#"},
      {Language::Swift, "guard let x = y else { return nil }",
       "[guard]K [let]K [x]I [=]O [y]I [else]K [{]P [return]K [nil]C [}]P"},
      {Language::Lua, "local function f() return self end -- c",
       "[local]K [function]K [f]F [(]P [)]P [return]K [self]C [end]K [-- c]#"},
      {Language::Zig, "const x: u8 = undefined; // c", "[const]K [x]I [:]O [u8]T [=]O [undefined]C [;]P [// c]#"},
      {Language::Haskell, "f' x = Just x {- c -}", "[f']I [x]I [=]O [Just]C [x]I [{- c -}]#"},
      {Language::Shell, "if test -f $x; then echo \"y\"; fi # c",
       "[if]K [test]T [-]O [f]I [$x]I [;]P [then]K [echo]T [\"y\"]S [;]P [fi]K [# c]#"},
      {Language::Rhai, "let x = (); // c", "[let]K [x]I [=]O [(]P [)]P [;]P [// c]#"},
      {Language::CSharp, "public record R(int X) => value;",
       "[public]K [record]K [R]F [(]P [int]T [X]T [)]P [=]O [>]O [value]C [;]P"},
      {Language::Scala, "object O extends App { val x = None }",
       "[object]K [O]T [extends]K [App]T [{]P [val]K [x]I [=]O [None]C [}]P"},
      {Language::Dart, "@override Future<void> f() async {}",
       "[@override]F [Future]T [<]O [void]T [>]O [f]F [(]P [)]P [async]K [{]P [}]P"},
      {Language::Nim, "proc f(x: int): bool = result #[ c ]#",
       "[proc]K [f]F [(]P [x]I [:]O [int]T [)]P [:]O [bool]T [=]O [result]C [#[ c ]#]#"},
      {Language::Elixir, "defmodule M do @doc nil end # c", "[defmodule]K [M]T [do]K [@doc]F [nil]C [end]K [# c]#"},
      {Language::Erlang, "f(X) -> ok. % c", "[f]F [(]P [X]T [)]P [-]O [>]O [ok]C [.]O [% c]#"},
      {Language::Clojure, "(defn- f? [x] :key nil) ; c",
       "[(]P [defn-]K [f?]I [[]P [x]I []]P [:key]I [nil]C [)]P [; c]#"},
      {Language::R, "x.y <- function(a) NULL # c", "[x.y]I [<]O [-]O [function]K [(]P [a]I [)]P [NULL]C [# c]#"},
      {Language::Perl, "my $x = @y; # c", "[my]K [$x]I [=]O [@y]I [;]P [# c]#"},
      {Language::Julia, "push!(v, nothing) #= c =#", "[push!]F [(]P [v]I [,]P [nothing]C [)]P [#= c =#]#"},
      {Language::OCaml, "let x' = Some 1 (* c *)", "[let]K [x']I [=]O [Some]C [1]C [(* c *)]#"},
      {Language::Elisp, "(defun f-x (a) nil) ; c", "[(]P [defun]K [f-x]F [(]P [a]I [)]P [nil]C [)]P [; c]#"},
      {Language::VimScript, "let g:x = v:true \" c", "[let]K [g:x]I [=]O [v:true]C [\" c]#"},
      {Language::Asm, "mov rax, 1 ; c", "[mov]K [rax]T [,]P [1]C [; c]#"},
      {Language::PowerShell, "$True -eq $x <# c #>", "[$True]C [-]O [eq]I [$x]I [<# c #>]#"},
      {Language::Batch, "SET x=%y% :: c", "[SET]K [x]I [=]O [%y%]I [:: c]#"},
      {Language::Make, "$(CC) -o $@ # c", "[$]F [(]P [CC]I [)]P [-]O [o]I [$@]I [# c]#"},
      {Language::CMake, "SET(x ON) # c", "[SET]K [(]P [x]I [ON]C [)]P [# c]#"},
      {Language::Dockerfile, "from alpine AS b # c", "[from]K [alpine]I [AS]K [b]I [# c]#"},
      {Language::Nix, "let x-y = true; in x'", "[let]K [x-y]I [=]O [true]C [;]P [in]K [x']I"},
      {Language::Terraform, "resource \"a\" { count = 1 } // c",
       "[resource]K [\"a\"]S [{]P [count]K [=]O [1]C [}]P [// c]#"},
      {Language::Protobuf, "message M { repeated int32 x = 1; }",
       "[message]K [M]T [{]P [repeated]K [int32]T [x]I [=]O [1]C [;]P [}]P"},
      {Language::GraphQL, "type Q @key { id: ID } # c", "[type]K [Q]T [@key]F [{]P [id]I [:]O [ID]T [}]P [# c]#"},
      {Language::Groovy, "def x = it // c", "[def]K [x]I [=]O [it]C [// c]#"},
      {Language::Crystal, "@x : Int32? = nil # c", "[@x]I [:]O [Int32?]T [=]O [nil]C [# c]#"},
  });
  // The two tables no language uses directly.
  EXPECT_EQ(marcas_texto("let v: Vec<u8> = None; // c", sx::tokenizar("let v: Vec<u8> = None; // c", sx::RUST)),
            "[let]K [v]I [:]O [Vec]T [<]O [u8]T [>]O [=]O [None]C [;]P [// c]#");
  // A decorator alone on its line is marked F, and a triple-quoted string carries its state onto
  // the next line.
  EXPECT_EQ(marcas_texto("@dec\ndef f(self): '''a\nb'''", sx::tokenizar("@dec\ndef f(self): '''a\nb'''", sx::PYTHON)),
            "[@dec]F | [def]K [f]F [(]P [self]C [)]P [:]O ['''a]S | [b''']S");
}

TEST(Tokenizar, Helpers) {
  // The last argument turns on case-insensitive matching, which finds SELECT; it does not fold Ñ
  // to ñ.
  EXPECT_TRUE(sx::clasificar(U"SELECT", sx::SQL.palabras_clave, true));
  EXPECT_FALSE(sx::clasificar(U"SELECT", sx::SQL.palabras_clave, false));
  EXPECT_FALSE(sx::clasificar(U"Ñ", {U"ñ"}, true));
  // buscar looks for the needle from the given index: from 1 in 'abcabc' it finds 3. An empty
  // needle, a needle longer than the text and a start past the end all give nullopt.
  EXPECT_EQ(sx::buscar(U"abcabc", 1, U"abc"), 3u);
  EXPECT_EQ(sx::buscar(U"abc", 0, U""), std::nullopt);
  EXPECT_EQ(sx::buscar(U"ab", 0, U"abc"), std::nullopt);
  EXPECT_EQ(sx::buscar(U"abc", 9, U"c"), std::nullopt);
  // A non-ASCII letter can start a name but a digit can't; JS names may also hold digits and $.
  EXPECT_TRUE(sx::inicio_ident(U'ñ', U""));
  EXPECT_FALSE(sx::inicio_ident(U'1', U""));
  EXPECT_TRUE(sx::cuerpo_ident(U'1', sx::JS));
  EXPECT_TRUE(sx::cuerpo_ident(U'$', sx::JS));
}

TEST(Formats, SingleFormatTokenizers) {
  // A JSON string is a key (F) only when its ':' follows on the same line. TOML keys keep their
  // surrounding blanks. In INI only a ';' at line start opens a comment. YAML needs a blank before
  // '#', takes ~ and yes but not False as constants, and finds no key in k:v. Markdown fence
  // contents and an unclosed backtick run are marked S, while an unclosed ** or [ marks nothing.
  // HTML marks &ab; but not a long-named entity or a bare &, and <!--> closes at once.
  comprobar({
      {Language::Json, R"({"a": 1, "b" : [true, null]})",
       R"([{]P ["a"]F [:]O [1]C [,]P ["b"]F [:]O [[]P [true]C [,]P [null]C []]P [}]P)"},
      {Language::Json, "\"k\"\n: 1", "[\"k\"]S | [:]O [1]C"},
      {Language::Qobj, "Config( name: \"x\", e: Variant ) // c",
       "[Config]F [(]P [name]F [:]O [\"x\"]S [,]P [e]F [:]O [Variant]T [)]P [// c]#"},
      {Language::Toml, "  key = \"v\" # c", "[  key ]F [=]O [\"v\"]S [# c]#"},
      {Language::Toml, "k3 = [1, 2.5, true, abc-d_e]",
       "[k3 ]F [=]O [[]P [1]C [,]P [2.5]C [,]P [true]C [,]P [abc-d_e]I []]P"},
      {Language::Toml, "[[a.b]]\nd = 1979-05-27T07:32:00Z\n   ",
       "[[[a.b]]T []]P | [d ]F [=]O [1979-05-27T07:32:00Z]C | "},
      {Language::Ini, "key=value ; c\n; all", "[key]F [=]O [value]I [c]I | [; all]#"},
      {Language::Yaml, "-   x: &anc \"s\"", "[-]P [x]F [:]O [&anc]T [\"s\"]S"},
      {Language::Yaml, "z: [1, 2] a#b #c", "[z]F [:]O [1]C [2]C [#c]#"},
      {Language::Yaml, "h: ~\ni: False\nj: yes", "[h]F [:]O [~]C | [i]F [:]O | [j]F [:]O [yes]C"},
      {Language::Yaml, "- - a\n--- x\nk:v\n  # c", "[-]P [-]P | [--- x]P |  | [# c]#"},
      {Language::Markdown, "a **bold** b *em* c, `x`, [t](u)", "[**bold**]T [*em*]T [`x`]S [[t]]F [(u)]S"},
      {Language::Markdown, "1.x\n+\n+++\n# T\n> q\n---\n* i\n| a |",
       "[1.]P |  |  | [# T]K | [> q]# | [---]P | [*]P | [|]P [|]P"},
      {Language::Markdown, "``` x\n\nlet *x*\n~~~\n\n`open", "[``` x]# | []S | [let *x*]S | [~~~]# |  | [`open]S"},
      {Language::Markdown, "a _b_ __c__ **d x [e ``", "[_b_]T [__c__]T [``]S"},
      {Language::Html, "<a\n name=\"1\"\n/>", "[<]P [a]K | [name]F [=]O [\"1\"]S | [/]O [>]P"},
      {Language::Html, "&ab; &abcdefghijklmn; &", "[&ab;]C"},
      {Language::Html, "x <!-- c\n\nd --> <br/><!-->", "[<!-- c]# |  | [d -->]# [<]P [br]K [/]O [>]P [<!-->]#"},
      {Language::Xml, "<?xml v='1'?></a>", "[<?]P [xml]K [v]F [=]O ['1']S [>]P [</]P [a]K [>]P"},
      {Language::Css, "_a { -x: 1 }", "[a]T [{]P [-x]F [:]P [1]C [}]P"},
      {Language::Css, "#fff { color: #abc }", "[#fff]T [{]P [color]F [:]P [#abc]C [}]P"},
      {Language::Css, "@media x { /* c\n\nd */ .y{} // e",
       "[@media]K [x]T [{]P [/* c]# |  | [d */]# [.y]I [{]P [}]P [// e]#"},
      {Language::Css, "a { width: 10px; font: \"f\" }",
       "[a]T [{]P [width]F [:]P [10px]C [;]P [font]F [:]P [\"f\"]S [}]P"},
      {Language::Diff, "-removed\n+added\n@@ -1,3 +1,4 @@\n+++ b\n--- a\ndiff --git\nindex 1\n ctx",
       "[-removed]C | [+added]S | [@@ -1,3 +1,4 @@]F | [+++ b]K | [--- a]K | [diff --git]T | [index 1]T | "},
  });
  // An empty line inside a fence still gets a zero-length StringLiteral span, while one inside an
  // HTML comment gets Plain, and empty diff text gets one zero-length Plain span.
  EXPECT_EQ(Highlighter{Language::Markdown}.highlight("```\n\n```")[1],
            (std::vector<Span>{{0, 0, SpanKind::StringLiteral}}));
  EXPECT_EQ(Highlighter{Language::Html}.highlight("<!--\n\n-->")[1], (std::vector<Span>{{0, 0, SpanKind::Plain}}));
  EXPECT_EQ(Highlighter{Language::Diff}.highlight("")[0], (std::vector<Span>{{0, 0, SpanKind::Plain}}));
}

}  // namespace
