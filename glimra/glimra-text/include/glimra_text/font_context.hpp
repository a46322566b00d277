#pragma once
// The font collection of a typesetter: the system's families (through a FontSource) plus fonts
// registered from memory, the generic families and the per-script fallback lists.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glimra_text/font_source.hpp"

namespace glimra_text {

class FontContext {
 public:
  explicit FontContext(std::unique_ptr<FontSource> source);
  ~FontContext();
  FontContext(const FontContext&) = delete;
  FontContext& operator=(const FontContext&) = delete;

  // Registers every face of the font data; returns the family names it added faces to (empty
  // when the data is not a font). The data must outlive the process' use of it (copied once
  // into shared storage keyed by its address and size).
  std::vector<std::string> register_font(std::span<const std::uint8_t> data);

  // Every family name, in registration order, as first spelled.
  std::vector<std::string> family_names() const;
  // A family whose name equals `name`, ASCII letters compared without case.
  bool has_family(std::string_view name) const;
  // The members of a generic family ("sans-serif", "monospace", "emoji", …), preferred first.
  std::vector<std::string> generic(std::string_view name) const;
  void set_generic(std::string_view name, const std::vector<std::string>& families);
  // Fallback families of a script, keyed by its ISO 15924 code ("Zyyy" is Common).
  std::vector<std::string> fallbacks(std::string_view script) const;
  void append_fallback(std::string_view script, const std::string& family);

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace glimra_text
