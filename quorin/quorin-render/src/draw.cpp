/*
 * Turns a list of drawing commands into one SVG document string. SvgWriter appends element
 * openings and attributes to an output string it shares with SvgPainter, which handles each
 * command variant and writes one element for it, or a defs block plus a circle for a radial
 * gradient. draw_commands_to_svg writes the root element sized from the canvas side, runs the
 * painter over the commands in order and closes the root. Positions and sizes use two decimals;
 * stroke widths, dashes and alpha use the shortest float form. Gradient ids come from a counter in
 * the painter, so they are unique within one document.
 */
#include "quorin_render/draw.hpp"

#include <cmath>

#include "base/numeric.hpp"
#include "float_forms.hpp"

namespace quorin_render::draw {

namespace {

using detail::append_f2;
using detail::append_short_f32;

// Scales a 0..1 channel to 0..255 and clamps it; 0.5 gives round(127.5) = 128, and 1.2 gives 306,
// which becomes 255.
int channel_255(float c) {
  float v = std::round(c * 255.0f);
  if (v < 0.0f) v = 0.0f;
  if (v > 255.0f) v = 255.0f;
  return base::saturating_cast<int>(v);  // NaN gives 0
}

// Replaces the characters that would end an attribute value or start markup. Text content also
// gets ">" replaced, as it always has.
void append_escaped(std::string& out, std::string_view s, bool escape_gt) {
  // Each input character is looked at once, so an "&" written by an earlier replacement is never
  // escaped again. Attribute values are always in double quotes, so "'" can stay as it is.
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      case '>':
        if (escape_gt) {
          out += "&gt;";
          break;
        }
        // When escape_gt is false, '>' is copied unchanged by the default case.
        [[fallthrough]];
      default: out += c;
    }
  }
}

// Calls must follow this order: open, then any attributes, then close_empty or close_start. The
// writer never closes an element by itself.
class SvgWriter {
 public:
  explicit SvgWriter(std::string& out) : out_(out) {}

  void open(std::string_view name) {
    out_ += '<';
    out_ += name;
  }
  void attr_text(std::string_view name, std::string_view value) {
    begin_attr(name);
    append_escaped(out_, value, false);
    out_ += '"';
  }
  void attr_f2(std::string_view name, float v) {
    begin_attr(name);
    append_f2(out_, v);
    out_ += '"';
  }
  void attr_short(std::string_view name, float v) {
    begin_attr(name);
    append_short_f32(out_, v);
    out_ += '"';
  }
  void attr_css(std::string_view name, const Rgba& c) { attr_text(name, c.to_css()); }
  // With no stroke colour, neither attribute is written and the width is ignored.
  void stroke(const std::optional<Rgba>& stroke, float width) {
    if (!stroke) return;
    attr_css("stroke", *stroke);
    attr_short("stroke-width", width);
  }
  // A missing fill is written as fill="none", because SVG fills shapes black when no fill is
  // given.
  void fill(const std::optional<Rgba>& fill) {
    if (fill)
      attr_css("fill", *fill);
    else
      attr_text("fill", "none");
  }
  void close_empty() { out_ += "/>"; }
  void close_start() { out_ += '>'; }

 private:
  void begin_attr(std::string_view name) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
  }
  std::string& out_;
};

// Writes each command as its SVG element, in order; the overload set is the visitor over the
// command variant.
class SvgPainter {
 public:
  // The painter and its writer append to the same string, so raw text and attributes interleave in
  // the order they are called.
  explicit SvgPainter(std::string& out) : out_(out), w_(out) {}

  void operator()(const DrawCommand::Circle& c) {
    w_.open("circle");
    w_.attr_f2("cx", c.cx);
    w_.attr_f2("cy", c.cy);
    w_.attr_f2("r", c.r);
    w_.stroke(c.stroke, c.stroke_width);
    w_.fill(c.fill);
    w_.close_empty();
  }

  void operator()(const DrawCommand::Line& c) {
    w_.open("line");
    w_.attr_f2("x1", c.x1);
    w_.attr_f2("y1", c.y1);
    w_.attr_f2("x2", c.x2);
    w_.attr_f2("y2", c.y2);
    w_.attr_css("stroke", c.color);
    w_.attr_short("stroke-width", c.width);
    // The dash pair is written as "on,off" in the shortest form; (4, 2.5) gives "4,2.5".
    if (c.dash) {
      std::string dash;
      append_short_f32(dash, c.dash->first);
      dash += ',';
      append_short_f32(dash, c.dash->second);
      w_.attr_text("stroke-dasharray", dash);
    }
    w_.close_empty();
  }

  void operator()(const DrawCommand::Text& c) {
    w_.open("text");
    w_.attr_f2("x", c.x);
    w_.attr_f2("y", c.y);
    w_.attr_f2("font-size", c.size);
    w_.attr_css("fill", c.color);
    w_.attr_text("text-anchor", svg_word(c.anchor));
    // A central baseline centres the text vertically on y. The content escapes '>' as well.
    w_.attr_text("dominant-baseline", "central");
    w_.close_start();
    append_escaped(out_, c.text, true);
    out_ += "</text>";
  }

  void operator()(const DrawCommand::Polygon& c) {
    std::string points;
    // Builds "x,y x,y …" and then drops the trailing blank. An empty point list gives points="".
    for (const auto& [x, y] : c.points) {
      append_f2(points, x);
      points += ',';
      append_f2(points, y);
      points += ' ';
    }
    if (!points.empty()) points.pop_back();
    w_.open("polygon");
    w_.attr_text("points", points);
    w_.fill(c.fill);
    w_.stroke(c.stroke, c.stroke_width);
    w_.close_empty();
  }

  void operator()(const DrawCommand::Path& c) {
    w_.open("path");
    w_.attr_text("d", c.d);
    w_.stroke(c.stroke, c.stroke_width);
    w_.fill(c.fill);
    w_.attr_text("stroke-linecap", "round");
    w_.attr_text("stroke-linejoin", "round");
    w_.close_empty();
  }

  // Ids run rg0, rg1, … in visit order. userSpaceOnUse makes cx, cy and r canvas coordinates. The
  // circle that follows is filled with the gradient it references.
  void operator()(const DrawCommand::RadialGradient& c) {
    const std::string id = "rg" + std::to_string(gradient_id_++);
    out_ += "<defs>";
    w_.open("radialGradient");
    w_.attr_text("id", id);
    w_.attr_f2("cx", c.cx);
    w_.attr_f2("cy", c.cy);
    w_.attr_f2("r", c.r);
    w_.attr_text("gradientUnits", "userSpaceOnUse");
    w_.close_start();
    w_.open("stop");
    w_.attr_text("offset", "0%");
    w_.attr_css("stop-color", c.inner);
    w_.close_empty();
    w_.open("stop");
    w_.attr_text("offset", "100%");
    w_.attr_css("stop-color", c.outer);
    w_.close_empty();
    out_ += "</radialGradient></defs>";
    w_.open("circle");
    w_.attr_f2("cx", c.cx);
    w_.attr_f2("cy", c.cy);
    w_.attr_f2("r", c.r);
    w_.attr_text("fill", "url(#" + id + ")");
    w_.close_empty();
  }

 private:
  std::string& out_;
  SvgWriter w_;
  unsigned gradient_id_ = 0;
};

}  // namespace

// r = 1, g = 0.5, b = 0, a = 0.35 gives "rgba(255,128,0,0.35)".
std::string Rgba::to_css() const {
  std::string s = "rgba(";
  s += std::to_string(channel_255(r));
  s += ',';
  s += std::to_string(channel_255(g));
  s += ',';
  s += std::to_string(channel_255(b));
  s += ',';
  append_short_f32(s, a);
  s += ')';
  return s;
}

std::string_view svg_word(TextAnchor a) {
  switch (a) {
    case TextAnchor::Start: return "start";
    case TextAnchor::Middle: return "middle";
    case TextAnchor::End: return "end";
  }
  // Reached only for a value outside the three enumerators.
  return "start";
}

// The viewBox matches width and height, so one unit is one pixel; size 600 gives width="600"
// height="600" viewBox="0 0 600 600".
std::string draw_commands_to_svg(const std::vector<DrawCommand>& commands, float size) {
  std::string out;
  out.reserve(8192);
  SvgWriter w(out);
  const std::string n = std::to_string(base::saturating_cast<std::int32_t>(size));

  w.open("svg");
  w.attr_text("xmlns", "http://www.w3.org/2000/svg");
  w.attr_text("width", n);
  w.attr_text("height", n);
  w.attr_text("viewBox", "0 0 " + n + " " + n);
  w.close_start();

  SvgPainter painter(out);
  // std::visit takes the painter by reference, so its gradient counter carries over from command
  // to command.
  for (const DrawCommand& cmd : commands) std::visit(painter, cmd.value);
  out += "</svg>";
  return out;
}

}  // namespace quorin_render::draw
