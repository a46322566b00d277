// A small, deterministic stand-in for libFuzzer: feeds LLVMFuzzerTestOneInput with the seed
// inputs and then with seeded random mutations of them, for a number of runs or seconds.
// The sanitizers (the asan preset) turn any memory error or undefined behaviour into a failure.
//
// Built with -fsanitize-coverage=trace-pc,trace-cmp (the fuzz preset), the code under test
// reports the edges it takes and the operands it compares: a mutant that reaches a new edge is
// kept as a starting point, and compared operands become bytes to splice in. Without that
// instrumentation (the asan preset) some mutants are kept at random instead.
//
//   <target> [--runs N] [--seconds S] [--seed X] [--max-len L] [--timeout S] [--save DIR]
//            [seed files or folders...]
//
// An input that runs longer than the per-input timeout, or that dies, is written to
// "crash-<target>" in the working folder before the process ends. The memory limit is the
// sanitizer's hard_rss_limit_mb (2048 by default; ASAN_OPTIONS can change it). Without
// --max-len, mutants are at most 256 bytes long, or as long as the longest seed.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

// ---- coverage hooks (the driver itself is compiled without instrumentation) ----

// The hooks also run inside the resolvers of functions built for several instruction sets, which
// the dynamic loader calls before AddressSanitizer has mapped its shadow memory: a checked store
// there faults. The hooks touch only the driver's own fixed arrays, so they go unchecked.
#define FUZZ_HOOK __attribute__((no_sanitize_coverage, no_sanitize("address", "undefined")))

namespace {

constexpr std::size_t kMapSize = 1 << 16;
std::array<std::uint8_t, kMapSize> g_edges{};  // edges hit by the current input
std::uintptr_t g_prev = 0;
bool g_instrumented = false;

// Operands of recent comparisons, as candidate bytes for the mutator.
constexpr std::size_t kCmpSlots = 512;
std::array<std::uint64_t, kCmpSlots> g_cmp_values{};
std::array<std::uint8_t, kCmpSlots> g_cmp_sizes{};
std::size_t g_cmp_next = 0;

FUZZ_HOOK inline void note_cmp(std::uint64_t a, std::uint64_t b, std::uint8_t size) {
  if (a == b) return;
  const std::size_t i = g_cmp_next++ % kCmpSlots;
  // The operand that is not the input's is usually the constant worth trying.
  g_cmp_values[i] = (g_cmp_next & 1) ? a : b;
  g_cmp_sizes[i] = size;
}

}  // namespace

extern "C" {
FUZZ_HOOK void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  g_instrumented = true;
  g_edges[(pc ^ g_prev) % kMapSize] = 1;
  g_prev = pc >> 1;
}
FUZZ_HOOK void __sanitizer_cov_trace_cmp1(std::uint8_t a, std::uint8_t b) { note_cmp(a, b, 1); }
FUZZ_HOOK void __sanitizer_cov_trace_cmp2(std::uint16_t a, std::uint16_t b) { note_cmp(a, b, 2); }
FUZZ_HOOK void __sanitizer_cov_trace_cmp4(std::uint32_t a, std::uint32_t b) { note_cmp(a, b, 4); }
FUZZ_HOOK void __sanitizer_cov_trace_cmp8(std::uint64_t a, std::uint64_t b) { note_cmp(a, b, 8); }
FUZZ_HOOK void __sanitizer_cov_trace_const_cmp1(std::uint8_t a, std::uint8_t b) { note_cmp(a, b, 1); }
FUZZ_HOOK void __sanitizer_cov_trace_const_cmp2(std::uint16_t a, std::uint16_t b) { note_cmp(a, b, 2); }
FUZZ_HOOK void __sanitizer_cov_trace_const_cmp4(std::uint32_t a, std::uint32_t b) { note_cmp(a, b, 4); }
FUZZ_HOOK void __sanitizer_cov_trace_const_cmp8(std::uint64_t a, std::uint64_t b) { note_cmp(a, b, 8); }
FUZZ_HOOK void __sanitizer_cov_trace_cmpf(float, float) {}
FUZZ_HOOK void __sanitizer_cov_trace_cmpd(double, double) {}
FUZZ_HOOK void __sanitizer_cov_trace_switch(std::uint64_t val, std::uint64_t* cases) {
  // cases[0] is the number of case values, cases[1] their width in bits, then the values.
  for (std::uint64_t i = 0; i < cases[0] && i < 64; ++i)
    note_cmp(val, cases[2 + i], static_cast<std::uint8_t>(cases[1] / 8));
}
// Called by the sanitizers just before they end the process.
void __sanitizer_set_death_callback(void (*)(void));
const char* __asan_default_options() { return "hard_rss_limit_mb=2048:max_allocation_size_mb=2048:detect_leaks=1"; }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input being run, for the crash file.
const Bytes* g_current = nullptr;
char g_crash_path[512] = "crash";

void write_current_input() {
  if (g_current == nullptr) return;
  const int fd = ::open(g_crash_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  std::size_t off = 0;
  while (off < g_current->size()) {
    const ssize_t n = ::write(fd, g_current->data() + off, g_current->size() - off);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  ::close(fd);
  static const char msg[] = "fuzz: the failing input was written to the crash file\n";
  (void)!::write(2, msg, sizeof msg - 1);
}

void on_signal(int sig) {
  if (sig == SIGALRM) {
    static const char msg[] = "fuzz: an input ran longer than the timeout\n";
    (void)!::write(2, msg, sizeof msg - 1);
  }
  write_current_input();
  ::signal(sig == SIGALRM ? SIGABRT : sig, SIG_DFL);
  ::raise(sig == SIGALRM ? SIGABRT : sig);
}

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
constexpr const char* kTokens[] = {"0",
                                   "9",
                                   ".",
                                   "e",
                                   "E",
                                   "-",
                                   "+",
                                   "^",
                                   "/",
                                   "*",
                                   " ",
                                   "·",
                                   "µ",
                                   "°",
                                   "\xff",
                                   "\xc3",
                                   "\xe2\x8b\x85",
                                   "2147483648",
                                   "79228162514264337593543950335",
                                   "0.0000000000000000000000000001",
                                   "\"",
                                   "{",
                                   "}",
                                   "[",
                                   "]",
                                   ":",
                                   ",",
                                   "\n",
                                   "null",
                                   "true",
                                   "1e309"};

Bytes mutate(const std::vector<Bytes>& seeds, Bytes b, std::mt19937_64& rng, std::size_t max_len) {
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  auto insert_at = [&](const std::uint8_t* p, std::size_t n) {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), p, p + n);
  };
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    switch (rng() % 9) {
      case 0:  // flip a bit
        if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1: {  // random byte
        const auto byte = static_cast<std::uint8_t>(rng());
        insert_at(&byte, 1);
        break;
      }
      case 2:  // delete a run
        if (!b.empty()) {
          const std::size_t at = pick(b.size());
          const std::size_t n = 1 + pick(std::min<std::size_t>(8, b.size() - at));
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 3: {  // a token
        const char* t = kTokens[pick(std::size(kTokens))];
        insert_at(reinterpret_cast<const std::uint8_t*>(t), std::strlen(t));
        break;
      }
      case 4:  // duplicate a chunk
        if (!b.empty()) {
          const std::size_t at = pick(b.size());
          const std::size_t n = 1 + pick(std::min<std::size_t>(16, b.size() - at));
          const Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(at + n));
          insert_at(chunk.data(), chunk.size());
        }
        break;
      case 5:  // splice another seed
        if (!seeds.empty()) {
          const Bytes& o = seeds[pick(seeds.size())];
          b.resize(pick(b.size() + 1));
          b.insert(b.end(), o.begin() + static_cast<std::ptrdiff_t>(pick(o.size() + 1)), o.end());
        }
        break;
      case 6: {  // an operand the code compared against, as raw bytes or as decimal text
        const std::size_t slot = pick(kCmpSlots);
        const std::uint64_t v = g_cmp_values[slot];
        const std::size_t n = g_cmp_sizes[slot];
        if (n == 0) break;
        if (rng() & 1) {
          std::uint8_t raw[8];
          std::memcpy(raw, &v, 8);
          if (b.size() >= n && (rng() & 1))
            std::memcpy(b.data() + pick(b.size() - n + 1), raw, n);
          else
            insert_at(raw, n);
        } else {
          const std::string text = std::to_string(v);
          insert_at(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        }
        break;
      }
      case 7:  // overwrite a 4-byte word with an interesting integer
        if (b.size() >= 4) {
          static constexpr std::uint32_t kWords[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 1024, 128};
          std::memcpy(b.data() + pick(b.size() - 3), &kWords[pick(std::size(kWords))], 4);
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

// Runs one input; tells whether it reached an edge never reached before.
bool run(const Bytes& in, std::array<std::uint8_t, kMapSize>& seen, unsigned timeout) {
  g_current = &in;
  g_edges.fill(0);
  g_prev = 0;
  if (timeout > 0) ::alarm(timeout);
  LLVMFuzzerTestOneInput(in.data(), in.size());
  if (timeout > 0) ::alarm(0);
  bool fresh = false;
  for (std::size_t i = 0; i < kMapSize; ++i)
    if (g_edges[i] && !seen[i]) {
      seen[i] = 1;
      fresh = true;
    }
  return fresh;
}

std::string hex_name(const Bytes& b) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  long long runs = 1'000'000'000;
  double seconds = 10;
  std::uint64_t seed = 1;
  std::size_t max_len = 0;  // unless given: 256, or the longest seed if that is longer
  unsigned timeout = 10;
  std::filesystem::path save_dir;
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
    if (a == "--runs")
      runs = std::atoll(next());
    else if (a == "--seconds")
      seconds = std::atof(next());
    else if (a == "--seed")
      seed = std::strtoull(next(), nullptr, 10);
    else if (a == "--max-len")
      max_len = static_cast<std::size_t>(std::atoll(next()));
    else if (a == "--timeout")
      timeout = static_cast<unsigned>(std::atoi(next()));
    else if (a == "--save")
      save_dir = next();
    else
      read_seeds(a, seeds);
  }
  std::snprintf(g_crash_path, sizeof g_crash_path, "crash-%s", std::filesystem::path(argv[0]).filename().c_str());
  __sanitizer_set_death_callback(write_current_input);
  for (int sig : {SIGALRM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, on_signal);
  if (!save_dir.empty()) std::filesystem::create_directories(save_dir);

  if (seeds.empty()) seeds.emplace_back();
  // Mutants of a seed longer than the limit would all be cut short (a kernel file is kilobytes).
  if (max_len == 0)
    for (const Bytes& s : seeds) max_len = std::max({max_len, std::size_t{256}, s.size()});
  std::array<std::uint8_t, kMapSize> seen{};
  for (const Bytes& s : seeds) run(s, seen, timeout);

  std::mt19937_64 rng(seed);
  std::vector<Bytes> pool = seeds;
  const auto start = std::chrono::steady_clock::now();
  long long done = 0, kept = 0;
  for (; done < runs; ++done) {
    if ((done & 255) == 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
      break;
    Bytes in = mutate(pool, pool[rng() % pool.size()], rng, max_len);
    const bool fresh = run(in, seen, timeout);
    // Keep mutants that reach new code as starting points; uninstrumented, a few at random.
    if (fresh || (!g_instrumented && rng() % 16 == 0)) {
      if (fresh) {
        ++kept;
        if (!save_dir.empty())
          std::ofstream(save_dir / hex_name(in), std::ios::binary)
              .write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
      }
      if (pool.size() < 8192)
        pool.push_back(std::move(in));
      else
        pool[rng() % pool.size()] = std::move(in);
    }
  }
  g_current = nullptr;
  const std::size_t edges = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), 1));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("fuzz: %lld inputs in %.0f s, seed %llu, %zu edges, %lld inputs kept for new edges, clean\n",
              done + static_cast<long long>(seeds.size()), took, static_cast<unsigned long long>(seed), edges, kept);
  return 0;
}
