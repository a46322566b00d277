#include "glimra_clipboard/system_clipboard.hpp"

namespace glimra_clipboard {

SystemClipboard::SystemClipboard() : conn_(winlayer::open_sdl_clipboard()) {}

std::optional<std::string> SystemClipboard::get() {
  if (!conn_) return std::nullopt;
  return conn_->get();
}

void SystemClipboard::set(std::string_view text) {
  if (conn_) (void)conn_->set(std::string(text));  // a failure leaves the clipboard as it was
}

}  // namespace glimra_clipboard
