#pragma once

// How the editing core and its widgets copy, cut and paste without knowing the window system: the
// caller owns an implementation and hands it over by reference.

#include <optional>
#include <string>
#include <string_view>

namespace glimra_widget_text_editor_core::clipboard {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // None when nothing (or no text) is held or the clipboard is unavailable.
  virtual std::optional<std::string> get() = 0;
  // Failures are not reported: copying into an unavailable clipboard loses the text silently.
  virtual void set(std::string_view text) = 0;
};

// Holds nothing: the key entry without a clipboard argument uses it.
class NullClipboard final : public Clipboard {
 public:
  std::optional<std::string> get() override { return std::nullopt; }
  void set(std::string_view) override {}
};

// An in-process clipboard; an empty text once set is an empty text, not none.
class MemClipboard final : public Clipboard {
 public:
  std::optional<std::string> get() override { return content; }
  void set(std::string_view text) override { content = std::string(text); }

  std::optional<std::string> content;
};

}  // namespace glimra_widget_text_editor_core::clipboard
