/*
 * Test helpers that write an SVG string into the gtest temp directory and, when xmllint is on the
 * PATH, fail the test if xmllint exits nonzero on that file.
 */
#pragma once
// Checks a document with the system's XML parser (xmllint), when it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

inline std::filesystem::path write_temp(const std::string& name, const std::string& text) {
  const std::filesystem::path p = std::filesystem::path(::testing::TempDir()) / name;
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // xmllint reads it.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

inline bool have_xmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

inline void expect_well_formed_xml(const std::string& svg, const std::string& stem) {
  const std::filesystem::path p = write_temp("quorin-render-" + stem + ".svg", svg);
  if (!have_xmllint()) {
    // GTEST_SKIP returns from this function, so the check below does not run.
    GTEST_SKIP() << "xmllint not installed (Debian package libxml2-utils)";
  }
  // The single quotes keep a path containing spaces as one shell argument.
  const std::string cmd = "xmllint --noout '" + p.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "not well-formed XML: " << p;
}

}  // namespace test_support
