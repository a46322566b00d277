// SVG path data into a BezPath: the full grammar of commands M L H V C S Q T A Z in both cases,
// implicit repetition (extra pairs after M are line-tos), numbers like "-.5e-3" and "1.5.5", and
// arc flags written without separators ("a1 1 0 01 10 10"). Data that leaves the grammar is an
// error naming the byte offset; nothing partial is returned.
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "scene2d/geometry.hpp"

namespace scene2d {

// The offset is the parser's byte index where the failure was detected, counted from the start of
// the data.
std::string PathError::display() const { return fmt::format("invalid path data at byte {}: {}", offset, message); }

namespace {

// A single-use parser. run walks the command letters, and command repeats one argument group while
// numbers follow. The members track the current point, the subpath start, the last control point
// and the last command letter, which the relative, close and smooth forms need.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Empty or whitespace-only data succeeds with an empty path. The leading M or m is checked
  // before it is consumed, so the error offset points at the offending byte.
  std::expected<BezPath, PathError> run() {
    skip_wsp();
    if (at_end()) return std::move(path_);  // empty data is an empty path
    if (s_[i_] != 'M' && s_[i_] != 'm') return fail("path data must begin with a move-to");
    while (true) {
      skip_wsp();
      if (at_end()) break;
      const char c = s_[i_];
      // Numbers standing where a command letter is expected, such as right after Z, are reported
      // here.
      if (!is_command(c)) return fail(fmt::format("unexpected character '{}'", printable(c)));
      ++i_;
      if (auto r = command(c); !r) return std::unexpected(r.error());
    }
    return std::move(path_);
  }

 private:
  static bool is_command(char c) {
    // Setting bit 0x20 folds ASCII upper case to lower case, so 'M' and 'm' both match 'm'.
    switch (c | 0x20) {
      case 'm':
      case 'l':
      case 'h':
      case 'v':
      case 'c':
      case 's':
      case 'q':
      case 't':
      case 'a':
      case 'z': return true;
      default: return false;
    }
  }
  static std::string printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F ? std::string(1, c) : fmt::format("\\x{:02x}", u);
  }
  bool at_end() const { return i_ >= s_.size(); }
  static bool is_wsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
  void skip_wsp() {
    while (!at_end() && is_wsp(s_[i_])) ++i_;
  }
  // Allows at most one comma between arguments, with whitespace on either side. Two commas in a
  // row fail at the next number.
  void skip_comma_wsp() {
    skip_wsp();
    if (!at_end() && s_[i_] == ',') {
      ++i_;
      skip_wsp();
    }
  }
  std::unexpected<PathError> fail(std::string msg) const { return std::unexpected(PathError{i_, std::move(msg)}); }

  // Whether another argument group follows (a number starts here, after separators).
  bool number_follows() {
    // This is pure lookahead: the position is restored, and number() later consumes the separators
    // itself. Example: in "L1 2 3 4" it is true after the first pair, which yields a second
    // line-to.
    const std::size_t save = i_;
    skip_comma_wsp();
    const bool yes = !at_end() && (s_[i_] == '+' || s_[i_] == '-' || s_[i_] == '.' || (s_[i_] >= '0' && s_[i_] <= '9'));
    i_ = save;
    return yes;
  }

  std::expected<double, PathError> number() {
    skip_comma_wsp();
    const std::size_t start = i_;
    std::size_t j = i_;
    // The scan accepts an optional sign, digits, an optional point and more digits. A second point
    // ends the number and begins the next, so "0.5.25" reads as 0.5 then 0.25.
    if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
    const std::size_t digits_start = j;
    std::size_t mant_digits = 0;
    while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j, ++mant_digits;
    if (j < s_.size() && s_[j] == '.') {
      ++j;
      while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j, ++mant_digits;
    }
    // A lone sign or point with no digit, such as "-" or ".", is rejected here.
    if (mant_digits == 0) return fail("expected a number");
    bool negative_exponent = false;
    if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
      std::size_t k = j + 1;
      // An exponent mark needs digits after its optional sign. Otherwise the whole number fails,
      // with the offset just past the sign.
      if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) negative_exponent = s_[k++] == '-';
      if (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') {
        while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
        j = k;
      } else {
        i_ = k;
        return fail("exponent without digits");
      }
    }
    double v = 0;
    // Parsing starts after the sign because from_chars rejects a leading '+'. The sign is
    // reapplied on return by looking at the byte at start.
    const char* first = s_.data() + digits_start;
    const auto [ptr, ec] = std::from_chars(first, s_.data() + j, v);
    // An out-of-range result with a negative exponent is taken as underflow and becomes 0. Any
    // other out-of-range result is reported as an error.
    if (ec == std::errc::result_out_of_range) {
      if (!negative_exponent) {
        i_ = start;
        return fail("number out of range");
      }
      v = 0;  // too small to represent: zero, like any float reader
    } else if (ec != std::errc() || ptr != s_.data() + j) {
      i_ = start;
      return fail("expected a number");
    }
    i_ = j;
    return s_[start] == '-' ? -v : v;
  }

  // Reads exactly one character per flag, with no separator required after it.
  std::expected<bool, PathError> flag() {
    skip_comma_wsp();
    if (at_end() || (s_[i_] != '0' && s_[i_] != '1')) return fail("expected an arc flag (0 or 1)");
    return s_[i_++] == '1';
  }

  std::expected<Point, PathError> point(bool rel) {
    auto x = number();
    if (!x) return std::unexpected(x.error());
    auto y = number();
    if (!y) return std::unexpected(y.error());
    // Relative points are added to cur_. one() updates cur_ only after all points of a segment are
    // read, so every point of a relative segment is measured from the segment's start.
    return rel ? Point{cur_.x + *x, cur_.y + *y} : Point{*x, *y};
  }

  std::expected<void, PathError> command(char c) {
    // Lower-case letters are relative. Clearing bit 0x20 gives the upper-case letter the switch
    // uses.
    const bool rel = c >= 'a';
    const char up = static_cast<char>(c & ~0x20);
    // Z takes no arguments and returns before the repeat loop, so numbers after it are not an
    // implicit repetition.
    if (up == 'Z') {
      path_.close_path();
      // Closing moves the current point back to the subpath start, and the next relative command
      // measures from there.
      cur_ = start_;
      last_ctrl_ = cur_;
      last_ = 'Z';
      return {};
    }
    bool first = true;
    // At least one argument group is read. first marks the group that belongs to the letter
    // itself, which only M treats differently.
    do {
      if (auto r = one(up, rel, first); !r) return r;
      first = false;
    } while (number_follows());
    return {};
  }

// Reads a point into a const local of the given name. On failure it returns from one() with that
// point's error.
#define SCENE2D_TRY_PT(name, rel)                          \
  auto name##_r = point(rel);                              \
  if (!name##_r) return std::unexpected(name##_r.error()); \
  const Point name = *name##_r

  std::expected<void, PathError> one(char up, bool rel, bool first) {
    switch (up) {
      case 'M': {
        SCENE2D_TRY_PT(p, rel);
        if (first) {
          path_.move_to(p);
          start_ = p;
        } else {
          path_.line_to(p);  // pairs after the first are implicit line-tos
        }
        // Line-like segments set last_ctrl_ to their end point. S and T ignore last_ctrl_ unless
        // the previous segment was a curve of their own kind.
        cur_ = last_ctrl_ = p;
        last_ = first ? 'M' : 'L';
        return {};
      }
      case 'L': {
        SCENE2D_TRY_PT(p, rel);
        path_.line_to(p);
        cur_ = last_ctrl_ = p;
        last_ = 'L';
        return {};
      }
      case 'H':
      case 'V': {
        auto v = number();
        if (!v) return std::unexpected(v.error());
        // H and V keep the other coordinate of the current point.
        Point p = cur_;
        if (up == 'H')
          p.x = rel ? cur_.x + *v : *v;
        else
          p.y = rel ? cur_.y + *v : *v;
        path_.line_to(p);
        cur_ = last_ctrl_ = p;
        last_ = up;
        return {};
      }
      case 'C': {
        SCENE2D_TRY_PT(c1, rel);
        SCENE2D_TRY_PT(c2, rel);
        SCENE2D_TRY_PT(p, rel);
        path_.curve_to(c1, c2, p);
        last_ctrl_ = c2;
        cur_ = p;
        last_ = 'C';
        return {};
      }
      case 'S': {
        // The first control reflects the previous second control about the current point, but only
        // after C or S. Example: cur_ (10,10) and last control (8,6) give (12,14). After any other
        // command it is the current point.
        const Point c1 = (last_ == 'C' || last_ == 'S') ? cur_ + (cur_ - last_ctrl_) : cur_;
        SCENE2D_TRY_PT(c2, rel);
        SCENE2D_TRY_PT(p, rel);
        path_.curve_to(c1, c2, p);
        last_ctrl_ = c2;
        cur_ = p;
        last_ = 'S';
        return {};
      }
      case 'Q': {
        SCENE2D_TRY_PT(c, rel);
        SCENE2D_TRY_PT(p, rel);
        path_.quad_to(c, p);
        last_ctrl_ = c;
        cur_ = p;
        last_ = 'Q';
        return {};
      }
      case 'T': {
        // Uses the same reflection for quadratics after Q or T. The reflected point is stored as
        // last_ctrl_, so a chain of T segments keeps reflecting.
        const Point c = (last_ == 'Q' || last_ == 'T') ? cur_ + (cur_ - last_ctrl_) : cur_;
        SCENE2D_TRY_PT(p, rel);
        path_.quad_to(c, p);
        last_ctrl_ = c;
        cur_ = p;
        last_ = 'T';
        return {};
      }
      case 'A': {
        // Arguments come in order: the two radii, the x-axis rotation in degrees, the large-arc
        // flag, the sweep flag, then the end point. arc_to takes the radii's magnitudes, so their
        // signs do not matter.
        auto rx = number();
        if (!rx) return std::unexpected(rx.error());
        auto ry = number();
        if (!ry) return std::unexpected(ry.error());
        auto rot = number();
        if (!rot) return std::unexpected(rot.error());
        auto large = flag();
        if (!large) return std::unexpected(large.error());
        auto sweep = flag();
        if (!sweep) return std::unexpected(sweep.error());
        SCENE2D_TRY_PT(p, rel);
        path_.arc_to(cur_, {*rx, *ry}, *rot, *large, *sweep, p);
        cur_ = last_ctrl_ = p;
        last_ = 'A';
        return {};
      }
      default: return fail("unknown command");
    }
  }
#undef SCENE2D_TRY_PT

  // A view of the caller's text, which must outlive the parser. from_svg uses a temporary parser,
  // so this holds there.
  std::string_view s_;
  std::size_t i_ = 0;
  BezPath path_;
  Point cur_, start_, last_ctrl_;
  // Upper-case letter of the last segment, with implicit pairs after M recorded as L. It is 0
  // before any segment.
  char last_ = 0;
};

}  // namespace

std::expected<BezPath, PathError> BezPath::from_svg(std::string_view data) { return Parser(data).run(); }

}  // namespace scene2d
