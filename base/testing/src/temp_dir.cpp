/*
 * Gives a test its own scratch folder, made with mkdtemp under the system temporary folder and
 * removed with its whole tree in the destructor. write() creates whole files inside the folder and
 * throws when the stream fails.
 */
#include "base_testing/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace base_testing {

TempDir::TempDir(std::string_view prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp rewrites the XXXXXX in tmpl's own buffer, so afterwards tmpl holds the real folder
  // name stored in path_.
  if (::mkdtemp(tmpl.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot make a scratch folder", tmpl,
                                            std::error_code(errno, std::generic_category()));
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is silently
  // dropped.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::filesystem::path& name, std::string_view bytes) const {
  const std::filesystem::path p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked once after writing, which also catches a file that could not be
  // opened.
  if (!out) throw std::filesystem::filesystem_error("cannot write", p, std::make_error_code(std::errc::io_error));
  return p;
}

}  // namespace base_testing
