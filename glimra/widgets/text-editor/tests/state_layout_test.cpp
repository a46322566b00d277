#include <gtest/gtest.h>

#include "glimra_widget_text_editor/state.hpp"

namespace {

using glimra_entrada::KeyEvent;
using glimra_entrada::Modifiers;
using glimra_entrada::SpecialKey;
using glimra_widget_text_editor::state::Desplazamiento;
using glimra_widget_text_editor::state::EditorState;
using glimra_widget_text_editor::state::Instant;
using glimra_widget_text_editor::state::MetricasEditor;
using glimra_widget_text_editor::state::Pos;
using glimra_widget_text_editor::state::Rango;
using glimra_widget_text_editor::state::Viewport;

KeyEvent key(SpecialKey k, bool shift = false) {
  return KeyEvent{k, std::nullopt, Modifiers{shift, false, false, false}};
}

// 93 px with the default 7.2 px cell leaves 10 columns.
constexpr float kDiezColumnas = 93;

// Line 0 wraps at columns 0, 10 and 20; line 1 is short.
EditorState wrapped() {
  EditorState s;
  s.set_text("abcdefghijklmnopqrstuvwxyz\nshort");
  s.set_ajuste(true);
  s.preparar_ajuste(kDiezColumnas, MetricasEditor{});
  return s;
}

TEST(SoftWrap, RowMovesNeedAWrappedLine) {
  EditorState s;
  s.set_text("abcdefghijklmnopqrstuvwxyz");
  s.set_caret_at(0, 13);
  EXPECT_FALSE(s.mover_renglones(1, false));  // wrap off
  EXPECT_FALSE(s.borde_de_renglon(false, false));
  s.set_ajuste(true);
  s.preparar_ajuste(1000, MetricasEditor{});  // on, but nothing needs wrapping
  EXPECT_FALSE(s.mapa_ajuste);
  EXPECT_FALSE(s.mover_renglones(1, false));
  EXPECT_EQ(s.cursor.head, (Pos{0, 13}));
  s.apply_key(key(SpecialKey::End));  // the plain line move applies
  EXPECT_EQ(s.cursor.head, (Pos{0, 26}));
}

TEST(SoftWrap, ArrowsHomeAndEndFollowVisualRows) {
  EditorState s = wrapped();
  s.set_caret_at(0, 13);
  s.apply_key(key(SpecialKey::ArrowDown));
  EXPECT_EQ(s.cursor.head, (Pos{0, 23}));
  s.apply_key(key(SpecialKey::ArrowDown));  // "short" is shorter than the kept offset
  EXPECT_EQ(s.cursor.head, (Pos{1, 3}));
  s.apply_key(key(SpecialKey::ArrowDown));  // from the last row: end of text
  EXPECT_EQ(s.cursor.head, (Pos{1, 5}));

  s.set_caret_at(0, 3);
  s.apply_key(key(SpecialKey::End, true));  // before the break column, which starts the next row
  EXPECT_EQ(s.cursor.head, (Pos{0, 9}));
  EXPECT_EQ(s.cursor.anchor, (Pos{0, 3}));
  s.set_caret_at(0, 15);
  s.apply_key(key(SpecialKey::Home));
  EXPECT_EQ(s.cursor.head, (Pos{0, 10}));
  s.set_caret_at(0, 22);
  s.apply_key(key(SpecialKey::End));  // last row: plain end of line
  EXPECT_EQ(s.cursor.head, (Pos{0, 26}));
  s.set_caret_at(0, 5);
  s.apply_key(key(SpecialKey::ArrowUp));
  EXPECT_EQ(s.cursor.head, (Pos{0, 0}));

  // Every cursor moves; the keeper of the offset is each one's own goal.
  s.set_caret_at(0, 2);
  s.add_cursor_at(0, 14);
  EXPECT_TRUE(s.mover_renglones(1, false));
  EXPECT_EQ(s.cursor.head, (Pos{0, 12}));
  EXPECT_EQ(s.extra_cursors.at(0).head, (Pos{0, 24}));
}

TEST(SoftWrap, MapIsBuiltOncePerKey) {
  EditorState s = wrapped();
  const auto first = s.mapa_ajuste;
  ASSERT_TRUE(first);
  s.desplazamiento.x = 40;
  s.preparar_ajuste(kDiezColumnas, MetricasEditor{});
  EXPECT_EQ(s.mapa_ajuste, first);
  EXPECT_EQ(s.desplazamiento.x, 0.0f);
  s.preparar_ajuste(20, MetricasEditor{});  // no usable width: the old map stays
  EXPECT_EQ(s.mapa_ajuste, first);
  s.set_caret_at(1, 5);
  s.apply_key(KeyEvent{"x", "x", {}});
  s.preparar_ajuste(kDiezColumnas, MetricasEditor{});
  EXPECT_NE(s.mapa_ajuste, first);
  EXPECT_FALSE(s.alternar_ajuste());
  EXPECT_FALSE(s.mapa_ajuste);
  EXPECT_FALSE(s.clave_ajuste);
}

// Two top-level blocks, the first with a nested one.
constexpr const char* kBlocks = "a:\n  b:\n    c\n  d\ne:\n  f";

TEST(Folds, ToggleCloseAllAndReveal) {
  EditorState s;
  s.set_text(kBlocks);
  EXPECT_FALSE(s.alternar_pliegue(2));  // no fold starts there
  EXPECT_TRUE(s.plegadas.empty());

  s.set_caret_at(2, 3);
  EXPECT_TRUE(s.alternar_pliegue(1));
  EXPECT_TRUE(s.esta_plegado(1));
  EXPECT_EQ(s.cursor.head, (Pos{1, 0}));  // the caret left the hidden line for the header
  EXPECT_EQ(s.tramos_plegados(), (std::vector<Rango>{{2, 2}}));
  EXPECT_TRUE(s.alternar_pliegue(1));
  EXPECT_FALSE(s.esta_plegado(1));

  s.plegar_todo();
  EXPECT_EQ(s.plegadas, (std::vector<std::uint64_t>{0, 4}));
  EXPECT_EQ(s.disposicion(MetricasEditor{}).filas(), 2u);

  s.alternar_pliegue(1);
  EXPECT_EQ(s.plegadas, (std::vector<std::uint64_t>{0, 1, 4}));
  s.revelar(2);  // inside both folds of the first block
  EXPECT_EQ(s.plegadas, (std::vector<std::uint64_t>{4}));
  s.set_caret_at(5, 1);
  s.revelar_caret();
  EXPECT_TRUE(s.plegadas.empty());
}

TEST(Pointer, ClicksDragsAndScroll) {
  EditorState s;
  s.set_text("abcdef\nghijkl\nmnopqr");
  Viewport v;
  v.metricas = MetricasEditor{.alto_linea = 20, .ancho_char = 10};
  s.click_en_at(v, 10 + 26, 7 + 25, Instant{});  // right half of "i"
  EXPECT_EQ(s.cursor.head, (Pos{1, 3}));
  s.click_en_at(v, 10 + 24, 7 + 500, Instant{} + std::chrono::seconds(1));  // below the text: last row
  EXPECT_EQ(s.cursor.head, (Pos{2, 2}));
  s.arrastrar_a(v, 10 + 999, 7);
  EXPECT_EQ(s.cursor.anchor, (Pos{2, 2}));
  EXPECT_EQ(s.cursor.head, (Pos{0, 6}));

  // A 40-line text in a five-row view.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\n";
  s.set_text(text);
  v.alto_px = 100;
  s.desplazar_px(v, 130);
  EXPECT_EQ(s.desplazamiento, (Desplazamiento{6, 10, 0}));
  v.desplazamiento = s.desplazamiento;
  s.set_caret_at(30, 0);
  s.asegurar_caret_visible(v);
  EXPECT_EQ(s.desplazamiento, (Desplazamiento{26, 0, 0}));
  s.desplazar_px(v, 1e9f);
  EXPECT_EQ(s.desplazamiento, (Desplazamiento{36, 0, 0}));
}

}  // namespace
