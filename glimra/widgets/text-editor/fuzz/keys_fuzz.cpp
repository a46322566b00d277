// Fuzz entry point: the input drives an editor as a stream of keys, pastes, input-method commits,
// clicks, extra cursors, soft wrap and folds, with text that may be malformed UTF-8. Afterwards the
// text must be well-formed, the buffer's line table must agree with a count made on the plain
// text, and every visible row of the layout must lead back to itself. The text is highlighted
// now and then (incrementally for Rust and Python) in a language the input picks, and the spans
// must cover every line of the final text in order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "glimra_widget_text_editor/state.hpp"
#include "glimra_widget_text_editor_core/chars.hpp"

using namespace glimra_widget_text_editor::state;
using glimra_entrada::KeyEvent;
using glimra_entrada::Modifiers;
using glimra_entrada::SpecialKey;

namespace {

std::uint64_t lines_of(std::string_view t) {
  std::uint64_t n = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    if (b == '\n' || b == '\r' || b == 0x0B || b == 0x0C) ++n;
    if (b == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x85) ++n;
    if (b == 0xE2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(t[i + 2]) == 0xA8 || static_cast<unsigned char>(t[i + 2]) == 0xA9))
      ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  EditorOptions o;
  o.single_line = (data[0] & 1) != 0;
  EditorState s = EditorState::with_options(o);
  const auto language =
      static_cast<Language>((data[0] >> 1) % glimra_widget_text_editor_core::highlight::kLanguageCount);
  glimra_widget_text_editor_core::clipboard::MemClipboard clip;
  std::size_t i = 1;
  auto take_text = [&] {
    const std::size_t n = i < size ? data[i++] % 12 : 0;
    const std::size_t end = std::min(size, i + n);
    std::string t(reinterpret_cast<const char*>(data) + i, end - i);
    i = end;
    return t;
  };
  while (i < size) {
    const std::uint8_t op = data[i++];
    const std::uint8_t arg = i < size ? data[i] : 0;
    const Modifiers mods{(op & 0x20) != 0, (op & 0x40) != 0, (op & 0x80) != 0, false};
    switch (op & 0x07) {
      case 0: {
        std::string t = take_text();
        s.apply_key_with_clipboard(KeyEvent{t, t, {}}, clip);
        break;
      }
      case 1:
        ++i;
        s.apply_key_with_clipboard(KeyEvent{static_cast<SpecialKey>(arg % 33), std::nullopt, mods}, clip);
        break;
      case 2: {
        ++i;
        static const char cmds[] = "acxvdzy/";
        s.apply_key_with_clipboard(KeyEvent{std::string(1, cmds[arg % 8]), std::nullopt, mods}, clip);
        break;
      }
      case 3: clip.set(take_text()); break;
      case 4:
        ++i;
        s.add_cursor_at(arg % 8, arg / 8);
        break;
      case 5:
        ++i;
        s.register_click_at(arg % 8, arg / 8, Instant{} + std::chrono::milliseconds(arg * 7));
        break;
      case 6: s.apply_ime_event(glimra_entrada::ImeCommit{take_text()}); break;
      default:
        ++i;
        if (op & 0x10) s.highlighted_spans(language);
        if (op & 0x08) {
          // A narrow wrap and a fold, so the keys' visual-row moves act on a changing text.
          s.set_ajuste(true);
          s.preparar_ajuste(20.0f + static_cast<float>(arg % 16) * 7.2f, MetricasEditor{});
          s.alternar_pliegue(arg / 16);
        } else {
          s.set_guard_lines({arg % 4u, arg % 7u});
        }
        break;
    }
  }
  const Disposicion d = s.disposicion(MetricasEditor{});
  for (std::uint64_t v = 0; v < std::min<std::uint64_t>(d.filas(), 4096); ++v) {
    const auto f = d.linea_de_fila(v);
    if (d.fila_de_pos(f.linea, f.desde) != v) std::abort();
  }
  const std::string text = s.text();
  if (!base::is_valid_utf8(text) || s.line_count() != lines_of(text) ||
      s.buffer.len_chars() != glimra_widget_text_editor_core::chars::count_chars(text))
    std::abort();
  if (language != Language::Text) {
    const auto spans = s.highlighted_spans(language);
    const auto lines = glimra_widget_text_editor_core::highlight::iterate_lines(text);
    if (spans.size() != lines.size()) std::abort();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      std::uint64_t at = 0;
      for (const Span& sp : spans[l]) {
        if (sp.start != at || sp.end < sp.start) std::abort();
        at = sp.end;
      }
      if (at != glimra_widget_text_editor_core::chars::count_chars(lines[l])) std::abort();
    }
  }
  return 0;
}
