#pragma once
// Handing the teeth of an application's dock sidebars to the desktop-shell host, a separate
// program reached through a local socket. On this platform the client never connects, so the
// application always keeps its own sidebars; what is fixed here is whether to try, the socket
// path, the calls the application makes and the protocol's types.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "glimra_ui/handle.hpp"

namespace sholt_host {

// One tooth offered to the host.
struct HostedTooth {
  std::string icon;
  std::string label;
  std::uint32_t id = 0;
  std::uint8_t flags = 0;

  static HostedTooth new_(std::uint32_t id, std::string_view icon, std::string label) {
    return HostedTooth{std::string(icon), std::move(label), id, 0};
  }
  bool operator==(const HostedTooth&) const = default;
};

// The protocol's types (values travel in the compact binary serial format: an enumeration is its
// variant number followed by the variant's fields in order).
enum class LadoDiente : std::uint8_t { Izquierda, Derecha };

struct OpcionPedido {
  std::string etiqueta;
};

struct RespuestaEleccion {
  struct Elegida {
    std::uint32_t indice = 0;
  };
  struct Cancelada {};
  std::variant<Elegida, Cancelada> v;
};

struct AppMsg {
  struct PedirPass {
    std::string motivo;
  };
  struct SetActive {
    LadoDiente lado = LadoDiente::Izquierda;
    std::optional<std::uint32_t> id;
  };
  struct Update {
    std::vector<HostedTooth> teeth;
  };
  struct PedirEleccion {
    std::string titulo;
    std::vector<OpcionPedido> opciones;
  };
  struct Register {
    std::string app_id;
    std::string title;
    std::vector<HostedTooth> teeth;
  };
  std::variant<PedirPass, SetActive, Update, PedirEleccion, Register> v;
};

struct ShellCommand {
  struct Diente {
    LadoDiente lado = LadoDiente::Izquierda;
    std::uint32_t id = 0;
  };
  std::variant<Diente> v;
};

struct ShellMsg {
  struct Activate {
    ShellCommand command;
  };
  std::variant<Activate> v;
};

// True only when the variable `name` holds exactly "true", "yes" or "1" and a shell is present.
bool delegate_sidebar_default(const char* name);

// SHOLT_SIDEBAR_SOCKET when set and valid UTF-8 (even empty); otherwise "sholt-sidebar.sock" in
// XDG_RUNTIME_DIR, or in the temporary folder when that is unset.
std::filesystem::path socket_path();

// Whether anything exists at the socket path; every error counts as no.
bool shell_present();

std::filesystem::path user_socket_path(std::uint32_t uid);

// A malformed message in the serial format, as an input/output error of kind "invalid data".
struct SerialError {
  std::string message;
};
struct IoError {
  enum class Kind : std::uint8_t { InvalidData };
  Kind kind = Kind::InvalidData;
  std::string message;
  const std::string& display() const { return message; }
};
IoError serial_err(SerialError e);

namespace client_stub {

// A connection to the host. This platform has no transport: `connect` gives none, so no client
// ever exists, and the teeth and handle are released at once.
class HostClient {
 public:
  template <class Msg>
  static std::optional<HostClient> connect(std::string_view /*app_id*/, std::string_view /*title*/,
                                           std::vector<HostedTooth> teeth, glimra_ui::Handle<Msg> handle) {
    teeth.clear();
    (void)handle;
    return std::nullopt;
  }

  void update(std::vector<HostedTooth> teeth) { teeth.clear(); }

 private:
  HostClient() = default;
};

}  // namespace client_stub

}  // namespace sholt_host
