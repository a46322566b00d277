#pragma once
// A fresh temporary folder for a benchmark that prints: it is the temporary folder the sheet is
// written to (TMPDIR), and its "bin" holds a stand-in "xdg-open" that exits at once, first on
// PATH while the folder lives. Gone, with PATH as it was, at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct PrintFolder {
  std::filesystem::path dir;
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";

  PrintFolder() {
    char tmpl[] = "/tmp/quorin-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~PrintFolder() {
    ::setenv("PATH", old_path.c_str(), 1);
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  PrintFolder(const PrintFolder&) = delete;
  PrintFolder& operator=(const PrintFolder&) = delete;
};
