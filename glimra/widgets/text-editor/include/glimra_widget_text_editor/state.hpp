#pragma once

// The whole editing state behind a text field: text, a primary cursor and extra cursors, undo
// history, input-method composition, guard lines, scroll, click series and the highlight cache.
// It draws nothing; fields feed it keys, input-method events and clicks.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/function_ref.hpp"
#include "glimra_entrada/key.hpp"
#include "glimra_widget_text_editor/geometria.hpp"
#include "glimra_widget_text_editor_core/clipboard.hpp"
#include "glimra_widget_text_editor_core/cursor.hpp"
#include "glimra_widget_text_editor_core/find.hpp"
#include "glimra_widget_text_editor_core/highlight.hpp"
#include "glimra_widget_text_editor_core/ops.hpp"
#include "glimra_widget_text_editor_core/plegado.hpp"
#include "glimra_widget_text_editor_core/undo.hpp"

namespace glimra_widget_text_editor::state {

namespace core = glimra_widget_text_editor_core;
using core::Buffer;
using core::Cursor;
using core::EditDelta;
using core::Pos;
using core::UndoStack;
using core::clipboard::Clipboard;
using core::highlight::Language;
using core::highlight::Span;
using core::highlight::TreeEdit;
using Instant = std::chrono::steady_clock::time_point;
using core::plegado::Rango;
using geometria::Desplazamiento;
using geometria::Disposicion;
using geometria::MapaAjuste;
using geometria::MetricasEditor;
using geometria::Viewport;

struct EditorOptions {
  std::string_view comment_prefix = "//";
  std::uint64_t indent_width = 2;
  std::uint64_t page_lines = 12;
  bool use_spaces = true;
  bool single_line = false;  // Enter not handled, pasted breaks become spaces, no automatic pairs
  bool auto_pairs = true;
};

enum class EditOutcome : std::uint8_t { Changed = 0, Handled = 1, Ignored = 2 };

struct Preedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> range;  // bytes inside `text`, as reported
  friend bool operator==(const Preedit&, const Preedit&) = default;
};

// Kept for a view to show; the state never reads it.
struct Diagnostic {
  std::uint64_t line = 0;
  std::uint64_t col_start = 0;
  std::uint64_t col_end = 0;
  std::uint8_t severity = 0;
  std::string message;
};

struct HighlightCache {
  std::vector<std::vector<Span>> spans;
  std::uint64_t revision = 0;
  Language language = Language::Text;
};

// The document id under which the highlighter keeps this state's parse trees. A copy gets an id
// of its own, an assigned-to state drops its trees, and a destroyed one drops them too, so no
// tree is ever parsed against another text.
class Documento {
 public:
  Documento() : id_(core::highlight::new_document_id()) {}
  Documento(const Documento&) : Documento() {}
  Documento& operator=(const Documento&);
  ~Documento();
  core::highlight::DocumentId id() const { return id_; }
  void drop_trees() const;

 private:
  core::highlight::DocumentId id_;
};

using EditOp = base::FunctionRef<core::ops::Delta(Buffer&, Cursor&)>;

class EditorState {
 public:
  EditorState() = default;
  static EditorState with_options(EditorOptions options);

  // Whole text.
  void set_text(std::string_view text);
  std::string text() const { return buffer.text(); }
  bool is_empty() const { return buffer.is_empty(); }
  std::uint64_t line_count() const { return buffer.len_lines(); }
  std::optional<std::string> linea_opcional(std::uint64_t line) const;

  // Primary cursor and selection.
  bool has_selection() const { return cursor.has_selection(); }
  std::optional<std::string> selected_text() const;
  void select_all();
  void set_caret_at(std::uint64_t line, std::uint64_t col);
  void extend_selection_to(std::uint64_t line, std::uint64_t col);
  void select_word_at(std::uint64_t line, std::uint64_t col);
  void select_paragraph_at(std::uint64_t line, std::uint64_t col);

  // Multiple cursors.
  std::vector<Cursor> all_cursors() const;
  void add_cursor_at(std::uint64_t line, std::uint64_t col);
  void dedupe_cursors();
  bool apply_edit_all(EditOp op) { return edit_all(op, false); }
  bool apply_edit_all_co(std::string_view text, bool typing);
  void apply_move_all(base::FunctionRef<void(Cursor&, const Buffer&, bool)> move, bool extend);

  // Guard lines.
  void set_guard_lines(std::vector<std::uint64_t> lines);
  bool is_guard_line(std::uint64_t line) const;
  void snap_off_guards(std::int32_t direction);

  // Keys (the key map) and the input method.
  EditOutcome apply_key_with_clipboard(const glimra_entrada::KeyEvent& event, Clipboard& clipboard);
  EditOutcome apply_key(const glimra_entrada::KeyEvent& event);
  void insert_pair(char32_t open, char32_t close);
  EditOutcome apply_ime_event(const glimra_entrada::ImeEvent& event);

  // Clicks and drag.
  void register_click_at(std::uint64_t line, std::uint64_t col, Instant instant);
  void register_click(std::uint64_t line, std::uint64_t col) {
    register_click_at(line, col, std::chrono::steady_clock::now());
  }
  void pointer_drag(const MetricasEditor& metrics, float x, float y, float dx, float dy);

  // Highlighting.
  std::vector<std::vector<Span>> highlighted_spans(Language language) const;

  // Find and replace.
  bool reemplazar_siguiente(const core::find::FindQuery& query, std::string_view replacement);
  std::uint64_t reemplazar_todo(const core::find::FindQuery& query, std::string_view replacement);
  void registrar_edicion(const EditDelta& delta);

  // Other.
  void set_diagnostics(std::vector<Diagnostic> list) { diagnostics = std::move(list); }
  std::vector<std::uint64_t> lineas_pegajosas(std::uint64_t line, std::uint64_t max) const;
  void scroll_by(std::int32_t delta);
  void ensure_caret_visible(std::uint64_t rows);

  // Soft wrap. The map is rebuilt only when the width in columns, the text or its line count changed.
  void set_ajuste(bool on);
  bool alternar_ajuste();
  void preparar_ajuste(float width, const MetricasEditor& metrics);
  Disposicion disposicion(const MetricasEditor& metrics) const;

  // Visual-row moves of every cursor; false (and nothing moved) unless soft wrap is on with a map.
  bool mover_renglones(std::int64_t delta, bool extend);
  bool borde_de_renglon(bool to_start, bool extend);

  // Indentation folds; `plegadas` holds the header lines of the closed ones.
  std::vector<Rango> plegables() const;
  std::optional<Rango> plegable_en_linea(std::uint64_t line) const;
  bool hay_plegable_en(std::uint64_t line) const;
  bool esta_plegado(std::uint64_t line) const;
  bool alternar_pliegue(std::uint64_t line);
  void plegar_todo();
  std::vector<Rango> tramos_plegados() const;
  void revelar(std::uint64_t line);
  void revelar_caret() { revelar(cursor.head.line); }
  void rescatar_caret();

  // Pointer and pixel scroll, from the viewport's scroll position.
  std::pair<std::uint64_t, std::uint64_t> pos_en(const Viewport& viewport, float x, float y) const;
  void click_en_at(const Viewport& viewport, float x, float y, Instant instant);
  void click_en(const Viewport& viewport, float x, float y) {
    click_en_at(viewport, x, y, std::chrono::steady_clock::now());
  }
  void arrastrar_a(const Viewport& viewport, float x, float y);
  void desplazar_px(const Viewport& viewport, float dy);
  void asegurar_caret_visible(const Viewport& viewport);

  Buffer buffer;
  Cursor cursor;
  std::vector<Cursor> extra_cursors;
  UndoStack undo;
  EditorOptions options;
  std::optional<Preedit> preedit;
  std::vector<Diagnostic> diagnostics;
  std::vector<std::uint64_t> guard_lines;
  std::vector<std::uint64_t> plegadas;
  bool ajuste = false;
  std::shared_ptr<const MapaAjuste> mapa_ajuste;
  // (columns, revision, line count) the map was built under.
  std::optional<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> clave_ajuste;
  std::uint64_t revision = 0;
  mutable std::vector<TreeEdit> pending_edits;
  mutable std::optional<HighlightCache> highlight_cache;
  Documento documento;
  Desplazamiento desplazamiento;
  std::optional<std::tuple<Instant, std::uint64_t, std::uint64_t>> last_click;
  std::uint32_t click_count = 0;
  std::optional<std::pair<float, float>> drag_origin;
  std::pair<float, float> drag_delta{0, 0};

 private:
  bool edit_all(EditOp op, bool typing);
  void record(const EditDelta& delta);  // its tree edit only
  TreeEdit compute_input_edit(std::uint64_t at, std::string_view removed, std::string_view inserted) const;
  void snap_cursor_off_guard(Cursor& c, std::int32_t direction);
  EditOutcome named_key(glimra_entrada::SpecialKey key, const glimra_entrada::KeyEvent& event);
  EditOutcome command_key(char c, bool alt, bool shift, Clipboard& clipboard);
  EditOutcome text_path(std::string_view text);
  EditOutcome undo_redo(bool redo);
  EditOutcome move(void (Cursor::*m)(const Buffer&, bool), bool extend);
};

}  // namespace glimra_widget_text_editor::state

namespace glimra_widget_text_editor {
using state::EditorOptions;
using state::EditorState;
using state::EditOutcome;
}  // namespace glimra_widget_text_editor
