// A small, deterministic stand-in for libFuzzer: feeds LLVMFuzzerTestOneInput with the seed
// inputs and then with seeded random mutations of them, for a number of runs or seconds.
// The sanitizers (the asan preset) turn any memory error or undefined behaviour into a failure.
//
//   <target> [--runs N] [--seconds S] [--seed X] [--max-len L] [seed files or folders...]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void read_seeds(const std::filesystem::path& p, std::vector<Bytes>& out) {
  if (std::filesystem::is_directory(p)) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(p))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());  // a fixed order keeps runs reproducible
    for (const auto& f : files) read_seeds(f, out);
    return;
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fuzz: cannot read %s\n", p.c_str());
    std::exit(2);
  }
  out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that tend to matter to text parsers.
constexpr const char* kTokens[] = {"0", "9", ".", "e", "E", "-", "+", "^", "/", "*", " ", "·",
                                   "µ", "°", "\xff", "\xc3", "\xe2\x8b\x85", "2147483648",
                                   "79228162514264337593543950335", "0.0000000000000000000000000001"};

Bytes mutate(const std::vector<Bytes>& seeds, Bytes b, std::mt19937_64& rng, std::size_t max_len) {
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)),
                 static_cast<std::uint8_t>(rng()));
        break;
      case 2:  // delete a run
        if (!b.empty()) {
          const std::size_t at = pick(b.size());
          const std::size_t n = 1 + pick(std::min<std::size_t>(8, b.size() - at));
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                  b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 3: {  // a token
        const char* t = kTokens[pick(std::size(kTokens))];
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), t, t + std::strlen(t));
        break;
      }
      case 4:  // duplicate a chunk
        if (!b.empty()) {
          const std::size_t at = pick(b.size());
          const std::size_t n = 1 + pick(std::min<std::size_t>(16, b.size() - at));
          Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                      b.begin() + static_cast<std::ptrdiff_t>(at + n));
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), chunk.begin(),
                   chunk.end());
        }
        break;
      case 5:  // splice another seed
        if (!seeds.empty()) {
          const Bytes& o = seeds[pick(seeds.size())];
          b.resize(pick(b.size() + 1));
          b.insert(b.end(), o.begin() + static_cast<std::ptrdiff_t>(pick(o.size() + 1)), o.end());
        }
        break;
      default:  // replace a byte with a digit
        if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>('0' + rng() % 10);
        break;
    }
  }
  if (b.size() > max_len) b.resize(max_len);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  long long runs = 1'000'000'000;
  double seconds = 10;
  std::uint64_t seed = 1;
  std::size_t max_len = 256;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fuzz: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--runs") runs = std::atoll(next());
    else if (a == "--seconds") seconds = std::atof(next());
    else if (a == "--seed") seed = std::strtoull(next(), nullptr, 10);
    else if (a == "--max-len") max_len = static_cast<std::size_t>(std::atoll(next()));
    else read_seeds(a, seeds);
  }
  if (seeds.empty()) seeds.emplace_back();
  for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

  std::mt19937_64 rng(seed);
  std::vector<Bytes> pool = seeds;
  const auto start = std::chrono::steady_clock::now();
  long long done = 0;
  for (; done < runs; ++done) {
    if ((done & 255) == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
      break;
    Bytes in = mutate(pool, pool[rng() % pool.size()], rng, max_len);
    LLVMFuzzerTestOneInput(in.data(), in.size());
    // Keep some mutants as further starting points, bounded.
    if (rng() % 16 == 0) {
      if (pool.size() < 4096) pool.push_back(std::move(in));
      else pool[rng() % pool.size()] = std::move(in);
    }
  }
  std::printf("fuzz: %lld inputs, seed %llu, clean\n", done + static_cast<long long>(seeds.size()),
              static_cast<unsigned long long>(seed));
  return 0;
}
