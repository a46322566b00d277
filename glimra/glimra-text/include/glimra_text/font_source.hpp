#pragma once
// Where the system's fonts come from: fontconfig in the program, a scripted list in tests.
#include <memory>
#include <string>
#include <vector>

namespace glimra_text {

// One face the system offers. `path` may be empty (a scripted face without data): such a face
// counts as a family of the collection but never sets text.
struct SystemFace {
  std::string family;
  std::string path;
  unsigned index = 0;  // face index within the file
  bool italic = false;
  float weight = 400;  // CSS weight
};

class FontSource {
 public:
  virtual ~FontSource() = default;
  virtual std::vector<SystemFace> faces() = 0;
  // The family names of a generic family ("sans-serif", "monospace", "emoji"), preferred first.
  virtual std::vector<std::string> generic_families(const std::string& generic) = 0;
};

// The system's fonts through fontconfig (honours FONTCONFIG_FILE).
std::unique_ptr<FontSource> fontconfig_source();

// A fixed list, for tests and for callers that want no system fonts.
class ScriptedFontSource final : public FontSource {
 public:
  ScriptedFontSource() = default;
  ScriptedFontSource(std::vector<SystemFace> faces, std::vector<std::string> sans, std::vector<std::string> mono,
                     std::vector<std::string> emoji)
      : faces_(std::move(faces)), sans_(std::move(sans)), mono_(std::move(mono)), emoji_(std::move(emoji)) {}
  std::vector<SystemFace> faces() override { return faces_; }
  std::vector<std::string> generic_families(const std::string& generic) override {
    if (generic == "sans-serif") return sans_;
    if (generic == "monospace") return mono_;
    if (generic == "emoji") return emoji_;
    return {};
  }

 private:
  std::vector<SystemFace> faces_;
  std::vector<std::string> sans_, mono_, emoji_;
};

}  // namespace glimra_text
