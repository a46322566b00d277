// The bus side of BusAdapter: finding the accessibility bus, registering with the desktop's
// registry, answering the clients from the published tree, and telling them what changed.
#include <dbus/dbus.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "atspi.hpp"
#include "base/text.hpp"
#include "glimra_ui/a11y_bus.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/user_event.hpp"

namespace glimra_ui::a11y {

// State shared by the UI thread (BusAdapter) and the bus thread, which each hold a shared_ptr to
// it. mutex guards incoming, published and stop. active is atomic and is read without the lock.
struct BusAdapter::Shared {
  HandleCore proxy;
  std::uint64_t window_id = 0;
  std::string app_name;
  int wake_fd = -1;
  std::atomic<bool> active{false};

  std::mutex mutex;
  std::condition_variable published_cv;
  // Holds one tree only. A later update_if_active replaces a tree the bus thread has not taken
  // yet, so only the newest tree is published.
  std::optional<std::pair<TreeUpdate, atspi::Geometry>> incoming;  // the newest tree not yet published
  std::uint64_t published = 0;
  bool stop = false;
  std::thread thread;

  // Adds 1 to the eventfd counter, which makes it readable for the poll in Bus::run. Repeated
  // writes add up, and one read clears them all.
  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wake_fd, &one, sizeof one);
  }
  // Stamps the event with this window's id. The action byte is filled in every kind, defaulting to
  // Click where it carries no meaning.
  void send(user_event::Accessibility::Kind kind, NodeId target = 0, Action action = Action::Click) const {
    user_event::Accessibility e;
    e.window = window_id;
    e.kind = kind;
    e.target = target;
    e.action = static_cast<std::uint8_t>(action);
    proxy.send(std::move(e));
  }
};

// Names of this file only (the module compiles several sources to a translation unit).
namespace atspi_bus {

using atspi::Coords;
using atspi::Snapshot;

// A node's object path is this prefix followed by its decimal id; target_of parses paths back the
// same way.
constexpr std::string_view kAccessiblePrefix = "/org/a11y/atspi/accessible/";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";

// Bounds each blocking call made through call().
constexpr int kCallTimeoutMs = 5000;
// A client's request waits at most this long for the tree it woke the adapter for (clients give
// up on an answer after about 0.8 s).
constexpr auto kFreshWait = std::chrono::milliseconds(500);
// Without a listening assistive technology, the adapter rests after this long without requests.
constexpr auto kQuiet = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

// Frees the error, so a DBusError can be read only once. It falls back to the error name when
// there is no message, and to a fixed text when no error is set.
std::string error_text(DBusError& e) {
  std::string s = dbus_error_is_set(&e) ? std::string(e.message ? e.message : e.name) : std::string("sin detalle");
  dbus_error_free(&e);
  return s;
}

// D-Bus strings must be UTF-8: a text that is not gets U+FFFD for each bad byte.
std::string valid_utf8(std::string_view s) {
  // Unchanged text takes the fast path. Otherwise the loop relies on next_valid_code_point moving
  // pos forward on both outcomes.
  if (base::is_valid_utf8(s)) return std::string(s);
  std::string out;
  std::size_t pos = 0;
  char32_t c = 0;
  while (pos < s.size()) {
    if (base::next_valid_code_point(s, pos, c)) {
      base::append_utf8(out, c);
    } else {
      base::append_utf8(out, U'\uFFFD');
    }
  }
  return out;
}

// Appends arguments to a message, containers nested up to a fixed depth.
class Out {
 public:
  // iters_[depth_] is the iterator being appended to, and open() nests into the next slot. Every
  // open() needs a matching close(), and eight slots allow seven nested levels. Example: ref()
  // opens a struct at depth 1, appends a string and a path, then closes back to 0.
  explicit Out(DBusMessage* m) { dbus_message_iter_init_append(m, &iters_[0]); }
  Out& str(std::string_view s) {
    // The converted copy must outlive the append call, which reads through the pointer p.
    const std::string v = valid_utf8(s);
    const char* p = v.c_str();
    dbus_message_iter_append_basic(top(), DBUS_TYPE_STRING, &p);
    return *this;
  }
  Out& path(const std::string& p) {
    const char* c = p.c_str();
    dbus_message_iter_append_basic(top(), DBUS_TYPE_OBJECT_PATH, &c);
    return *this;
  }
  Out& i32(std::int32_t v) {
    const dbus_int32_t x = v;
    dbus_message_iter_append_basic(top(), DBUS_TYPE_INT32, &x);
    return *this;
  }
  Out& u32(std::uint32_t v) {
    const dbus_uint32_t x = v;
    dbus_message_iter_append_basic(top(), DBUS_TYPE_UINT32, &x);
    return *this;
  }
  Out& i16(std::int16_t v) {
    const dbus_int16_t x = v;
    dbus_message_iter_append_basic(top(), DBUS_TYPE_INT16, &x);
    return *this;
  }
  Out& boolean(bool v) {
    // libdbus accepts only 0 or 1 for a boolean, hence the explicit TRUE/FALSE.
    const dbus_bool_t x = v ? TRUE : FALSE;
    dbus_message_iter_append_basic(top(), DBUS_TYPE_BOOLEAN, &x);
    return *this;
  }
  Out& f64(double v) {
    dbus_message_iter_append_basic(top(), DBUS_TYPE_DOUBLE, &v);
    return *this;
  }
  Out& open(int type, const char* signature = nullptr) {
    dbus_message_iter_open_container(top(), type, signature, &iters_[depth_ + 1]);
    ++depth_;
    return *this;
  }
  Out& close() {
    --depth_;
    // Depth is decremented first, so the parent iterator is iters_[depth_] and the container being
    // closed is iters_[depth_ + 1].
    dbus_message_iter_close_container(&iters_[depth_], &iters_[depth_ + 1]);
    return *this;
  }
  // An object reference: the owner's bus name and the object's path.
  Out& ref(const std::string& bus, const std::string& p) { return open(DBUS_TYPE_STRUCT).str(bus).path(p).close(); }
  Out& extents(const atspi::Extents& e) {
    return open(DBUS_TYPE_STRUCT).i32(e.x).i32(e.y).i32(e.width).i32(e.height).close();
  }

 private:
  DBusMessageIter* top() { return &iters_[depth_]; }
  std::array<DBusMessageIter, 8> iters_{};
  std::size_t depth_ = 0;
};

// Owns a message reference.
struct Message {
  // A move-only owner. Move assignment swaps, so the message previously held here is released when
  // the moved-from object is destroyed.
  DBusMessage* m = nullptr;
  Message() = default;
  explicit Message(DBusMessage* msg) : m(msg) {}
  Message(Message&& o) noexcept : m(std::exchange(o.m, nullptr)) {}
  Message& operator=(Message&& o) noexcept {
    std::swap(m, o.m);
    return *this;
  }
  ~Message() {
    if (m) dbus_message_unref(m);
  }
  explicit operator bool() const { return m != nullptr; }
};

// Example: id 7 gives "/org/a11y/atspi/accessible/7".
std::string node_path(NodeId id) { return std::string(kAccessiblePrefix) + std::to_string(id); }

// A blocking call on a connection that has no loop yet.
std::expected<Message, std::string> call(DBusConnection* c, const char* dest, const char* path, const char* iface,
                                         const char* member, const std::function<void(Out&)>& args = {}) {
  // A failed allocation or a failed call becomes an error text. The call message is released when
  // msg goes out of scope; the reply is handed to the caller, who owns it.
  Message msg(dbus_message_new_method_call(dest, path, iface, member));
  if (!msg) return std::unexpected("sin memoria");
  if (args) {
    Out out(msg.m);
    args(out);
  }
  DBusError err;
  dbus_error_init(&err);
  Message reply(dbus_connection_send_with_reply_and_block(c, msg.m, kCallTimeoutMs, &err));
  if (!reply) return std::unexpected(error_text(err));
  return reply;
}

std::expected<DBusConnection*, std::string> open_bus(const std::string& address) {
  DBusError err;
  dbus_error_init(&err);
  // A private connection leaves any shared connection of the process untouched. Such a connection
  // must be closed before its last reference is dropped, which is why close precedes unref below.
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
  if (!c) return std::unexpected(error_text(err));
  // Losing the bus must not end the whole program.
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  // Registering gives the connection its unique name, which connect() reads afterwards.
  if (!dbus_bus_register(c, &err)) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return std::unexpected(error_text(err));
  }
  return c;
}

void close_bus(DBusConnection* c) {
  dbus_connection_close(c);
  dbus_connection_unref(c);
}

// What a request addresses: the application, a node of the tree (by index), or nothing known.
struct Target {
  enum class Kind : std::uint8_t { None, App, Node } kind = Kind::None;
  std::size_t index = 0;
};

// A method call being answered: what it addresses, its method, the tree it reads and the reply
// being written.
struct MethodCall {
  // Holds references only, so it is valid only while reply_to is running.
  DBusMessage* call;
  const Target& t;
  std::string_view member;
  const Snapshot& s;
  Out& out;
};

// The bus thread: the connection and everything it answers from.
class Bus {
 public:
  explicit Bus(BusAdapter::Shared& shared) : sh_(shared) {}
  // Releases requests still held when the loop ended, for example on stop during a wait, then
  // closes the connection.
  ~Bus() {
    for (DBusMessage* m : waiting_) dbus_message_unref(m);
    if (conn_) close_bus(conn_);
  }
  void run();

 private:
  std::expected<void, std::string> connect();
  void dispatch();
  void handle(DBusMessage* m);
  void handle_call(DBusMessage* call);
  void answer(DBusMessage* call);
  Message reply_to(DBusMessage* call, const Target& t);
  // Each writes the reply to a method of its interface; false for a method it does not know.
  bool reply_accessible(const MethodCall& c);
  bool reply_component(const MethodCall& c);
  bool reply_action(const MethodCall& c);
  Message properties(DBusMessage* call, const Target& t);
  bool implements(const Target& t, std::string_view iface) const;
  void property(Out& out, const Target& t, std::string_view iface, std::string_view name);
  std::vector<std::pair<const char*, const char*>> property_list(std::string_view iface) const;
  Target target_of(const char* path) const;
  void ref_of(Out& out, std::size_t index) const;
  // Index 0, the window, is published under kRootId's path, in the empty snapshot as well.
  std::string path_of(std::size_t index) const { return index == 0 ? node_path(kRootId) : node_path(snap().id(index)); }
  // Until the first publish, answers come from the empty snapshot, which holds the window alone.
  const Snapshot& snap() const { return current_ ? *current_ : empty_; }

  void count_listeners();
  void activate();
  void publish();
  void signal(const atspi::Change& c);
  void emit(const std::string& path, const char* member, std::string_view kind, std::int32_t d1, std::int32_t d2,
            const std::function<void(Out&)>& any);
  void send(Message m) {
    if (m) dbus_connection_send(conn_, m.m, nullptr);
  }

  BusAdapter::Shared& sh_;
  DBusConnection* conn_ = nullptr;
  std::string unique_;
  std::string desktop_bus_, desktop_path_;
  std::int32_t app_id_ = 0;
  // The number of event registrations the registry reported on its last count.
  std::int64_t listeners_ = 0;
  std::optional<Snapshot> current_;
  const Snapshot empty_;
  bool fresh_ = false;                 // a tree arrived since the adapter turned active
  std::vector<DBusMessage*> waiting_;  // requests held until then
  Clock::time_point waiting_since_{}, last_request_{};
};

// Steps run in this order: find the address, open the connection, take the unique name, then embed
// the application's root in the registry and read back the desktop's reference. After that it
// subscribes to registry signals and counts listeners, so an assistive technology already
// listening activates the adapter at once.
std::expected<void, std::string> Bus::connect() {
  auto address = accessibility_bus_address();
  if (!address) return std::unexpected(address.error());
  auto c = open_bus(*address);
  if (!c) return std::unexpected("no pude conectar con el bus de accesibilidad (" + c.error() + ")");
  conn_ = *c;
  unique_ = dbus_bus_get_unique_name(conn_);

  // The registry adopts the application as a child of the desktop and names the desktop.
  auto reply =
      call(conn_, kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed", [&](Out& o) { o.ref(unique_, kRootPath); });
  if (!reply) return std::unexpected("el registro de accesibilidad no respondió (" + reply.error() + ")");
  DBusMessageIter it, st;
  if (dbus_message_iter_init(reply->m, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRUCT) {
    dbus_message_iter_recurse(&it, &st);
    const char* s = nullptr;
    if (dbus_message_iter_get_arg_type(&st) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&st, &s);
    // A reply without a string leaves the desktop's bus name empty; one without a path points
    // Parent at the null object.
    desktop_bus_ = s ? s : "";
    dbus_message_iter_next(&st);
    s = nullptr;
    if (dbus_message_iter_get_arg_type(&st) == DBUS_TYPE_OBJECT_PATH) dbus_message_iter_get_basic(&st, &s);
    desktop_path_ = s ? s : kNullPath;
  }

  // Assistive technologies announce the events they listen to through the registry.
  DBusError err;
  dbus_error_init(&err);
  // This match is what lets EventListenerRegistered and EventListenerDeregistered reach handle().
  dbus_bus_add_match(conn_, "type='signal',interface='org.a11y.atspi.Registry'", &err);
  if (dbus_error_is_set(&err))
    return std::unexpected("el bus de accesibilidad rechazó la suscripción (" + error_text(err) + ")");
  count_listeners();
  if (listeners_ > 0) activate();
  return {};
}

void Bus::count_listeners() {
  // Asked again at each change, so that a signal queued behind the answer is not counted twice.
  std::int64_t n = 0;
  // A failed call counts as no listeners. Each array element is one registered event, so n counts
  // events rather than clients.
  if (auto events = call(conn_, kRegistry, "/org/a11y/atspi/registry", kRegistry, "GetRegisteredEvents")) {
    DBusMessageIter it, arr;
    if (dbus_message_iter_init(events->m, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
      dbus_message_iter_recurse(&it, &arr);
      for (; dbus_message_iter_get_arg_type(&arr) != DBUS_TYPE_INVALID; dbus_message_iter_next(&arr)) ++n;
    }
  }
  listeners_ = n;
}

void Bus::activate() {
  // Only the false-to-true transition acts. It clears fresh_, so node requests wait for the tree,
  // and it asks the runtime for one.
  if (sh_.active.exchange(true)) return;
  fresh_ = false;
  sh_.send(user_event::Accessibility::Kind::InitialTree);
}

// Each turn dispatches queued messages, flushes replies, checks stop, settles an expired wait or
// the quiet deactivation, then polls the bus socket and the wake eventfd. A wake leads to
// publish() before pending bytes are read and written.
void Bus::run() {
  if (auto e = connect(); !e) {
    eventloop::aviso_error("glimra-ui: accesibilidad apagada: " + e.error());
    return;
  }
  int fd = -1;
  dbus_connection_get_unix_fd(conn_, &fd);
  while (true) {
    dispatch();
    dbus_connection_flush(conn_);
    {
      std::lock_guard lock(sh_.mutex);
      // Checked after dispatching, so the destructor's wake ends the thread on the next turn.
      if (sh_.stop) break;
    }
    const auto now = Clock::now();
    // A held request is answered from whatever tree there is once its wait is over.
    if (!waiting_.empty() && now - waiting_since_ >= kFreshWait) {
      // Setting fresh_ keeps later requests from waiting as well. continue returns to the top, so
      // these replies are flushed before any poll.
      fresh_ = true;
      for (DBusMessage* m : std::exchange(waiting_, {})) {
        answer(m);
        dbus_message_unref(m);
      }
      continue;
    }
    // The adapter rests only when nobody listens, nothing is held and kQuiet has passed since the
    // last request; the runtime is told with Deactivated.
    if (sh_.active.load() && listeners_ <= 0 && waiting_.empty() && now - last_request_ >= kQuiet) {
      sh_.active.store(false);
      sh_.send(user_event::Accessibility::Kind::Deactivated);
    }
    Clock::time_point until = Clock::time_point::max();
    if (!waiting_.empty()) until = waiting_since_ + kFreshWait;
    // The two deadlines never compete, since this one needs an empty queue. Example: last request
    // at t, now t+3 s, so poll waits 7000 ms.
    if (sh_.active.load() && listeners_ <= 0 && waiting_.empty()) until = last_request_ + kQuiet;
    int timeout = -1;
    if (until != Clock::time_point::max()) {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
      // Rounding up keeps poll from waking a fraction of a millisecond early and spinning. The
      // clamp keeps the value in 0 to 60 s.
      timeout = static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60'000));
    }
    std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{sh_.wake_fd, POLLIN, 0}};
    // EINTR just starts another turn; any other poll error ends the thread.
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      std::uint64_t n = 0;
      // One read resets the counter, so several wakes lead to one publish, which matches incoming
      // holding only the newest tree.
      [[maybe_unused]] const auto r = read(sh_.wake_fd, &n, sizeof n);
      publish();
    }
    // A zero timeout moves pending bytes without blocking; false means the connection is gone.
    if (!dbus_connection_read_write(conn_, 0)) {
      eventloop::aviso_error("glimra-ui: accesibilidad apagada: se cerró el bus de accesibilidad");
      break;
    }
  }
  // Marked inactive on every way out, so the UI thread stops building trees for a thread that no
  // longer reads them.
  sh_.active.store(false);
}

void Bus::dispatch() {
  while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
    handle(m);
    dbus_message_unref(m);
  }
}

// Method calls are answered. Registry listener signals lead to a recount, and possibly activation.
// Other signals and replies are dropped.
void Bus::handle(DBusMessage* m) {
  switch (dbus_message_get_type(m)) {
    case DBUS_MESSAGE_TYPE_METHOD_CALL: handle_call(m); return;
    case DBUS_MESSAGE_TYPE_SIGNAL:
      if (dbus_message_is_signal(m, kRegistry, "EventListenerRegistered") ||
          dbus_message_is_signal(m, kRegistry, "EventListenerDeregistered")) {
        count_listeners();
        if (listeners_ > 0) activate();
        // The quiet timer restarts even when the count fell to zero, so the ten seconds run from
        // the last deregistration.
        last_request_ = Clock::now();  // without listeners, the quiet spell starts now
      }
      return;
    default: return;
  }
}

void Bus::handle_call(DBusMessage* call) {
  // The clients' cache is filled on demand: its bulk fetch is answered with nothing.
  if (dbus_message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems")) {
    Message r(dbus_message_new_method_return(call));
    // An empty array with the cache's item signature, so clients fetch each node when they need
    // it.
    Out(r.m).open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)").close();
    return send(std::move(r));
  }
  // The registry writes the application's id as it adopts it: no client is reading yet.
  const bool app = dbus_message_has_path(call, kRootPath);
  // Answered before last_request_ and activate(), so the registry's own write neither wakes the
  // adapter nor delays its rest.
  if (app && dbus_message_is_method_call(call, kProperties, "Set")) return answer(call);
  last_request_ = Clock::now();
  activate();
  // Until the runtime has sent the tree, requests on its nodes wait for it (the answer would be
  // stale); the application itself has nothing to wait for. Before the first frame there is no
  // tree to wait for: the window is answered alone, and the first tree tells what it brought.
  if (!fresh_ && !app && current_) {
    // The deadline runs from the oldest held request. Taking a reference keeps the message alive
    // after dispatch() drops its own.
    if (waiting_.empty()) waiting_since_ = last_request_;
    waiting_.push_back(dbus_message_ref(call));
    return;
  }
  answer(call);
}

void Bus::answer(DBusMessage* call) {
  // The reply is still built so that its side effects, such as posting an action, happen; the
  // unsent Message then frees it.
  if (dbus_message_get_no_reply(call)) {
    // Still acted on: an action request may come without wanting an answer.
    reply_to(call, target_of(dbus_message_get_path(call)));
    return;
  }
  send(reply_to(call, target_of(dbus_message_get_path(call))));
}

// The root path gives the application. The prefix followed by a decimal id present in the current
// snapshot gives that node. Anything else gives None: trailing characters such as ".../12x", or an
// id no longer in the tree.
Target Bus::target_of(const char* path) const {
  if (!path) return {};
  const std::string_view p(path);
  if (p == kRootPath) return {Target::Kind::App, 0};
  if (!p.starts_with(kAccessiblePrefix)) return {};
  const std::string_view rest = p.substr(kAccessiblePrefix.size());
  NodeId id = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  if (ec != std::errc{} || end != rest.data() + rest.size()) return {};
  if (auto i = snap().index_of(id)) return {Target::Kind::Node, *i};
  return {};
}

void Bus::ref_of(Out& out, std::size_t index) const { out.ref(unique_, path_of(index)); }

// Accessible is offered for the application and for every node. Application is offered for the
// application only. Component is offered for every node. Action is offered for a node with at
// least one action, and Value for a node that carries a number.
bool Bus::implements(const Target& t, std::string_view iface) const {
  if (iface == kAccessible) return t.kind != Target::Kind::None;
  if (iface == kApplication) return t.kind == Target::Kind::App;
  if (t.kind != Target::Kind::Node) return false;
  if (iface == kComponent) return true;
  if (iface == kAction) return !atspi::actions_of(snap().node(t.index)).empty();
  if (iface == kValue) return atspi::has_value_interface(snap().node(t.index));
  return false;
}

// Each property comes with its D-Bus signature, used as the variant type by both GetAll and Get.
std::vector<std::pair<const char*, const char*>> Bus::property_list(std::string_view iface) const {
  if (iface == kAccessible)
    return {{"Name", "s"},       {"Description", "s"}, {"Parent", "(so)"},
            {"ChildCount", "i"}, {"Locale", "s"},      {"AccessibleId", "s"}};
  if (iface == kApplication) return {{"ToolkitName", "s"}, {"Version", "s"}, {"AtspiVersion", "s"}, {"Id", "i"}};
  if (iface == kAction) return {{"NActions", "i"}};
  if (iface == kValue)
    return {
        {"MinimumValue", "d"}, {"MaximumValue", "d"}, {"MinimumIncrement", "d"}, {"CurrentValue", "d"}, {"Text", "s"}};
  return {};
}

void Bus::property(Out& out, const Target& t, std::string_view iface, std::string_view name) {
  const bool app = t.kind == Target::Kind::App;
  const Snapshot& s = snap();
  // n is null for the application, so the Action and Value branches below rely on implements()
  // having kept the application out of them.
  const Node* n = app ? nullptr : &s.node(t.index);
  if (iface == kAccessible) {
    if (name == "Name") {
      out.str(app ? std::string_view(sh_.app_name) : n->label ? std::string_view(*n->label) : std::string_view());
    } else if (name == "Description") {
      out.str(app || !n->description ? std::string_view() : std::string_view(*n->description));
    } else if (name == "Parent") {
      if (app) {
        out.ref(desktop_bus_, desktop_path_);
      } else if (auto p = s.parent(t.index)) {
        ref_of(out, *p);
      } else {
        out.ref(unique_, kRootPath);  // the window's parent is the application
      }
    } else if (name == "ChildCount") {
      // The application's single child is the window.
      out.i32(app ? 1 : static_cast<std::int32_t>(n->children.size()));
    } else {
      // Locale and AccessibleId are answered with empty strings.
      out.str("");
    }
  } else if (iface == kApplication) {
    if (name == "AtspiVersion") {
      out.str("2.1");
    } else if (name == "Id") {
      out.i32(app_id_);
    } else {
      out.str("");  // the tree names no toolkit and no version
    }
  } else if (iface == kAction) {
    out.i32(static_cast<std::int32_t>(atspi::actions_of(*n).size()));
  } else if (iface == kValue) {
    // The semantics carry the shown value only: its number, with no range around it.
    const double v = atspi::numeric_value(n->value);
    if (name == "Text") {
      out.str(n->value ? std::string_view(*n->value) : std::string_view());
    } else {
      out.f64(name == "MinimumIncrement" ? 0.0 : v);
    }
  }
}

Message Bus::properties(DBusMessage* call, const Target& t) {
  const char* iface = nullptr;
  const char* name = nullptr;
  DBusError err;
  dbus_error_init(&err);
  const std::string_view member = dbus_message_get_member(call);
  if (member == "GetAll") {
    if (!dbus_message_get_args(call, &err, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID))
      return Message(dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, error_text(err).c_str()));
    Message r(dbus_message_new_method_return(call));
    Out out(r.m);
    out.open(DBUS_TYPE_ARRAY, "{sv}");
    // For an interface the target lacks, the answer is an empty dictionary, not an error.
    if (implements(t, iface)) {
      for (const auto& [prop, sig] : property_list(iface)) {
        out.open(DBUS_TYPE_DICT_ENTRY).str(prop).open(DBUS_TYPE_VARIANT, sig);
        property(out, t, iface, prop);
        out.close().close();
      }
    }
    out.close();
    return r;
  }
  if (member == "Set") {
    DBusMessageIter it, v;
    if (dbus_message_iter_init(call, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&it, &iface);
      dbus_message_iter_next(&it);
      if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&it, &name);
      dbus_message_iter_next(&it);
    }
    // Only the application's id is written, by the registry.
    if (t.kind == Target::Kind::App && iface && name && std::string_view(iface) == kApplication &&
        std::string_view(name) == "Id" && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&it, &v);
      if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_INT32) {
        dbus_int32_t id = 0;
        dbus_message_iter_get_basic(&v, &id);
        app_id_ = id;
        return Message(dbus_message_new_method_return(call));
      }
    }
    return Message(dbus_message_new_error(call, "org.freedesktop.DBus.Error.PropertyReadOnly", "solo lectura"));
  }
  // Any member other than GetAll, Set or Get, and a Get with malformed arguments, get
  // UnknownMethod.
  if (member != "Get" ||
      !dbus_message_get_args(call, &err, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
    return Message(dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, error_text(err).c_str()));
  for (const auto& [prop, sig] : property_list(iface)) {
    // A known property of an interface the target lacks falls through to UnknownProperty.
    if (std::string_view(prop) != name || !implements(t, iface)) continue;
    Message r(dbus_message_new_method_return(call));
    Out out(r.m);
    out.open(DBUS_TYPE_VARIANT, sig);
    property(out, t, iface, prop);
    out.close();
    return r;
  }
  return Message(dbus_message_new_error(call, "org.freedesktop.DBus.Error.UnknownProperty", name));
}

// The one INT32 argument of a call; false when the call does not carry one.
bool int32_arg(DBusMessage* call, std::int32_t& v) {
  DBusError err;
  dbus_error_init(&err);
  dbus_int32_t x = 0;
  const bool ok = dbus_message_get_args(call, &err, DBUS_TYPE_INT32, &x, DBUS_TYPE_INVALID);
  dbus_error_free(&err);
  // A call without the argument leaves v at 0, and the false return tells the caller to reject it.
  v = x;
  return ok;
}

// An unknown target gets UnknownObject. Properties is handled before the implements() check
// because properties() checks each interface itself. An unimplemented interface or an unknown
// member gets UnknownMethod, and the reply r being built is then dropped.
Message Bus::reply_to(DBusMessage* call, const Target& t) {
  if (t.kind == Target::Kind::None)
    return Message(dbus_message_new_error(call, "org.freedesktop.DBus.Error.UnknownObject", "no hay tal objeto"));
  const char* iface_c = dbus_message_get_interface(call);
  const std::string_view iface = iface_c ? iface_c : "";
  if (iface == kProperties) return properties(call, t);
  const auto unknown = [&] {
    return Message(dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, dbus_message_get_member(call)));
  };
  if (!implements(t, iface)) return unknown();
  Message r(dbus_message_new_method_return(call));
  Out out(r.m);
  const MethodCall c{call, t, dbus_message_get_member(call), snap(), out};
  bool known = false;
  if (iface == kAccessible) {
    known = reply_accessible(c);
  } else if (iface == kApplication) {
    // No peer-to-peer connection: clients stay on the bus.
    known = c.member == "GetLocale" || c.member == "GetApplicationBusAddress";
    // Both methods answer an empty string.
    if (known) out.str("");
  } else if (iface == kComponent) {
    known = reply_component(c);
  } else if (iface == kAction) {
    known = reply_action(c);
  }
  return known ? std::move(r) : unknown();  // Value has properties only
}

bool Bus::reply_accessible(const MethodCall& c) {
  const bool app = c.t.kind == Target::Kind::App;
  const Snapshot& s = c.s;
  Out& out = c.out;
  std::vector<std::size_t> kids;
  // The application's only child is the window, at index 0. A node's child ids are mapped to
  // indices, and ids missing from the snapshot are skipped.
  if (app) {
    kids.push_back(0);
  } else {
    for (NodeId id : s.node(c.t.index).children)
      if (auto j = s.index_of(id)) kids.push_back(*j);
  }
  if (c.member == "GetChildAtIndex") {
    std::int32_t k = 0;
    if (!int32_arg(c.call, k)) return false;
    // An index out of range answers the null object rather than an error.
    if (k >= 0 && static_cast<std::size_t>(k) < kids.size()) {
      ref_of(out, kids[static_cast<std::size_t>(k)]);
    } else {
      out.ref(unique_, kNullPath);
    }
  } else if (c.member == "GetChildren") {
    out.open(DBUS_TYPE_ARRAY, "(so)");
    for (std::size_t j : kids) ref_of(out, j);
    out.close();
  } else if (c.member == "GetIndexInParent") {
    out.i32(app ? -1 : s.index_in_parent(c.t.index));
  } else if (c.member == "GetRelationSet") {
    out.open(DBUS_TYPE_ARRAY, "(ua(so))").close();
  } else if (c.member == "GetRole") {
    out.u32(app ? atspi::kApplicationRole.number : s.role(c.t.index).number);
  } else if (c.member == "GetRoleName" || c.member == "GetLocalizedRoleName") {
    out.str(app ? atspi::kApplicationRole.name : s.role(c.t.index).name);
  } else if (c.member == "GetState") {
    const std::uint64_t st = app ? 0 : s.states(c.t.index);
    // The 64-bit state set goes out as two 32-bit words, low first: Focused (bit 12) lands in the
    // first word, Required (bit 33) in bit 1 of the second.
    out.open(DBUS_TYPE_ARRAY, "u").u32(static_cast<std::uint32_t>(st)).u32(static_cast<std::uint32_t>(st >> 32));
    out.close();
  } else if (c.member == "GetAttributes") {
    out.open(DBUS_TYPE_ARRAY, "{ss}").close();
  } else if (c.member == "GetApplication") {
    out.ref(unique_, kRootPath);
  } else if (c.member == "GetInterfaces") {
    out.open(DBUS_TYPE_ARRAY, "s");
    for (const char* i : {kAccessible, kApplication, kComponent, kAction, kValue})
      if (implements(c.t, i)) out.str(i);
    out.close();
  } else {
    return false;
  }
  return true;
}

bool Bus::reply_component(const MethodCall& c) {
  const Snapshot& s = c.s;
  const std::size_t index = c.t.index;
  const Node& n = s.node(index);
  const NodeId id = s.id(index);
  Out& out = c.out;
  DBusError err;
  dbus_error_init(&err);
  dbus_int32_t x = 0, y = 0;
  dbus_uint32_t coords = 0;
  // A coordinate kind above 2 is treated as Parent.
  const auto coords_of = [&] { return static_cast<Coords>(std::min<dbus_uint32_t>(coords, 2)); };
  if (c.member == "Contains" || c.member == "GetAccessibleAtPoint") {
    if (!dbus_message_get_args(c.call, &err, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &coords,
                               DBUS_TYPE_INVALID)) {
      dbus_error_free(&err);
      return false;
    }
    if (c.member == "Contains") {
      out.boolean(atspi::contains(s.extents(index, coords_of()), x, y));
    } else if (auto child = s.child_at(index, x, y, coords_of())) {
      ref_of(out, *child);
    } else {
      out.ref(unique_, kNullPath);
    }
  } else if (c.member == "GetExtents" || c.member == "GetPosition") {
    if (!dbus_message_get_args(c.call, &err, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID)) {
      dbus_error_free(&err);
      return false;
    }
    const atspi::Extents e = s.extents(index, coords_of());
    if (c.member == "GetExtents") {
      out.extents(e);
    } else {
      out.i32(e.x).i32(e.y);
    }
  } else if (c.member == "GetSize") {
    const atspi::Extents e = s.extents(index, Coords::Window);
    out.i32(e.width).i32(e.height);
  } else if (c.member == "GetLayer") {
    out.u32(index == 0 ? 7 : 3);  // the window's layer, else the widgets'
  } else if (c.member == "GetMDIZOrder") {
    out.i16(0);
  } else if (c.member == "GetAlpha") {
    out.f64(1.0);
  } else if (c.member == "GrabFocus") {
    // Only a focusable node posts a focus request. The reply says whether the request was posted,
    // not whether focus moved.
    if (n.focus) sh_.send(user_event::Accessibility::Kind::Action, id, Action::Focus);
    out.boolean(n.focus);
  } else if (c.member == "SetExtents" || c.member == "SetPosition" || c.member == "SetSize" || c.member == "ScrollTo" ||
             c.member == "ScrollToPoint") {
    // Moving, resizing and scrolling are always refused.
    out.boolean(false);
  } else {
    return false;
  }
  return true;
}

bool Bus::reply_action(const MethodCall& c) {
  const Node& n = c.s.node(c.t.index);
  const NodeId id = c.s.id(c.t.index);
  Out& out = c.out;
  const auto actions = atspi::actions_of(n);
  std::int32_t k = -1;
  const bool indexed = c.member == "GetName" || c.member == "GetLocalizedName" || c.member == "GetDescription" ||
                       c.member == "GetKeyBinding" || c.member == "DoAction";
  // The indexed methods need an INT32 index; a call without one is reported as an unknown method.
  if (indexed && !int32_arg(c.call, k)) return false;
  const bool valid = k >= 0 && static_cast<std::size_t>(k) < actions.size();
  if (c.member == "GetName" || c.member == "GetLocalizedName") {
    out.str(valid ? actions[static_cast<std::size_t>(k)] : std::string_view());
  } else if (c.member == "GetDescription" || c.member == "GetKeyBinding") {
    out.str("");
  } else if (c.member == "GetActions") {
    out.open(DBUS_TYPE_ARRAY, "(sss)");
    for (std::string_view a : actions) out.open(DBUS_TYPE_STRUCT).str(a).str("").str("").close();
    out.close();
  } else if (c.member == "DoAction") {
    if (valid) {
      // The action is chosen by name: "click" posts a click, any other name a focus request. An
      // index out of range posts nothing and answers false.
      const bool click = actions[static_cast<std::size_t>(k)] == "click";
      sh_.send(user_event::Accessibility::Kind::Action, id, click ? Action::Click : Action::Focus);
    }
    out.boolean(valid);
  } else {
    return false;
  }
  return true;
}

void Bus::emit(const std::string& path, const char* member, std::string_view kind, std::int32_t d1, std::int32_t d2,
               const std::function<void(Out&)>& any) {
  Message m(dbus_message_new_signal(path.c_str(), kEventObject, member));
  if (!m) return;
  Out out(m.m);
  // Every event carries the kind string, two integers and a variant from `any`, then an empty
  // property dictionary.
  out.str(kind).i32(d1).i32(d2);
  any(out);
  out.open(DBUS_TYPE_ARRAY, "{sv}").close();
  send(std::move(m));
}

void Bus::signal(const atspi::Change& c) {
  using Kind = atspi::Change::Kind;
  const Snapshot& s = snap();
  // Sources are looked up in the current snapshot, which publish() has already replaced, so every
  // value sent is the new one. A source missing from the new tree sends nothing.
  const auto i = s.index_of(c.source);
  if (!i) return;
  const std::string path = path_of(*i);
  const Node& n = s.node(*i);
  const auto text = [](const std::optional<std::string>& t) {
    return [&t](Out& o) { o.open(DBUS_TYPE_VARIANT, "s").str(t ? std::string_view(*t) : std::string_view()).close(); };
  };
  switch (c.kind) {
    case Kind::ChildRemoved:
    case Kind::ChildAdded:
      emit(path, "ChildrenChanged", c.kind == Kind::ChildAdded ? "add" : "remove", c.index, 0,
           [&](Out& o) { o.open(DBUS_TYPE_VARIANT, "(so)").ref(unique_, node_path(c.child)).close(); });
      return;
    case Kind::Name: return emit(path, "PropertyChange", "accessible-name", 0, 0, text(n.label));
    case Kind::Description: return emit(path, "PropertyChange", "accessible-description", 0, 0, text(n.description));
    case Kind::Value:
      return emit(path, "PropertyChange", "accessible-value", 0, 0,
                  [&](Out& o) { o.open(DBUS_TYPE_VARIANT, "d").f64(atspi::numeric_value(n.value)).close(); });
    case Kind::Role:
      return emit(path, "PropertyChange", "accessible-role", 0, 0,
                  [&](Out& o) { o.open(DBUS_TYPE_VARIANT, "u").u32(s.role(*i).number).close(); });
    case Kind::State:
      // detail1 is 1 when the state was set and 0 when it was cleared.
      return emit(path, "StateChanged", atspi::state_name(c.state), c.on ? 1 : 0, 0,
                  [](Out& o) { o.open(DBUS_TYPE_VARIANT, "i").i32(0).close(); });
    case Kind::Bounds:
      return emit(path, "BoundsChanged", "", 0, 0,
                  [&](Out& o) { o.open(DBUS_TYPE_VARIANT, "(iiii)").extents(s.extents(*i, Coords::Screen)).close(); });
  }
}

void Bus::publish() {
  std::optional<std::pair<TreeUpdate, atspi::Geometry>> in;
  {
    std::lock_guard lock(sh_.mutex);
    in = std::exchange(sh_.incoming, std::nullopt);
  }
  if (!in) return;
  // Before the first publish the old snapshot is the empty one, so the first tree is announced
  // against the window alone.
  Snapshot next(std::move(in->first), in->second);
  const std::vector<atspi::Change> changes = atspi::diff(snap(), next);
  // Replaced before signalling, because signal() reads snap().
  current_ = std::move(next);
  for (const atspi::Change& c : changes) signal(c);
  fresh_ = true;
  // Held requests are answered only now, so they see the tree they waited for.
  for (DBusMessage* m : std::exchange(waiting_, {})) {
    answer(m);
    dbus_message_unref(m);
  }
  {
    std::lock_guard lock(sh_.mutex);
    ++sh_.published;
  }
  // Wakes wait_published callers, which compare the counter against the value they had seen.
  sh_.published_cv.notify_all();
}

}  // namespace atspi_bus

BusAdapter::BusAdapter(HandleCore proxy, const std::shared_ptr<winlayer::Window>& window, std::string app_name)
    : shared_(std::make_shared<Shared>()), window_(window) {
  // Makes libdbus safe to use from the bus thread and this one before either touches it.
  dbus_threads_init_default();
  shared_->proxy = std::move(proxy);
  shared_->window_id = window ? window->id() : 0;
  shared_->app_name = std::move(app_name);
  shared_->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without the eventfd no thread starts, active stays false, and update_if_active does nothing.
  if (shared_->wake_fd < 0) {
    eventloop::aviso_error("glimra-ui: accesibilidad apagada: no pude crear el aviso del hilo del bus");
    return;
  }
  // The thread holds its own shared_ptr, so Shared outlives whichever side finishes last.
  shared_->thread = std::thread([sh = shared_] { atspi_bus::Bus(*sh).run(); });
}

BusAdapter::~BusAdapter() {
  {
    std::lock_guard lock(shared_->mutex);
    // stop is set under the lock and then the thread is woken, so its poll returns and it sees the
    // flag. The fd is closed only after the join.
    shared_->stop = true;
  }
  if (shared_->thread.joinable()) {
    shared_->wake();
    shared_->thread.join();
  }
  if (shared_->wake_fd >= 0) ::close(shared_->wake_fd);
}

bool BusAdapter::active() const { return shared_->active.load(); }

void BusAdapter::update_if_active(base::FunctionRef<TreeUpdate()> build) {
  if (!shared_->active.load(std::memory_order_acquire)) return;
  atspi::Geometry g;
  if (auto w = window_.lock()) {
    // A window already gone leaves the geometry at zero.
    const auto [x, y] = w->position();
    const gpu::Size2u size = w->inner_size();
    g = {x, y, size.width, size.height};
  }
  // The tree is built outside the lock, so the bus thread never waits on a build.
  TreeUpdate u = build();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->incoming.emplace(std::move(u), g);
  }
  shared_->wake();
}

std::uint64_t BusAdapter::wait_published(std::uint64_t seen, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(shared_->mutex);
  // Returns after at most timeout, and the value may still equal seen.
  shared_->published_cv.wait_for(lock, timeout, [&] { return shared_->published > seen; });
  return shared_->published;
}

std::expected<std::string, std::string> accessibility_bus_address() {
  // AT_SPI_BUS_ADDRESS takes precedence. Next comes the session bus named by
  // DBUS_SESSION_BUS_ADDRESS, else the socket "bus" under XDG_RUNTIME_DIR. The session bus is then
  // asked for the accessibility bus's address.
  if (const char* a = std::getenv("AT_SPI_BUS_ADDRESS"); a && *a) return std::string(a);
  std::string session;
  if (const char* s = std::getenv("DBUS_SESSION_BUS_ADDRESS"); s && *s) {
    session = s;
  } else if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
    const std::filesystem::path p = std::filesystem::path(r) / "bus";
    std::error_code ec;
    if (std::filesystem::is_socket(p, ec)) {
      // The path is escaped because D-Bus addresses reserve characters such as commas and
      // semicolons.
      char* escaped = dbus_address_escape_value(p.c_str());
      if (escaped) session = std::string("unix:path=") + escaped;
      dbus_free(escaped);
    }
  }
  if (session.empty()) return std::unexpected("no hay bus de sesión");
  dbus_threads_init_default();
  auto c = atspi_bus::open_bus(session);
  if (!c) return std::unexpected("no pude conectar con el bus de sesión (" + c.error() + ")");
  auto reply = atspi_bus::call(*c, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
  std::string address;
  if (reply) {
    DBusError err;
    dbus_error_init(&err);
    const char* a = nullptr;
    if (dbus_message_get_args(reply->m, &err, DBUS_TYPE_STRING, &a, DBUS_TYPE_INVALID) && a) address = a;
    dbus_error_free(&err);
  }
  // The session connection is closed whether or not the call succeeded, before either error is
  // reported.
  atspi_bus::close_bus(*c);
  if (!reply) return std::unexpected("el bus de sesión no dio el de accesibilidad (" + reply.error() + ")");
  if (address.empty()) return std::unexpected("el bus de sesión dio una dirección vacía");
  return address;
}

std::unique_ptr<Adapter> bus_adapter(HandleCore proxy, const std::shared_ptr<winlayer::Window>& window) {
  // program_invocation_short_name is the GNU C library's name of the running program, without its
  // directory, used as the application's Name.
  return std::make_unique<BusAdapter>(std::move(proxy), window, program_invocation_short_name);
}

}  // namespace glimra_ui::a11y
