#pragma once

// The history of a text: deltas that can be undone and deltas that can be redone. Runs of typed
// characters on one line merge into one entry.

#include <cstdint>
#include <vector>

#include "glimra_widget_text_editor_core/ops.hpp"

namespace glimra_widget_text_editor_core::undo {

class UndoStack {
 public:
  UndoStack() : UndoStack(256) {}
  static UndoStack with_capacity(std::uint64_t limit) { return UndoStack(limit); }

  void push(EditDelta delta);
  void push_coalesce(EditDelta delta, bool typing);
  // False when there is nothing to undo (or redo); otherwise the buffer is changed and `out`
  // receives the cursor to restore.
  bool undo(Buffer& b, Cursor& out);
  bool redo(Buffer& b, Cursor& out);
  void clear();

  const std::vector<EditDelta>& undo_entries() const { return undo_; }
  const std::vector<EditDelta>& redo_entries() const { return redo_; }
  std::uint64_t limit() const { return limit_; }

 private:
  explicit UndoStack(std::uint64_t limit);
  std::vector<EditDelta> undo_, redo_;
  std::uint64_t limit_;
};

}  // namespace glimra_widget_text_editor_core::undo

namespace glimra_widget_text_editor_core {
using undo::UndoStack;
}
