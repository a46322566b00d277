#pragma once
// Tests see only the embedded fonts (and the scripted families they add): FONTCONFIG_FILE points
// at a configuration without font folders, so results do not depend on the machine.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "glimra_text/typesetter.hpp"

namespace glimra_text::testing {

inline bool isolate_fontconfig() {
  static const bool done = [] {
    const auto path = std::filesystem::temp_directory_path() / "glimra-text-tests-fonts.conf";
    std::ofstream(path)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", path.c_str(), 1);
    return true;
  }();
  return done;
}

inline Typesetter& shared_typesetter() {
  isolate_fontconfig();
  static Typesetter ts;
  return ts;
}

}  // namespace glimra_text::testing
