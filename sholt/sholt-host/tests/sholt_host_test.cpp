/*
 * Tests socket path resolution, the delegation switch and the stub client by setting environment
 * variables. Env groups the four variables the tests touch. A TempDir holds a file at the socket
 * path when a shell should appear present.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base_testing/env_var.hpp"
#include "base_testing/temp_dir.hpp"
#include "sholt_host/sholt_host.hpp"

namespace {

using namespace sholt_host;

struct Env {
  base_testing::EnvVar socket{"SHOLT_SIDEBAR_SOCKET"}, xdg{"XDG_RUNTIME_DIR"}, tmp{"TMPDIR"},
      delegate{"QUORIN_DELEGATE_SIDEBAR"};
};

TEST(SholtHost, SocketPathPrefersTheExplicitVariable) {
  Env env;
  env.socket.set("/srv/host.sock");
  env.xdg.set("/run/user/1000");
  EXPECT_EQ(socket_path(), "/srv/host.sock");
  env.socket.set("");  // used unchanged, even empty
  EXPECT_EQ(socket_path(), "");
  env.socket.set("/srv/\xff.sock");  // not UTF-8: ignored
  EXPECT_EQ(socket_path(), "/run/user/1000/sholt-sidebar.sock");
  env.socket.unset();
  EXPECT_EQ(socket_path(), "/run/user/1000/sholt-sidebar.sock");
  env.xdg.unset();
  // With XDG_RUNTIME_DIR unset, temp_directory_path reads TMPDIR.
  env.tmp.set("/var/tmp");
  EXPECT_EQ(socket_path(), "/var/tmp/sholt-sidebar.sock");
  // The per-user path is built from the uid alone and ignores the environment.
  EXPECT_EQ(user_socket_path(1000), "/run/user/1000/sholt-sidebar.sock");
}

TEST(SholtHost, DelegationNeedsAnExactYesAndAShell) {
  Env env;
  base_testing::TempDir dir;
  env.socket.set((dir / "host.sock").string());
  env.delegate.set("yes");
  // No file exists yet, so even an accepted "yes" gives false.
  EXPECT_FALSE(shell_present());
  EXPECT_FALSE(delegate_sidebar_default("QUORIN_DELEGATE_SIDEBAR"));

  // Any existing entry counts as a shell; an ordinary empty file is enough.
  std::ofstream(dir / "host.sock") << "";
  EXPECT_TRUE(shell_present());
  for (const char* v : {"true", "yes", "1"}) {
    env.delegate.set(v);
    EXPECT_TRUE(delegate_sidebar_default("QUORIN_DELEGATE_SIDEBAR")) << v;
  }
  // Matching is exact: case, surrounding spaces and the empty string all fail.
  for (const char* v : {"TRUE", "on", " 1", "1 ", "", "Yes"}) {
    env.delegate.set(v);
    EXPECT_FALSE(delegate_sidebar_default("QUORIN_DELEGATE_SIDEBAR")) << '"' << v << '"';
  }
  env.delegate.unset();
  EXPECT_FALSE(delegate_sidebar_default("QUORIN_DELEGATE_SIDEBAR"));

  env.socket.set("");  // an empty path exists nowhere
  EXPECT_FALSE(shell_present());
}

TEST(SholtHost, ConnectGivesNoneEvenWithAShell) {
  Env env;
  base_testing::TempDir dir;
  std::ofstream(dir / "host.sock") << "";
  env.socket.set((dir / "host.sock").string());
  ASSERT_TRUE(shell_present());
  std::vector<HostedTooth> teeth{HostedTooth::new_(0, "folder", "Biblioteca"),
                                 HostedTooth::new_(3, "astro", "Astronomía")};
  EXPECT_EQ(teeth[1].icon, "astro");
  EXPECT_EQ(teeth[1].id, 3u);
  EXPECT_EQ(teeth[1].flags, 0);
  // connect returns no client even though a shell is present; the teeth vector is passed by copy,
  // so the local one keeps its contents.
  EXPECT_FALSE(
      client_stub::HostClient::connect<int>("brimvale.quorin", "Quorin", teeth, glimra_ui::Handle<int>::inert()));

  // The message passes through unchanged, and the kind is always InvalidData.
  const IoError e = serial_err(SerialError{"varint demasiado largo"});
  EXPECT_EQ(e.kind, IoError::Kind::InvalidData);
  EXPECT_EQ(e.display(), "varint demasiado largo");
}

}  // namespace
