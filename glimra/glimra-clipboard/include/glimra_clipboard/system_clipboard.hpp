#pragma once
// The operating system's clipboard for the text fields, plain text only. The connection is made
// once, when the value is created; without one (no display) `get` gives none and `set` does
// nothing. Failures are never reported: an absent text, or no effect.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "glimra_widget_text_editor_core/clipboard.hpp"
#include "winlayer/winlayer.hpp"

namespace glimra_clipboard {

class SystemClipboard final : public glimra_widget_text_editor_core::clipboard::Clipboard {
 public:
  // Opens the connection; never fails.
  SystemClipboard();
  // Over a given connection (null: none).
  explicit SystemClipboard(std::shared_ptr<winlayer::Clipboard> connection) : conn_(std::move(connection)) {}
  // A copy has the same availability.
  SystemClipboard(const SystemClipboard&) = default;
  SystemClipboard& operator=(const SystemClipboard&) = default;

  bool connected() const { return conn_ != nullptr; }
  std::optional<std::string> get() override;
  void set(std::string_view text) override;

 private:
  std::shared_ptr<winlayer::Clipboard> conn_;
};

}  // namespace glimra_clipboard
