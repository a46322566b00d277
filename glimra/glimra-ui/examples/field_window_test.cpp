// The text field demo in a real window under a private X server, driven as a user would with
// xdotool: typing with accents, Shift+Home, copying (read back with xclip), pasting and undoing.
// Each step is captured with xwd; the PNGs stay in the test's temporary folder to be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ventana_x11.hpp"
#include "xvfb_testing/xvfb.hpp"

namespace {

using namespace std::chrono_literals;

bool instalado(const char* path) { return access(path, X_OK) == 0; }

// The standard output of a program run without a shell.
std::string salida(std::vector<std::string> argv) {
  int tubo[2];
  if (pipe(tubo) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(tubo[1], 1);
    close(tubo[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(tubo[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(tubo[0]);
  esperar(pid);
  return out;
}

// The accented letters on keys of their own, as on a Spanish keyboard (ñ beside l, ú in place of
// the apostrophe), so xdotool types them as a user would instead of remapping a spare keycode.
void teclas_para_acentos(Display* d) {
  KeySym enie[2] = {XStringToKeysym("ntilde"), XStringToKeysym("Ntilde")};
  KeySym u_aguda[2] = {XStringToKeysym("uacute"), XStringToKeysym("Uacute")};
  XChangeKeyboardMapping(d, 47, 2, enie, 1);
  XChangeKeyboardMapping(d, 48, 2, u_aguda, 1);
  XSync(d, False);
}

TEST(CampoDemo, TypesSelectsCopiesPastesAndUndoes) {
  if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
  if (!instalado("/usr/bin/xdotool") || !instalado("/usr/bin/xclip"))
    GTEST_SKIP() << "xdotool and xclip drive this test (scripts/bootstrap installs them)";
  auto server = xvfb_testing::shared_server();
  ASSERT_TRUE(server.has_value()) << server.error();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  teclas_para_acentos(d);

  const pid_t demo = lanzar({GLIMRA_CAMPO_DEMO});
  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = buscar(d, "glimra · campo de texto");
  }
  ASSERT_TRUE(w) << "no demo window";
  const std::string id = fmt::format("{}", *w);
  std::this_thread::sleep_for(1s);  // the first frame
  esperar(lanzar({"/usr/bin/xdotool", "windowfocus", "--sync", id}));

  const std::string base = ::testing::TempDir() + fmt::format("{}-glimra-campo-", getpid());
  auto paso = [&](std::vector<std::string> xdotool, const std::string& nombre) {
    xdotool.insert(xdotool.begin(), "/usr/bin/xdotool");
    esperar(lanzar(xdotool));
    std::this_thread::sleep_for(700ms);
    capturar(*w, base + nombre);
    png(base + nombre);
    std::printf("capture: %s%s.png\n", base.c_str(), nombre.c_str());
  };
  auto portapapeles = [] { return salida({"/usr/bin/xclip", "-o", "-selection", "clipboard"}); };

  paso({"type", "--delay", "60", "Año ñandú"}, "escrito");
  paso({"key", "shift+Home"}, "seleccion");
  paso({"key", "ctrl+c"}, "copiado");
  EXPECT_EQ(portapapeles(), "Año ñandú");
  paso({"key", "End", "ctrl+v"}, "pegado");
  paso({"key", "ctrl+a", "ctrl+c"}, "todo");
  EXPECT_EQ(portapapeles(), "Año ñandúAño ñandú");
  paso({"key", "End", "ctrl+z"}, "deshecho");
  paso({"key", "ctrl+a", "ctrl+c"}, "final");
  EXPECT_EQ(portapapeles(), "Año ñandú");

  pedir_cierre(d, *w);
  EXPECT_EQ(esperar(demo), 0);
  XCloseDisplay(d);
}

}  // namespace
