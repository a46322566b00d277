#pragma once

// One text field's state: the editor state it wraps plus what a field drawn in a box needs (the
// box's painted width, measurement, masking, horizontal scroll, pointer handling).

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "glimra_entrada/key.hpp"
#include "glimra_text/typesetter.hpp"
#include "glimra_widget_text_editor/state.hpp"

namespace glimra_widget_text_input {

using glimra_widget_text_editor::EditorState;
using glimra_widget_text_editor::state::Instant;
using glimra_widget_text_editor_core::clipboard::Clipboard;

struct Metricas {
  std::optional<std::string> family;  // none: the typesetter's default family
  float size = 13;
  float line_height = 19;
  float pad_left = 8;
  float pad_right = 6;
  float pad_top = 5;

  static Metricas mono(float size);
  Metricas con_zoom(float zoom) const;
  friend bool operator==(const Metricas&, const Metricas&) = default;
};

struct TextInputEvent {
  struct Key {
    glimra_entrada::KeyEvent event;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Ime {
    glimra_entrada::ImeEvent event;
    friend bool operator==(const Ime&, const Ime&) = default;
  };
  struct Press {
    float x = 0, y = 0;
    friend bool operator==(const Press&, const Press&) = default;
  };
  struct Drag {
    float x = 0, y = 0;    // where the drag began, local
    float dx = 0, dy = 0;  // since the previous drag event
    friend bool operator==(const Drag&, const Drag&) = default;
  };
  struct Release {
    friend bool operator==(const Release&, const Release&) = default;
  };
  struct ContextClick {
    float x = 0, y = 0;  // screen
    friend bool operator==(const ContextClick&, const ContextClick&) = default;
  };
  std::variant<Key, Ime, Press, Drag, Release, ContextClick> v;
  friend bool operator==(const TextInputEvent&, const TextInputEvent&) = default;
};

class TextInputState {
 public:
  TextInputState();
  static TextInputState masked_field();
  static TextInputState multiline();

  std::string text() const { return editor.text(); }
  void set_text(std::string_view t) { editor.set_text(t); }
  void clear() { editor.set_text(""); }
  bool is_empty() const { return editor.is_empty(); }
  void select_all() { editor.select_all(); }

  void insertar(std::string_view t);
  bool borrar_seleccion();
  void push_str(std::string_view t);
  std::optional<char32_t> pop();
  std::string display_text() const;

  bool handle(const TextInputEvent& e, Clipboard& clipboard) {
    return handle_at(e, clipboard, std::chrono::steady_clock::now());
  }
  bool handle_at(const TextInputEvent& e, Clipboard& clipboard, Instant now);
  bool apply_key(const glimra_entrada::KeyEvent& k);
  bool apply_key_with_clipboard(const glimra_entrada::KeyEvent& k, Clipboard& clipboard);
  bool apply_ime(const glimra_entrada::ImeEvent& e);
  void pointer_click(float x) { pointer_click_at(x, std::chrono::steady_clock::now()); }
  void pointer_click_at(float x, Instant now);
  void pointer_drag(float x);
  std::uint64_t col_at_x(float x) const;
  // Pixels the single-line text is shifted left so the caret stays in view.
  float scroll_x(std::string_view display) const;

  // The multi-line area, soft-wrapped at the box's width (area.hpp).
  bool handle_area(const TextInputEvent& e, Clipboard& clipboard) {
    return handle_area_at(e, clipboard, std::chrono::steady_clock::now());
  }
  bool handle_area_at(const TextInputEvent& e, Clipboard& clipboard, Instant now);
  std::pair<std::uint64_t, std::uint64_t> line_col_at(float x, float y) const;
  void set_caret_2d(float x, float y);
  void extend_sel_2d(float x, float y);
  void place_caret_2d(float x, float y) { place_caret_2d_at(x, y, std::chrono::steady_clock::now()); }
  void place_caret_2d_at(float x, float y, Instant now);
  std::size_t vrow_del_caret() const;
  bool en_primer_renglon_visual() const { return vrow_del_caret() == 0; }
  bool en_ultimo_renglon_visual() const;
  std::size_t renglones_visuales() const;
  // Rows of another text against the whole box width, paddings included.
  std::size_t renglones_visuales_de(std::string_view text) const;
  std::uint64_t avance_en_renglon() const;
  float ancho_caracter() const;
  void fijar_ancho_caja(float w);
  void move_vertical_visual(int direction, bool extend);
  void move_horizontal_visual(bool to_end, bool extend);
  Metricas metricas() const;
  void set_metricas(const Metricas& m);
  void aplicar_metricas(const Metricas& m) { set_metricas(m); }
  void marcar_actividad(std::uint64_t ms) { *activity_ms = ms; }
  std::uint64_t actividad_ms() const { return *activity_ms; }

  struct MetricasCell {
    std::mutex lock;
    Metricas value;
  };

  EditorState editor;
  std::optional<float> goal_x;
  std::shared_ptr<float> box_width = std::make_shared<float>(0.0f);
  std::shared_ptr<float> scroll_y = std::make_shared<float>(0.0f);
  std::shared_ptr<MetricasCell> metricas_cell = std::make_shared<MetricasCell>();
  std::shared_ptr<std::uint64_t> activity_ms = std::make_shared<std::uint64_t>(0);
  std::pair<float, float> drag_point{0, 0};
  bool masked = false;
  bool dragging = false;

 private:
  // The area's wrap width: 0 while the box's width is not known.
  float ancho_ajuste() const;
};

// Widths with the calling thread's measuring typesetter.
float medir_crudo(std::string_view text, const Metricas& m);
float prefix_width_m(std::string_view text, std::uint64_t n, const Metricas& m);
float prefix_width(std::string_view text, std::uint64_t n);
std::uint64_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& m);
// Width at size 13 with a given typesetter (the painter's).
float ancho_con_ts(glimra_text::Typesetter& ts, std::string_view text);
float float_target(bool focused, const EditorState& editor);

}  // namespace glimra_widget_text_input
