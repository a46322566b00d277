// Typing one char and moving by a line cost about the same in a 10 KB and a 10 MB text: the rope
// keeps edits and offset conversions logarithmic. Compare the two sizes' times (at most 4×).
#include <benchmark/benchmark.h>

#include <string>

#include "glimra_widget_text_editor/state.hpp"

namespace {

using glimra_entrada::KeyEvent;
using glimra_entrada::SpecialKey;
using glimra_widget_text_editor::EditorState;

std::string text_of(std::size_t bytes) {
  std::string line = "Sol en Aries, Luna en Cáncer: cuadratura exacta a 3° 12′.\n";
  std::string out;
  out.reserve(bytes + line.size());
  while (out.size() < bytes) out += line;
  return out;
}

void BM_TypeAndMoveByLine(benchmark::State& st) {
  EditorState s;
  s.set_text(text_of(static_cast<std::size_t>(st.range(0))));
  s.set_caret_at(s.line_count() / 2, 10);
  const KeyEvent x{std::string("x"), std::string("x"), {}};
  const KeyEvent back{SpecialKey::Backspace, std::nullopt, {}};
  const KeyEvent down{SpecialKey::ArrowDown, std::nullopt, {}};
  const KeyEvent up{SpecialKey::ArrowUp, std::nullopt, {}};
  for (auto _ : st) {
    s.apply_key(x);
    s.apply_key(down);
    s.apply_key(back);
    s.apply_key(up);
  }
  benchmark::DoNotOptimize(s.revision);
}
BENCHMARK(BM_TypeAndMoveByLine)->Arg(10 * 1024)->Arg(10 * 1024 * 1024);

}  // namespace
