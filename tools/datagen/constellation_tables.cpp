// Constellation stick figures for the celestial sphere and the sky views: vertices in right
// ascension (-180..180) and declination, grouped into polylines and figures in alphabetical order.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "datagen.hpp"

namespace datagen {
namespace {

// Holds the name a figure's rows must carry and how many polylines the figure must have. The loop
// compares the name, and close_figure compares the count.
struct Figure {
  std::string_view name;
  int polylines;
};

// Names in table order with the number of polylines of each figure.
constexpr std::array<Figure, 89> kFigures{{
    {"Andromeda", 5},
    {"Antlia", 1},
    {"Apus", 1},
    {"Aquarius", 5},
    {"Aquila", 1},
    {"Ara", 1},
    {"Aries", 1},
    {"Auriga", 1},
    {"Boötes", 2},
    {"Caelum", 1},
    {"Camelopardalis", 2},
    {"Cancer", 2},
    {"Canes Venatici", 1},
    {"Canis Major", 3},
    {"Canis Minor", 1},
    {"Capricornus", 1},
    {"Carina", 2},
    {"Cassiopeia", 1},
    {"Centaurus", 4},
    {"Cepheus", 2},
    {"Cetus", 1},
    {"Chamaeleon", 1},
    {"Circinus", 1},
    {"Columba", 2},
    {"Coma Berenices", 1},
    {"Corona Austrina", 1},
    {"Corona Borealis", 1},
    {"Corvus", 1},
    {"Crater", 2},
    {"Crux", 2},
    {"Cygnus", 2},
    {"Delphinus", 1},
    {"Dorado", 1},
    {"Draco", 3},
    {"Equuleus", 1},
    {"Eridanus", 1},
    {"Fornax", 1},
    {"Gemini", 2},
    {"Grus", 2},
    {"Hercules", 5},
    {"Horologium", 1},
    {"Hydra", 1},
    {"Hydrus", 1},
    {"Indus", 1},
    {"Lacerta", 2},
    {"Leo", 2},
    {"Leo Minor", 1},
    {"Lepus", 2},
    {"Libra", 2},
    {"Lupus", 2},
    {"Lynx", 1},
    {"Lyra", 1},
    {"Mensa", 1},
    {"Microscopium", 1},
    {"Monoceros", 2},
    {"Musca", 1},
    {"Norma", 1},
    {"Octans", 1},
    {"Ophiuchus", 3},
    {"Orion", 4},
    {"Pavo", 1},
    {"Pegasus", 2},
    {"Perseus", 3},
    {"Phoenix", 1},
    {"Pictor", 1},
    {"Pisces", 2},
    {"Piscis Austrinus", 1},
    {"Puppis", 2},
    {"Pyxis", 1},
    {"Reticulum", 1},
    {"Sagitta", 2},
    {"Sagittarius", 4},
    {"Scorpius", 2},
    {"Sculptor", 1},
    {"Scutum", 1},
    {"Serpens Caput", 1},
    {"Serpens Cauda", 1},
    {"Sextans", 1},
    {"Taurus", 3},
    {"Telescopium", 1},
    {"Triangulum", 1},
    {"Triangulum Australe", 1},
    {"Tucana", 1},
    {"Ursa Major", 7},
    {"Ursa Minor", 1},
    {"Vela", 1},
    {"Virgo", 3},
    {"Volans", 1},
    {"Vulpecula", 1},
}};

// The totals are checked once all rows are read and also size the generated arrays. They must
// agree with kFigures, because each figure's count is checked on its own and the polyline total is
// checked separately.
constexpr std::size_t kPolylines = 150;
constexpr std::size_t kVertices = 893;

// The line number comes from the row, so messages point into the input file even though read_tsv
// skips blank and '#' lines.
std::string at_line(const Row& r) { return "line " + std::to_string(r.line) + ": "; }

// Columns: figure, id, name, polyline, vertex, ra, dec.
std::string gen_constellations(const std::string& path) {
  // The vertex count is checked before any row is parsed, so a truncated or padded file fails at
  // once.
  const auto rows = read_tsv(path);
  expect_count(path, "constellation vertices", rows.size(), kVertices);

  // figure, polyline and vertex hold the last index seen, starting at -1, so the first row must be
  // figure 0, polyline 0, vertex 0. Each row adds exactly one vertex in file order, so a row index
  // is also that vertex's position in V.
  std::string vertices, polylines, figures;
  long figure = -1, polyline = -1, vertex = -1;
  std::size_t n_polylines = 0, line_start = 0, fig_line_start = 0;
  int fig_lines = 0;
  std::string fig_name;

  // Emits the span of V from line_start up to, but not including, end. For example, a polyline
  // whose first row is 10, closed at row 14, becomes {V + 10, 4}. It does nothing before the first
  // polyline is open.
  auto close_polyline = [&](std::size_t end) {
    if (polyline < 0) return;
    polylines += "    {V + " + std::to_string(line_start) + ", " + std::to_string(end - line_start) + "},\n";
    ++n_polylines;
  };
  // Checks the finished figure's polyline count against kFigures and emits its name with the span
  // of L it occupies.
  auto close_figure = [&]() {
    if (figure < 0) return;
    const Figure& want = kFigures[static_cast<std::size_t>(figure)];
    if (fig_lines != want.polylines)
      fail(path, std::string(want.name) + ": expected " + std::to_string(want.polylines) + " polylines, found " +
                     std::to_string(fig_lines));
    figures += "    {\"" + fig_name + "\", {L + " + std::to_string(fig_line_start) + ", " + std::to_string(fig_lines) +
               "}},\n";
  };

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (r.cells.size() != 7) fail(path, at_line(r) + "expected 7 columns");
    const long f = integer(path, r, 0), p = integer(path, r, 3), v = integer(path, r, 4);
    const std::string& name = r.cells[2];
    if (f != figure) {
      // Figures must appear as 0, 1, 2 and so on with no gaps, and never beyond the table.
      if (f != figure + 1 || f >= static_cast<long>(kFigures.size()))
        fail(path, at_line(r) + "figure " + std::to_string(f) + " out of order");
      // The open polyline is closed before fig_line_start is read, so n_polylines already counts
      // it and the new figure's first polyline gets the right index in L.
      close_polyline(i);
      close_figure();
      if (name != kFigures[static_cast<std::size_t>(f)].name)
        fail(path, at_line(r) + "figure " + std::to_string(f) + " is '" + name + "', expected '" +
                       std::string(kFigures[static_cast<std::size_t>(f)].name) + "'");
      // The name is pasted unescaped into a C++ string literal in the output, so a quote or
      // backslash is refused.
      if (name.find_first_of("\"\\") != std::string::npos) fail(path, at_line(r) + "unusable name");
      figure = f;
      fig_name = name;
      fig_lines = 0;
      fig_line_start = n_polylines;
      // Resetting to -1 makes polyline numbering restart at 0 in every figure.
      polyline = -1;
    } else if (name != fig_name) {
      fail(path, at_line(r) + "name changes inside figure " + std::to_string(f));
    }
    if (p != polyline) {
      // A polyline number may only step up by one. A repeat of an earlier number is caught here as
      // well.
      if (p != polyline + 1) fail(path, at_line(r) + "polyline " + std::to_string(p) + " out of order");
      close_polyline(i);
      polyline = p;
      line_start = i;
      vertex = -1;
      ++fig_lines;
    }
    // Vertices are numbered 0, 1, 2 and so on within each polyline.
    if (v != vertex + 1) fail(path, at_line(r) + "vertex " + std::to_string(v) + " out of order");
    vertex = v;
    // real returns the text exactly as written, and that text goes into the output with an f
    // suffix. stod is used only for the range checks, whose negated form also rejects NaN.
    const std::string& ra = real(path, r, 5);
    const std::string& dec = real(path, r, 6);
    const double a = std::stod(ra), d = std::stod(dec);
    if (!(a >= -180.0 && a <= 180.0)) fail(path, at_line(r) + "right ascension outside -180..180");
    if (!(d >= -90.0 && d <= 90.0)) fail(path, at_line(r) + "declination outside -90..90");
    vertices += "    {" + ra + "f, " + dec + "f},\n";
  }
  // The last polyline and figure have no following row to close them.
  close_polyline(rows.size());
  close_figure();
  // figure + 1 is the number of figures seen, since they are numbered from 0 without gaps.
  expect_count(path, "constellation figures", static_cast<std::size_t>(figure + 1), kFigures.size());
  expect_count(path, "constellation polylines", n_polylines, kPolylines);

  // V holds the vertices, L holds spans into V, and F holds spans into L. Only F is reachable from
  // outside, through constellations().
  return header(path) +
         "#include \"quorin_render/sphere_sky_data.hpp\"\n\n"
         "namespace quorin_render::sky_data {\n\n"
         "namespace {\n\n"
         "constexpr SkyVertex V[" +
         std::to_string(kVertices) + "] = {\n" + vertices +
         "};\n\n"
         "constexpr std::span<const SkyVertex> L[" +
         std::to_string(kPolylines) + "] = {\n" + polylines +
         "};\n\n"
         "constexpr ConstellationFigure F[" +
         std::to_string(kFigures.size()) + "] = {\n" + figures +
         "};\n\n"
         "}  // namespace\n\n"
         "std::span<const ConstellationFigure> constellations() { return F; }\n\n"
         "}  // namespace quorin_render::sky_data\n";
}

const Register constellations("constellations", gen_constellations);

}  // namespace
}  // namespace datagen
