#pragma once
// Settings forms described as data: a program lists its settings as sections of fields, each
// with a control and its current value, and takes edited values back by dotted path. Nothing
// here draws or edits anything; a form presenter reads the description.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace formik {

struct EnumOption {
  std::string value;  // the option's id: what a choice carries
  std::string label;  // what the form shows

  EnumOption() = default;
  EnumOption(std::string value_id, std::string shown) : value(std::move(value_id)), label(std::move(shown)) {}
  friend bool operator==(const EnumOption&, const EnumOption&) = default;
};

struct Column {
  std::string id;
  std::string label;
  friend bool operator==(const Column&, const Column&) = default;
};

// The value of a field. Alternatives keep their fixed positions (0 … 7).
struct FieldValue {
  struct Bool {
    bool value = false;
    friend bool operator==(const Bool&, const Bool&) = default;
  };
  struct Int {
    std::int64_t value = 0;
    friend bool operator==(const Int&, const Int&) = default;
  };
  struct Float {
    double value = 0.0;
    friend bool operator==(const Float&, const Float&) = default;
  };
  struct Text {
    std::string value;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Choice {
    std::string value;  // the `value` of the chosen option
    friend bool operator==(const Choice&, const Choice&) = default;
  };
  // A value that carries nothing (a field that is only an action, say).
  struct Unset {
    friend bool operator==(const Unset&, const Unset&) = default;
  };
  struct List {
    std::vector<std::string> items;
    friend bool operator==(const List&, const List&) = default;
  };
  struct Table {
    std::vector<std::vector<std::string>> rows;
    friend bool operator==(const Table&, const Table&) = default;
  };
  using Data = std::variant<Bool, Int, Float, Text, Choice, Unset, List, Table>;

  Data data;

  FieldValue() : data(Unset{}) {}
  template <class T>
    requires std::is_constructible_v<Data, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, FieldValue>)
  FieldValue(T&& v) : data(std::forward<T>(v)) {}

  std::size_t index() const { return data.index(); }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data);
  }
  // The kind's name as the wrong-type error writes it ("Bool", "Int", …).
  std::string_view kind_name() const;

  // List: one empty text appended; Table: a row of `width` empty texts appended.
  FieldValue with_row_pushed(std::size_t width) const;
  // List: without element `index`; Table: without row `index`; out of range: unchanged.
  FieldValue with_row_removed(std::size_t index) const;
  // List: element `row` replaced when `column` is 0; Table: cell (row, column) replaced;
  // anything out of range, or any other kind of value: unchanged.
  FieldValue with_cell(std::size_t row, std::size_t column, std::string text) &&;

  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

// How a field is edited. Alternatives keep their fixed positions (0 … 11).
struct Control {
  struct Toggle {
    friend bool operator==(const Toggle&, const Toggle&) = default;
  };
  struct Slider {
    double min = 0.0;
    double max = 0.0;
    double step = 0.0;
    friend bool operator==(const Slider&, const Slider&) = default;
  };
  struct Dropdown {
    std::vector<EnumOption> options;
    friend bool operator==(const Dropdown&, const Dropdown&) = default;
  };
  struct Radio {
    std::vector<EnumOption> options;
    friend bool operator==(const Radio&, const Radio&) = default;
  };
  struct Number {
    friend bool operator==(const Number&, const Number&) = default;
  };
  struct Text {
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct MultiSelect {
    std::vector<EnumOption> options;
    friend bool operator==(const MultiSelect&, const MultiSelect&) = default;
  };
  struct InlineActions {
    std::vector<EnumOption> actions;
    friend bool operator==(const InlineActions&, const InlineActions&) = default;
  };
  struct Color {
    friend bool operator==(const Color&, const Color&) = default;
  };
  struct Shortcut {
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
  };
  struct Table {
    std::vector<Column> columns;
    std::vector<EnumOption> actions;
    friend bool operator==(const Table&, const Table&) = default;
  };
  struct List {
    std::string placeholder;
    friend bool operator==(const List&, const List&) = default;
  };
  using Data = std::variant<Toggle, Slider, Dropdown, Radio, Number, Text, MultiSelect, InlineActions, Color, Shortcut,
                            Table, List>;

  Data data;

  Control() = default;
  template <class T>
    requires std::is_constructible_v<Data, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, Control>)
  Control(T&& v) : data(std::forward<T>(v)) {}

  std::size_t index() const { return data.index(); }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data);
  }
  friend bool operator==(const Control&, const Control&) = default;
};

class Field {
 public:
  Field() = default;
  Field(std::string id, std::string label, FieldValue value, Control control)
      : id_(std::move(id)), label_(std::move(label)), control_(std::move(control)), value_(std::move(value)) {}

  // A free-text field holding `text`.
  static Field text(std::string id, std::string label, std::string text);
  // A dropdown over `options` with `chosen` selected.
  static Field dropdown(std::string id, std::string label, std::string chosen, std::vector<EnumOption> options);

  Field help(std::string text) && {
    help_ = std::move(text);
    return std::move(*this);
  }

  const std::string& id() const { return id_; }
  const std::string& label() const { return label_; }
  const std::string& help() const& { return help_; }
  const Control& control() const { return control_; }
  const FieldValue& value() const { return value_; }

  friend bool operator==(const Field&, const Field&) = default;

 private:
  std::string id_;
  std::string label_;
  std::string help_;
  Control control_;
  FieldValue value_;
};

class Section {
 public:
  Section() = default;
  Section(std::string id, std::string title) : id_(std::move(id)), title_(std::move(title)) {}

  Section help(std::string text) && {
    help_ = std::move(text);
    return std::move(*this);
  }
  Section icon(std::string text) && {
    icon_ = std::move(text);
    return std::move(*this);
  }
  Section field(Field f) && {
    fields_.push_back(std::move(f));
    return std::move(*this);
  }
  Section subsection(Section s) && {
    subsections_.push_back(std::move(s));
    return std::move(*this);
  }

  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  const std::string& icon() const& { return icon_; }
  const std::string& help() const& { return help_; }
  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<Section>& subsections() const { return subsections_; }

  friend bool operator==(const Section&, const Section&) = default;

 private:
  std::string id_;
  std::string title_;
  std::string icon_;
  std::string help_;
  std::vector<Field> fields_;
  std::vector<Section> subsections_;
};

// The segments of a dotted settings path.
struct FieldPath {
  std::vector<std::string> segments;

  FieldPath() = default;
  explicit FieldPath(std::vector<std::string> segs) : segments(std::move(segs)) {}
  // Split at every "."; empty segments are kept, so "" is one empty segment.
  static FieldPath from(std::string_view text);
  // The segments joined by "."; nothing for a path without segments.
  std::string display() const;

  friend bool operator==(const FieldPath&, const FieldPath&) = default;
};

struct SettingEntry {
  FieldPath path;
  std::string label;
  std::string help;
  std::vector<std::string> breadcrumb;  // titles of the enclosing sections, outermost first
  friend bool operator==(const SettingEntry&, const SettingEntry&) = default;
};

class Schema {
 public:
  Schema() = default;
  Schema section(Section s) && {
    sections_.push_back(std::move(s));
    return std::move(*this);
  }
  const std::vector<Section>& sections() const { return sections_; }

  // The field at a path of a top-level section id, subsection ids and a field id; only the
  // first section (and subsection) with a matching id is searched.
  const Field* find_field(const FieldPath& path) const;
  bool contains(const FieldPath& path) const { return find_field(path) != nullptr; }
  // Every field, depth first, a section's own fields before its subsections'.
  std::vector<SettingEntry> walk_settings() const;

  friend bool operator==(const Schema&, const Schema&) = default;

 private:
  std::vector<Section> sections_;
};

class FormikError {
 public:
  enum class Kind : std::uint8_t { UnknownPath, WrongType };

  static FormikError unknown_path(std::string path_or_field) {
    return FormikError(Kind::UnknownPath, std::move(path_or_field), {}, {});
  }
  static FormikError wrong_type(std::string_view expected, std::string_view received) {
    return FormikError(Kind::WrongType, {}, expected, received);
  }

  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  std::string_view expected() const { return expected_; }
  std::string_view received() const { return received_; }
  std::string display() const;

  friend bool operator==(const FormikError&, const FormikError&) = default;

 private:
  FormikError(Kind k, std::string path, std::string_view expected, std::string_view received)
      : kind_(k), path_(std::move(path)), expected_(expected), received_(received) {}
  Kind kind_;
  std::string path_;
  std::string_view expected_;  // static texts
  std::string_view received_;
};

// What a program implements to have its settings edited by a generic form.
class Configurable {
 public:
  virtual ~Configurable() = default;
  virtual Schema schema() const = 0;
  virtual std::expected<void, FormikError> apply(const FieldPath& path, FieldValue value) = 0;
};

}  // namespace formik
