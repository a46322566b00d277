#pragma once
// The program's accessibility adapter: the main window's tree on the desktop's accessibility bus
// (AT-SPI 2 over D-Bus), where screen readers and automation clients find it.
//
// A thread of its own owns the bus connection: it finds the bus (AT_SPI_BUS_ADDRESS, else the
// address the session bus gives), registers the application with the desktop's registry and
// answers the clients' requests from the last published tree. Action and focus requests travel
// to the UI thread as accessibility user events; nothing of the toolkit is touched on the bus
// thread. The adapter turns active when a client asks something or an assistive technology
// listens for events, and inactive after a quiet spell with no listener; only while active does
// the UI thread build the tree after each frame, and the bus thread tells the clients what
// changed since the tree before. Without a bus the adapter writes one line and stays inactive.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "glimra_ui/a11y.hpp"
#include "winlayer/winlayer.hpp"

namespace glimra_ui::a11y {

class BusAdapter final : public Adapter {
 public:
  // `app_name` names the application on the bus.
  BusAdapter(HandleCore proxy, const std::shared_ptr<winlayer::Window>& window, std::string app_name);
  ~BusAdapter() override;
  BusAdapter(const BusAdapter&) = delete;
  BusAdapter& operator=(const BusAdapter&) = delete;

  void update_if_active(base::FunctionRef<TreeUpdate()> build) override;

  bool active() const;
  // Waits until the bus thread has published more than `seen` trees, or the time is up; gives
  // the count of trees published so far.
  std::uint64_t wait_published(std::uint64_t seen, std::chrono::milliseconds timeout) const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::weak_ptr<winlayer::Window> window_;
};

// The address of the desktop's accessibility bus: AT_SPI_BUS_ADDRESS when set, else what the
// session bus's accessibility service answers; the error says why there is none.
std::expected<std::string, std::string> accessibility_bus_address();

// What `run` attaches to the main window: a BusAdapter named after the program.
std::unique_ptr<Adapter> bus_adapter(HandleCore proxy, const std::shared_ptr<winlayer::Window>& window);

}  // namespace glimra_ui::a11y
