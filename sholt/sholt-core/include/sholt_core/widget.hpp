/*
 * Declares the panel widgets behind one interface. The shell calls tick with a Snapshot and reads
 * view, which returns a WidgetView variant of plain display data. build picks the concrete class
 * from the spec's kind, and an unknown kind becomes a Placeholder that carries the kind text, so
 * any spec still gets a slot. Settings from the spec enter through each class's static from_spec.
 * The classes without a from_spec start from their member defaults.
 */
#pragma once
// The shell's panel widgets: built from a WidgetSpec, refreshed from a system snapshot, and
// describing what they show as plain data. Drawing that description is the shell's business.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sholt_core/config.hpp"

namespace sholt_core::widget {

enum class MeterOrient : std::uint8_t { Horizontal, Vertical };
enum class MeterSize : std::uint8_t { Small, Medium, Large };
// The tiling layout in use; 0 stands for none.
enum class LayoutGlyph : std::uint8_t {
  // Numbering starts at 1, so no enumerator has the value 0.
  MasterStack = 1,
  Monocle,
  Grid,
  Columns,
  Rows,
  CenteredMaster,
  Spiral,
};

// Trimmed; "h", "row", "horizontal" / "v", "col", "column", "vertical", any ASCII case.
std::optional<MeterOrient> meter_orient_from_str(std::string_view text);
// Trimmed; "sm", "small" / "md", "medium" / "lg", "large", any ASCII case.
std::optional<MeterSize> meter_size_from_str(std::string_view text);
// Trimmed, exact: "master-stack", "monocle", "grid", "columns", "rows", "centered-master", "spiral".
std::optional<LayoutGlyph> layout_glyph_from_slug(std::string_view text);
std::string_view symbol(LayoutGlyph g);  // "[]=", "[M]", …

// The readings a tick is given (filled by the shell host).
struct Snapshot {
  std::string window_title{};
  std::string kbd_layout{};
  // The date and time fields are zero until the host sets them; a zero month or day is not a real
  // date.
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  // Fixed room for 64 per-core loads, all zero after value-initialization.
  std::array<float, 64> core_loads{};
  float cpu = 0.0f;
  float ram = 0.0f;
  std::uint32_t ram_used_mib = 0;
  std::uint32_t ram_total_mib = 0;
  float volume = 0.0f;
  float brightness = 0.0f;
  float sun_longitude = 0.0f;
  float moon_phase = 0.0f;
  float heart_intensity = 0.0f;
  std::uint32_t workspace_word = 0;
  std::uint16_t heart_bpm = 0;
  bool muted = false;
  bool no_skin_contact = false;
  std::optional<LayoutGlyph> layout{};
  std::uint8_t active_workspace = 0;
  std::uint8_t workspace_count = 0;
  std::uint8_t core_count = 0;
  std::uint8_t watch_battery = 0;
};

// Empty is the first alternative, so a default-constructed view holds Empty.
struct WidgetView {
  struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
  };
  struct Plain {
    std::string text;
    friend bool operator==(const Plain&, const Plain&) = default;
  };
  struct Badge {
    std::string text;
    std::string detail;
    float fraction = 0.0f;
    friend bool operator==(const Badge&, const Badge&) = default;
  };
  struct Meter {
    std::string text;
    std::optional<std::string> label;
    float fraction = 0.0f;
    MeterOrient orient = MeterOrient::Vertical;
    MeterSize size = MeterSize::Medium;
    friend bool operator==(const Meter&, const Meter&) = default;
  };
  struct Cores {
    std::vector<float> loads;
    std::string text;
    std::optional<std::string> label;
    MeterOrient orient = MeterOrient::Vertical;
    MeterSize size = MeterSize::Medium;
    friend bool operator==(const Cores&, const Cores&) = default;
  };
  struct Workspaces {
    std::uint32_t word = 0;
    // Defaults to 1, while Snapshot::active_workspace defaults to 0.
    std::uint8_t active = 1;
    std::uint8_t count = 0;
    friend bool operator==(const Workspaces&, const Workspaces&) = default;
  };
  struct Moon {
    std::string name;
    float phase = 0.0f;
    friend bool operator==(const Moon&, const Moon&) = default;
  };
  struct Placeholder {
    std::string kind;
    friend bool operator==(const Placeholder&, const Placeholder&) = default;
  };
  using Data = std::variant<Empty, Plain, Badge, Meter, Cores, Workspaces, Moon, Placeholder>;
  // Both get_if and equality go through this variant.
  Data data;

  WidgetView() = default;
  // Excluding WidgetView itself keeps copies and moves on the defaulted constructors; any
  // alternative type converts implicitly.
  template <class T>
    requires std::is_constructible_v<Data, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, WidgetView>)
  WidgetView(T&& v) : data(std::forward<T>(v)) {}
  // Returns null when the view holds another alternative; the pointer is valid only while this
  // view lives.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data);
  }
  // Views holding different alternatives are never equal; views holding the same alternative
  // compare by its fields.
  friend bool operator==(const WidgetView&, const WidgetView&) = default;
};

// Polymorphic base; build and build_all hand out concrete widgets owned through
// std::unique_ptr<Widget>.
class Widget {
 public:
  // Virtual, so deleting a concrete widget through a Widget pointer runs its own destructor.
  virtual ~Widget() = default;
  virtual void tick(const Snapshot& snapshot) = 0;
  virtual WidgetView view() const = 0;
};

class Clock final : public Widget {
 public:
  // Returns the widget by value, while build heap-allocates it behind a Widget pointer.
  static Clock from_spec(const WidgetSpec& spec);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string formato_;
  std::string texto_;
};

// One reading as a meter: 0 CPU, 1 RAM, 2 volume, 3 brightness.
class Meter final : public Widget {
 public:
  // medida selects which reading the meter follows, numbered as in the class comment.
  static Meter from_spec(const WidgetSpec& spec, std::uint8_t medida);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string texto_;
  std::optional<std::string> etiqueta_;
  float valor_ = 0.0f;
  MeterOrient orient_ = MeterOrient::Vertical;
  MeterSize size_ = MeterSize::Medium;
  std::uint8_t medida_ = 0;
};

class CpuCores final : public Widget {
 public:
  static CpuCores from_spec(const WidgetSpec& spec);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::vector<float> loads_;
  std::string texto_;
  std::optional<std::string> etiqueta_;
  std::uint64_t max_cores_ = 0;  // 0: no cap
  MeterOrient orient_ = MeterOrient::Vertical;
  MeterSize size_ = MeterSize::Medium;
};

// Has no from_spec, so a Moon starts from its member defaults, with valida_ false.
class Moon final : public Widget {
 public:
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string nombre_;
  float fase_ = 0.0f;
  bool valida_ = false;
};

// The Sun's sign as a badge.
class Astro final : public Widget {
 public:
  static Astro from_spec(const WidgetSpec& spec);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string simbolo_;
  std::string rotulo_;
  float fraccion_ = 0.0f;
  bool grado_ = true;
  bool nombre_signo_ = true;
};

// Like Moon and LayoutIndicator, it has no from_spec and no settings of its own.
class KbdLayout final : public Widget {
 public:
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string layout_;
};

class LayoutIndicator final : public Widget {
 public:
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::optional<LayoutGlyph> glyph_;
};

class WorkspaceSwitcher final : public Widget {
 public:
  static WorkspaceSwitcher from_spec(const WidgetSpec& spec);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::uint32_t word_ = 0;
  std::uint8_t active_ = 0;
  std::uint8_t reported_ = 0;
  std::uint8_t count_ = 0;
};

class WindowTitle final : public Widget {
 public:
  static WindowTitle from_spec(const WidgetSpec& spec);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string title_;
  std::uint64_t max_ = 1;
};

class StartButton final : public Widget {
 public:
  static StartButton from_spec(const WidgetSpec& spec);
  // Nothing to refresh: the view depends only on what from_spec set.
  void tick(const Snapshot&) override {}
  WidgetView view() const override;

 private:
  std::string label_;
};

class Buscador final : public Widget {
 public:
  static Buscador from_spec(const WidgetSpec& spec);
  // Ignores every snapshot, like StartButton and Placeholder.
  void tick(const Snapshot&) override {}
  WidgetView view() const override;

 private:
  std::string label_;
  std::string tooltip_;
};

// Heart rate from the watch.
class Movrek final : public Widget {
 public:
  static Movrek from_spec(const WidgetSpec& spec);
  void tick(const Snapshot& s) override;
  WidgetView view() const override;

 private:
  std::string texto_;
  std::string detalle_;
  float fraccion_ = 0.0f;
  bool zona_ = true;
};

class Placeholder final : public Widget {
 public:
  // explicit stops a bare string from silently converting into a Placeholder widget.
  explicit Placeholder(std::string kind) : kind_(std::move(kind)) {}
  void tick(const Snapshot&) override {}
  WidgetView view() const override;

 private:
  std::string kind_;
};

// The widget a `WidgetSpec` names (its kind, exactly); an unknown kind gives a Placeholder.
std::unique_ptr<Widget> build(const WidgetSpec& spec);
// The caller owns every widget in the returned vector.
std::vector<std::unique_ptr<Widget>> build_all(const std::vector<WidgetSpec>& specs);
// The display name of a kind; an unknown kind is returned as it is.
std::string nombre_de_kind(std::string_view kind);

}  // namespace sholt_core::widget
