/*
 * Keeps a bounded edit history as two vectors of EditDelta: a new entry clears the redo list, and
 * the oldest entries are trimmed once the count passes the limit. push_coalesce folds consecutive
 * typed insertions into the newest entry. undo and redo share step, which moves the newest entry
 * from one vector to the other, reverting or re-applying it on the Buffer and handing back the
 * cursor it returns.
 */
#include "glimra_widget_text_editor_core/undo.hpp"

#include <algorithm>

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::undo {

// Reserves at most 64 slots, so a large limit does not allocate up front.
UndoStack::UndoStack(std::uint64_t limit) : limit_(limit) { undo_.reserve(std::min<std::uint64_t>(limit, 64)); }

void UndoStack::push(EditDelta delta) {
  undo_.push_back(std::move(delta));
  redo_.clear();
  // Trims from the front, so the oldest entries go first: with limit 3 and four entries, one is
  // erased. With limit 0, every push empties the stack.
  if (undo_.size() > limit_) undo_.erase(undo_.begin(), undo_.begin() + static_cast<long>(undo_.size() - limit_));
}

void UndoStack::push_coalesce(EditDelta delta, bool typing) {
  if (typing && !undo_.empty()) {
    EditDelta& top = undo_.back();
    // Merges only two pure insertions where the new one starts right after the top's text, counted
    // in chars (top at 5 inserting "ab", then delta at 7), with no line break in either. A newline
    // therefore always ends a group.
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

// Moves the newest entry of `from` to `to`, reverting or re-applying it.
static bool step(std::vector<EditDelta>& from, std::vector<EditDelta>& to, Buffer& b, Cursor& out, bool revert) {
  if (from.empty()) return false;
  EditDelta d = std::move(from.back());
  from.pop_back();
  out = revert ? d.undo(b) : d.apply(b);
  to.push_back(std::move(d));
  return true;
}

bool UndoStack::undo(Buffer& b, Cursor& out) { return step(undo_, redo_, b, out, true); }
bool UndoStack::redo(Buffer& b, Cursor& out) { return step(redo_, undo_, b, out, false); }

void UndoStack::clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace glimra_widget_text_editor_core::undo
