#pragma once
// Shared pieces of the table generator: reading tab-separated data, checking tokens and
// counts, and the registry of table kinds (one source file per data set registers its kinds).
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace datagen {

struct Row {
  int line = 0;
  std::vector<std::string> cells;
};

[[noreturn]] void fail(const std::string& input, const std::string& what);

// Rows of a tab-separated file; blank lines and lines starting with '#' are skipped.
std::vector<Row> read_tsv(const std::string& path);

// A decimal literal that C++ reads as a double, returned exactly as written.
const std::string& real(const std::string& path, const Row& r, std::size_t col);
long integer(const std::string& path, const Row& r, std::size_t col);
void expect_count(const std::string& path, const std::string& what, std::size_t got, std::size_t want);

// The first line of every generated file.
std::string header(const std::string& input);

// A kind turns one input file into the text of one C++ source file.
using Generator = std::function<std::string(const std::string& input)>;
std::map<std::string, Generator>& registry();

struct Register {
  Register(const char* kind, Generator g) { registry().emplace(kind, std::move(g)); }
};

}  // namespace datagen
