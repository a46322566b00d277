// Writes the seed files of the star catalogue entry point into the folder given, with the
// catalogue tests' file builder (binary seeds are never committed): small valid catalogues at
// orders 0 and 1 and one cut inside its records.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../quorin/quorin-catalog/tests/catalog_files.hpp"

namespace {

bool save(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: star-catalog-seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  using quorin_catalog::query::escritura::cielo_sintetico;
  const std::string order0 = catalog_files::catalog_bytes(0, cielo_sintetico(24, 1));
  const std::string order1 = catalog_files::catalog_bytes(1, cielo_sintetico(60, 2));
  const bool ok = save(dir / "order0.qcat", order0) && save(dir / "order1.qcat", order1) &&
                  save(dir / "cut.qcat", order1.substr(0, order1.size() - 100));
  return ok ? 0 : 1;
}
