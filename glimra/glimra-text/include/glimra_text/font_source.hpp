#pragma once
// Where the system's fonts come from: fontconfig in the program, a scripted list in tests.
#include <map>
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
  // The families the system prefers for a script (ISO 15924 code, "Hebr", "Deva", …), preferred
  // first; asked once per script, when text of that script first needs a fallback.
  virtual std::vector<std::string> script_families(const std::string& script) {
    (void)script;
    return {};
  }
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
  std::vector<std::string> script_families(const std::string& script) override {
    asked_scripts.push_back(script);
    auto it = scripts.find(script);
    return it == scripts.end() ? std::vector<std::string>{} : it->second;
  }

  std::map<std::string, std::vector<std::string>> scripts;
  std::vector<std::string> asked_scripts;

 private:
  std::vector<SystemFace> faces_;
  std::vector<std::string> sans_, mono_, emoji_;
};

}  // namespace glimra_text
