#pragma once
// The application contract. An application is a type, never a value: `init` builds the model,
// and from then on the model is the whole state, lent to the read-only operations and passed by
// value through `update`. `on_file_drop` and the secondary windows' view are optional, and so is
// `changes_view(model, msg)`: asked before `update`, false when applying the message leaves every
// view as it is (a timer tick that moves nothing on screen), so the runtime keeps the frame on
// screen and draws nothing. Without it every message may change the view.
//
// `AppHolder<A>` is the one template instantiated per application: it keeps the model and turns
// boxed messages into `A::Msg` and back, behind `ErasedApp`, so the runtime core is plain code.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "glimra_compositor/view.hpp"
#include "glimra_entrada/key.hpp"
#include "glimra_ui/handle.hpp"

namespace glimra_ui {

using glimra_compositor::View;
using glimra_compositor::ViewNode;

template <class A>
concept App =
    requires(typename A::Model m, const typename A::Model& cm, typename A::Msg msg, Handle<typename A::Msg>& h,
             const glimra_entrada::KeyEvent& k, glimra_entrada::Modifiers mods, float f) {
      { A::title } -> std::convertible_to<std::string_view>;
      { A::init(h) } -> std::same_as<typename A::Model>;
      { A::view(cm) } -> std::same_as<View<typename A::Msg>>;
      { A::view_overlay(cm) } -> std::same_as<std::optional<View<typename A::Msg>>>;
      { A::update(std::move(m), std::move(msg), h) } -> std::same_as<typename A::Model>;
      { A::on_key(cm, k) } -> std::same_as<std::optional<typename A::Msg>>;
      { A::on_wheel(cm, f, f, f, f, mods) } -> std::same_as<std::optional<typename A::Msg>>;
      { A::on_resize(cm, f, f) } -> std::same_as<std::optional<typename A::Msg>>;
    };

// What the runtime core calls. Messages are boxed; an empty box means "no message".
class ErasedApp {
 public:
  virtual ~ErasedApp() = default;
  virtual std::string_view title() const = 0;
  virtual bool has_model() const = 0;
  virtual void init() = 0;
  virtual ViewNode view() const = 0;
  virtual std::optional<ViewNode> view_overlay() const = 0;
  virtual void update(MsgBox msg) = 0;
  virtual bool changes_view(const MsgBox& msg) const = 0;
  virtual MsgBox on_key(const glimra_entrada::KeyEvent& key) const = 0;
  virtual MsgBox on_wheel(float dx, float dy, float x, float y, glimra_entrada::Modifiers mods) const = 0;
  virtual MsgBox on_resize(float width, float height) const = 0;
  virtual MsgBox on_file_drop(const std::string& path) const = 0;
  virtual ViewNode view_window(std::uint64_t key) const = 0;
};

template <App A>
class AppHolder final : public ErasedApp {
 public:
  using Model = typename A::Model;
  using Msg = typename A::Msg;

  explicit AppHolder(HandleCore handle) : handle_(std::move(handle)) {}

  std::string_view title() const override { return A::title; }
  bool has_model() const override { return model_.has_value(); }
  void init() override { model_.emplace(A::init(handle_)); }
  ViewNode view() const override { return A::view(model()).into_node(); }
  std::optional<ViewNode> view_overlay() const override {
    auto v = A::view_overlay(model());
    if (!v) return std::nullopt;
    return std::move(*v).into_node();
  }
  void update(MsgBox msg) override {
    Model m = std::move(model());
    model_.reset();  // absent while `update` runs
    model_.emplace(A::update(std::move(m), std::move(msg).take<Msg>(), handle_));
  }
  bool changes_view(const MsgBox& msg) const override {
    if constexpr (requires(const Model& cm, const Msg& m) {
                    { A::changes_view(cm, m) } -> std::same_as<bool>;
                  }) {
      return !msg.holds(typeid(Msg)) || A::changes_view(model(), msg.get<Msg>());
    } else {
      return true;
    }
  }
  MsgBox on_key(const glimra_entrada::KeyEvent& key) const override { return box(A::on_key(model(), key)); }
  MsgBox on_wheel(float dx, float dy, float x, float y, glimra_entrada::Modifiers mods) const override {
    return box(A::on_wheel(model(), dx, dy, x, y, mods));
  }
  MsgBox on_resize(float width, float height) const override { return box(A::on_resize(model(), width, height)); }
  MsgBox on_file_drop(const std::string& path) const override {
    if constexpr (requires { A::on_file_drop(model(), path); }) {
      return box(A::on_file_drop(model(), path));
    } else {
      return {};
    }
  }
  ViewNode view_window(std::uint64_t key) const override {
    if constexpr (requires { A::view_window(model(), key); }) {
      return A::view_window(model(), key).into_node();
    } else {
      return {};
    }
  }

  const Model& model() const {
    if (!model_) glimra_compositor::halt("model");
    return *model_;
  }
  Model& model() {
    if (!model_) glimra_compositor::halt("model");
    return *model_;
  }

 private:
  static MsgBox box(std::optional<Msg> m) { return m ? MsgBox::of<Msg>(std::move(*m)) : MsgBox{}; }

  Handle<Msg> handle_;
  std::optional<Model> model_;
};

}  // namespace glimra_ui
