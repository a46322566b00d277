// Highlighting fits in one 16.7 ms frame: re-highlighting a 2,000-line Rust file after one typed
// char (an incremental parse, then the walk over the whole tree) and tokenizing a 2,000-line JS
// file from scratch.
#include <benchmark/benchmark.h>

#include <string>

#include "glimra_widget_text_editor/state.hpp"
#include "glimra_widget_text_editor_core/highlight.hpp"

namespace {

using glimra_entrada::KeyEvent;
using glimra_widget_text_editor::EditorState;
namespace hl = glimra_widget_text_editor_core::highlight;

// 2,000 lines made of a repeated block of typical code.
std::string lines_of(std::string_view block, int block_lines) {
  std::string out;
  for (int n = 0; n < 2000; n += block_lines) out += block;
  return out;
}

constexpr std::string_view kRust =
    "/// A point of the chart, in degrees.\n"
    "#[derive(Debug, Clone, Copy)]\n"
    "pub struct Punto { lon: f64, lat: f64 }\n"
    "impl Punto {\n"
    "    pub fn distancia(&self, otro: &Punto) -> f64 {\n"
    "        let d = (self.lon - otro.lon).abs(); // wrap at 360\n"
    "        if d > 180.0 { 360.0 - d } else { d }\n"
    "    }\n"
    "}\n"
    "fn texto(p: Punto) -> String { format!(\"{:.2}° {:.2}°\", p.lon, p.lat) }\n";

constexpr std::string_view kJs =
    "// Chart helpers\n"
    "export class Punto {\n"
    "  constructor(lon, lat) { this.lon = lon; this.lat = lat; }\n"
    "  distancia(otro) {\n"
    "    const d = Math.abs(this.lon - otro.lon); /* wrap */\n"
    "    return d > 180.0 ? 360 - d : d;\n"
    "  }\n"
    "}\n"
    "let texto = `${p.lon.toFixed(2)}°`, n = 0x1F + 12.5e3;\n"
    "if (texto === \"a\\\"b\") { console.log(texto, null, undefined); }\n";

void BM_RustRehighlightAfterOneChar(benchmark::State& st) {
  EditorState s;
  s.set_text(lines_of(kRust, 10));
  s.set_caret_at(1000, 12);  // inside an identifier: each char lengthens it
  benchmark::DoNotOptimize(s.highlighted_spans(hl::Language::Rust));
  const KeyEvent x{std::string("x"), std::string("x"), {}};
  for (auto _ : st) {
    s.apply_key(x);
    benchmark::DoNotOptimize(s.highlighted_spans(hl::Language::Rust));
  }
}
BENCHMARK(BM_RustRehighlightAfterOneChar)->Unit(benchmark::kMillisecond);

void BM_TokenizeJs(benchmark::State& st) {
  const std::string text = lines_of(kJs, 10);
  for (auto _ : st) benchmark::DoNotOptimize(hl::Highlighter{hl::Language::Js}.highlight(text));
}
BENCHMARK(BM_TokenizeJs)->Unit(benchmark::kMillisecond);

}  // namespace
