#include "glimra_widget_text_editor_core/undo.hpp"

#include <algorithm>

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::undo {

UndoStack::UndoStack(std::uint64_t limit) : limit_(limit) { undo_.reserve(std::min<std::uint64_t>(limit, 64)); }

void UndoStack::push(EditDelta delta) {
  undo_.push_back(std::move(delta));
  redo_.clear();
  if (undo_.size() > limit_) undo_.erase(undo_.begin(), undo_.begin() + static_cast<long>(undo_.size() - limit_));
}

void UndoStack::push_coalesce(EditDelta delta, bool typing) {
  if (typing && !undo_.empty()) {
    EditDelta& top = undo_.back();
    const bool mergeable = top.removed.empty() && !top.inserted.empty() && delta.removed.empty() &&
                           !delta.inserted.empty() && delta.at == top.at + chars::count_chars(top.inserted) &&
                           top.inserted.back() != '\n' && delta.inserted.find('\n') == std::string::npos;
    if (mergeable) {
      top.inserted += delta.inserted;
      top.after = delta.after;
      redo_.clear();
      return;
    }
  }
  push(std::move(delta));
}

bool UndoStack::undo(Buffer& b, Cursor& out) {
  if (undo_.empty()) return false;
  EditDelta d = std::move(undo_.back());
  undo_.pop_back();
  out = d.undo(b);
  redo_.push_back(std::move(d));
  return true;
}

bool UndoStack::redo(Buffer& b, Cursor& out) {
  if (redo_.empty()) return false;
  EditDelta d = std::move(redo_.back());
  redo_.pop_back();
  out = d.apply(b);
  undo_.push_back(std::move(d));
  return true;
}

void UndoStack::clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace glimra_widget_text_editor_core::undo
