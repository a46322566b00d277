#pragma once
// What the demo windows' tests share: running programs without a shell, finding a top-level
// window by title on the private X server, and capturing its pixels through xwd.
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib defines macros (None, Status, Bool) that other headers use as names.
#include <X11/Xlib.h>

namespace ventana_prueba {

// Runs a program (no shell); with `entrada`, its standard input is the read end of that pipe,
// with `salida` its standard output the write end of that one.
inline pid_t lanzar(std::vector<std::string> argv, const int* entrada = nullptr, const int* salida = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (entrada) {
      dup2(entrada[0], 0);
      close(entrada[1]);
    }
    if (salida) {
      dup2(salida[1], 1);
      close(salida[0]);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

inline int esperar(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::optional<std::string> nombre(Display* d, Window w) {
  Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) != Success ||
      !data)
    return std::nullopt;
  std::string s(reinterpret_cast<char*>(data), n);
  XFree(data);
  return s;
}

// A mapped top-level window with this title.
inline std::optional<Window> buscar(Display* d, const std::string& title) {
  Window root_ret, parent;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &kids, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && nombre(d, kids[i]) == title) {
      found = kids[i];
    }
  }
  if (kids) XFree(kids);
  return found;
}

inline const char* convert() {
  return access("/usr/local/bin/convert", X_OK) == 0 ? "/usr/local/bin/convert" : "/usr/bin/convert";
}

// The PNG of the last capture under `base`.
inline void png(const std::string& base) {
  esperar(lanzar({convert(), "xwd:" + base + ".xwd", "png:" + base + ".png"}));
}

// The window's pixels through xwd, as RGB rows.
inline std::vector<std::uint8_t> capturar(Window w, const std::string& base) {
  const std::string xwd = base + ".xwd", raw = base + ".rgb";
  if (esperar(lanzar({"/usr/bin/xwd", "-silent", "-id", fmt::format("0x{:x}", w), "-out", xwd})) != 0) return {};
  if (esperar(lanzar({convert(), "xwd:" + xwd, "-depth", "8", "rgb:" + raw})) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::optional<std::array<int, 3>> pixel(const std::vector<std::uint8_t>& px, unsigned width, unsigned x,
                                               unsigned y) {
  const std::size_t i = (std::size_t{y} * width + x) * 3;
  if (px.size() < i + 3) return std::nullopt;
  return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
}

// The pixel at (x, y) is `rgb` within 2 per channel.
inline bool es(const std::vector<std::uint8_t>& px, unsigned width, unsigned x, unsigned y, std::array<int, 3> rgb) {
  const auto p = pixel(px, width, x, y);
  if (!p) return false;
  for (std::size_t c = 0; c < 3; ++c)
    if (std::abs((*p)[c] - rgb[c]) > 2) return false;
  return true;
}

}  // namespace ventana_prueba
