/*
 * Runs windows and an event loop entirely in memory. Events pushed with push or push_at (kept in
 * time order) are delivered on each pass of run, and the virtual clock now_ jumps to the next
 * deadline instead of sleeping. Each window shares its pixel size through a shared pointer, and
 * its resizes and outside destruction push events into the owning loop. Wakers set a flag under a
 * shared mutex and notify its condition variable; run reads that flag once per pass and blocks on
 * it only when nothing else is pending.
 */
#include "winlayer/fake.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace winlayer {

// Held by shared_ptr, so a waker that outlives the loop still has a valid mutex and flag.
struct FakeEventLoop::Shared {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

namespace {

class FakeWaker final : public Waker {
 public:
  explicit FakeWaker(std::shared_ptr<FakeEventLoop::Shared> s) : s_(std::move(s)) {}
  void wake() override {
    {
      std::lock_guard lock(s_->mutex);
      s_->woken = true;
    }
    s_->cv.notify_all();
  }

 private:
  std::shared_ptr<FakeEventLoop::Shared> s_;
};

}  // namespace

namespace {
std::uint32_t at_scale(std::uint32_t v, double scale) {
  return static_cast<std::uint32_t>(std::max(1.0, std::round(double(v) * scale)));
}
}  // namespace

FakeWindow::FakeWindow(WindowId id, const WindowAttributes& attrs, double scale)
    : id_(id),
      title_(attrs.title),
      scale_(scale),
      size_(std::make_shared<gpu::Size2u>(gpu::Size2u{at_scale(attrs.width, scale), at_scale(attrs.height, scale)})),
      visible_(attrs.visible) {}

void FakeWindow::set_visible(bool visible) {
  visible_ = visible;
  // Every call is recorded, repeats included, so the whole sequence can be checked afterwards.
  visibility_.push_back(visible);
}

void FakeWindow::set_inner_size(std::uint32_t width, std::uint32_t height) {
  *size_ = {width, height};
  // loop_ is cleared by the loop's destructor, so after that a resize only changes the stored
  // size.
  if (loop_) loop_->push(id_, Resized{width, height});
}

void FakeWindow::destroy_from_outside() {
  destroyed_ = true;
  if (loop_) loop_->push(id_, CloseRequested{});
}

gpu::NativeWindow FakeWindow::native() const {
  auto size = size_;
  // The lambda captures the shared size rather than the window, so it reports later set_inner_size
  // calls too.
  return gpu::NativeWindow{gpu::DisplayHandle{}, 0, [size] { return *size; }, script_};
}

FakeEventLoop::FakeEventLoop()
    : shared_(std::make_shared<Shared>()), now_(Clock::time_point{} + std::chrono::hours(1)) {}

FakeEventLoop::~FakeEventLoop() {
  for (auto& w : windows_) w->loop_ = nullptr;
}

std::expected<std::shared_ptr<Window>, std::string> FakeEventLoop::create_window(const WindowAttributes& attrs) {
  // Each queued message fails exactly one call, in order, and no window id is used up by a
  // failure.
  if (!window_failures.empty()) {
    std::string error = std::move(window_failures.front());
    window_failures.pop_front();
    return std::unexpected(std::move(error));
  }
  auto w = std::make_shared<FakeWindow>(next_id_++, attrs, scale);
  w->loop_ = this;
  if (on_new_window) on_new_window(*w);
  windows_.push_back(w);
  return w;
}

std::shared_ptr<FakeWindow> FakeEventLoop::window(WindowId id) const {
  for (const auto& w : windows_)
    if (w->id_ == id) return w;
  return nullptr;
}

std::shared_ptr<Waker> FakeEventLoop::waker() { return std::make_shared<FakeWaker>(shared_); }

void FakeEventLoop::push(WindowId window, WindowEvent event) { queue_.emplace_back(window, std::move(event)); }

void FakeEventLoop::push_at(Clock::time_point at, WindowId window, WindowEvent event) {
  // upper_bound puts the new entry after any entries with the same time, so equal times keep their
  // push order.
  auto it =
      std::upper_bound(timed_.begin(), timed_.end(), at, [](Clock::time_point t, const Timed& e) { return t < e.at; });
  timed_.insert(it, Timed{at, window, std::move(event)});
}

std::expected<void, std::string> FakeEventLoop::run(Handler& handler) {
  exit_ = false;
  handler.resumed(*this);
  while (!exit_) {
    if (suspend_resume_) {
      suspend_resume_ = false;
      handler.suspended(*this);
      handler.resumed(*this);
    }
    while (!timed_.empty() && timed_.front().at <= now_) {
      queue_.emplace_back(timed_.front().window, std::move(timed_.front().event));
      timed_.pop_front();
    }
    // Only the events queued before this pass; the handler's own pushes wait for the next.
    for (std::size_t n = queue_.size(); n > 0 && !exit_; --n) {
      auto [id, ev] = std::move(queue_.front());
      queue_.pop_front();
      // The resize happens before the handler sees the scale change: going from scale 1 to 2 turns
      // 100×50 into 200×100, and the Resized event it queues waits for the next pass.
      if (const auto* sc = std::get_if<ScaleFactorChanged>(&ev)) {
        if (auto w = window(id)) {
          const gpu::Size2u now = *w->size_;
          const double k = sc->scale / w->scale_;
          w->scale_ = sc->scale;
          w->set_inner_size(at_scale(now.width, k), at_scale(now.height, k));
        }
      }
      handler.window_event(*this, id, ev);
    }
    bool woken = false;
    {
      std::lock_guard lock(shared_->mutex);
      woken = std::exchange(shared_->woken, false);
    }
    if (woken && !exit_) {
      handler.woken(*this);
    }
    // A copy is iterated, so windows the handler creates during redraws cannot invalidate the
    // loop.
    for (auto& w : std::vector(windows_)) {
      if (exit_) break;
      if (std::exchange(w->redraw_pending_, false)) {
        handler.window_event(*this, w->id_, RedrawRequested{});
      }
    }
    if (exit_) break;
    const ControlFlow flow = handler.about_to_wait(*this);
    if (exit_) break;
    const bool pending = !queue_.empty() || suspend_resume_ ||
                         std::any_of(windows_.begin(), windows_.end(), [](auto& w) { return w->redraw_pending_; });
    if (pending || flow.kind == ControlFlow::Kind::Poll) continue;
    if (flow.kind == ControlFlow::Kind::WaitUntil) {
      // The clock moves to the earlier of the deadline and the next timed event, and never moves
      // backward.
      const Clock::time_point target = timed_.empty() ? flow.deadline : std::min(flow.deadline, timed_.front().at);
      if (target > now_) now_ = target;
      continue;
    }
    if (!timed_.empty()) {
      if (timed_.front().at > now_) now_ = timed_.front().at;
      continue;
    }
    std::unique_lock lock(shared_->mutex);
    // Nothing queued and no wake-up in time: the script has run out.
    if (!shared_->cv.wait_for(lock, idle_timeout, [&] { return shared_->woken; })) break;
  }
  return {};
}

}  // namespace winlayer
