/*
 * Tests the XML event reader and entity unescaping, the GPX and KML parsers that turn those events
 * into a MapData of points, lines, polygons, features and labels, and load_map, which picks a
 * parser from the file's content and enforces a size limit. The gpx and kml helpers flag a failed
 * parse but still return an empty map, so later expectations in a test still run. Positions are
 * stored longitude first, so a waypoint with lat -12.05 and lon -77.04 becomes {-77.04, -12.05}.
 */
#include <gtest/gtest.h>

#include "base_testing/temp_dir.hpp"
#include "fixtures.hpp"
#include "terrak_geo_core/parsers.hpp"
#include "terrak_geo_core/xml.hpp"

namespace tg = terrak_geo_core;
namespace ps = tg::parsers;
using tg::Position;

namespace {

tg::MapData gpx(std::string_view text) {
  auto r = ps::parse_gpx(text);
  EXPECT_TRUE(r.has_value());
  return r ? std::move(r->map) : tg::MapData{};
}

tg::MapData kml(std::string_view text) {
  auto r = ps::parse_kml(text);
  EXPECT_TRUE(r.has_value());
  return r ? std::move(r->map) : tg::MapData{};
}

}  // namespace

TEST(Xml, Events) {
  using K = tg::xml::EventKind;
  // The declaration, the DOCTYPE (with a '>' inside its entity), the comment and the CDATA section
  // yield no events. A quoted '>' does not end a tag, the "g:" prefix is dropped, and text is
  // trimmed but left escaped.
  tg::xml::Reader r(R"(<?xml version="1.0"?><!DOCTYPE g [<!ENTITY a "x>y">]><g:root a='1>2'>
      <!-- c --> hola &amp; <br/><![CDATA[skip]]></g:root>)");
  std::vector<std::pair<K, std::string>> got;
  while (auto e = r.next()) got.emplace_back(e->kind, std::string(e->kind == K::Text ? e->text : e->name));
  EXPECT_FALSE(r.failed());
  const std::vector<std::pair<K, std::string>> want = {
      {K::Start, "root"}, {K::Text, "hola &amp;"}, {K::Empty, "br"}, {K::End, "root"}};
  EXPECT_EQ(got, want);

  // Each input is malformed in a different way: a mismatched end tag, an extra end tag, an
  // unclosed tag, an unclosed comment, a '<' inside a tag and an empty name. Each one must leave
  // the reader in the failed state.
  for (const char* bad : {"<a></b>", "<a>x</a></a>", "<a", "<!-- x", "<a <b>", "<>"}) {
    tg::xml::Reader b(bad);
    while (b.next()) {
    }
    EXPECT_TRUE(b.failed()) << bad;
  }
}

TEST(Xml, AttributesAndEntities) {
  // "junk" has no value and "bad" is unquoted, so both are dropped; spaces around '=' are allowed
  // and the "x:" prefix is stripped.
  auto a = tg::xml::attributes(R"( lat="-12.05" junk x:lon = '-77.04' bad=noquote k="v")");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].name, "lon");
  EXPECT_EQ(a[1].raw_value, "-77.04");
  EXPECT_EQ(a[2].name, "k");

  struct Case {
    const char* raw;
    std::optional<std::string> want;
  };
  // The five named entities and decimal or hex references decode. An unknown name, NUL, a
  // surrogate, a code point above U+10FFFF or a bare '&' makes the whole value nullopt.
  const Case cases[] = {{"a &lt;&gt;&amp;&apos;&quot; b", "a <>&'\" b"},
                        {"&#241;&#xF1;", "ññ"},
                        {"&laugh;", std::nullopt},
                        {"&#0;", std::nullopt},
                        {"&#xD800;", std::nullopt},
                        {"&#x110000;", std::nullopt},
                        {"a & b", std::nullopt},
                        {"plain", "plain"}};
  for (const auto& c : cases) EXPECT_EQ(tg::xml::unescape(c.raw), c.want) << c.raw;
}

TEST(Gpx, Waypoints) {
  tg::MapData m = gpx(R"(<gpx><wpt lat="-12.05" lon="-77.04"><name>Lima</name></wpt></gpx>)");
  EXPECT_EQ(m.points, (std::vector<Position>{{-77.04, -12.05}}));
  ASSERT_EQ(m.labels.size(), 1u);
  EXPECT_EQ(m.labels[0].text, "Lima");
  EXPECT_EQ(m.features[0].name, "Lima");

  m = gpx(R"(<gpx><wpt lat="-12.05" lon="-77.04"/></gpx>)");
  EXPECT_EQ(m.points.size(), 1u);
  EXPECT_TRUE(m.labels.empty());
  EXPECT_FALSE(m.features[0].name.has_value());

  m = gpx(R"(<gpx><wpt lat="1" lon="2"><ele> 3400 </ele><name>Cima</name></wpt></gpx>)");
  // The trimmed ele text becomes the name, and the later name element does not replace it.
  EXPECT_EQ(m.features[0].name, "3400");

  // Bad or missing coordinates; a later attribute overrides an earlier one; entities in names.
  m = gpx(R"(<gpx><wpt lat="x" lon="1"><name>a</name></wpt><wpt lat="1" lat="5" lon="+2"><name>A &amp; B</name></wpt>
            <wpt lat="inf" lon="1"/><wpt lon="1"/></gpx>)");
  // Only the second waypoint survives: "x" and "inf" are rejected and a waypoint without lat is
  // dropped, while the later lat="5" overrides lat="1" and "+2" parses.
  EXPECT_EQ(m.points, (std::vector<Position>{{2, 5}}));
  EXPECT_EQ(m.labels.at(0).text, "A & B");
}

TEST(Gpx, TracksAndRoutes) {
  tg::MapData m = gpx(R"(<gpx><trk><name>Camino</name>
      <trkseg><trkpt lat="0" lon="0"/><trkpt lat="1" lon="1"></trkpt><trkpt lat="2" lon="2"/></trkseg>
      <trkseg><trkpt lat="5" lon="5"/><trkpt lat="6" lon="6"/></trkseg>
      <trkpt lat="9" lon="9"/><trkpt lat="9" lon="8"/></trk>
      <rte><name>Ruta</name><rtept lat="0" lon="0"/><rtept lat="0" lon="3"/></rte></gpx>)");
  // Two track segments and the route give three lines, while the trkpt elements outside any trkseg
  // form no line. Only the first segment carries the track name.
  ASSERT_EQ(m.lines.size(), 3u);
  EXPECT_EQ(m.features.size(), 3u);
  EXPECT_EQ(m.features[0].name, "Camino");
  EXPECT_FALSE(m.features[1].name.has_value());
  EXPECT_EQ(m.features[2].name, "Ruta");
  ASSERT_EQ(m.labels.size(), 2u);
  // Each label sits on the vertex at index size/2: index 1 of the three-point segment gives {1,1},
  // and index 1 of the two-point route gives {3,0}.
  EXPECT_EQ(m.labels[0], (tg::Label{"Camino", Position{1, 1}}));
  EXPECT_EQ(m.labels[1], (tg::Label{"Ruta", Position{3, 0}}));
}

TEST(Gpx, StopsAtTheFirstError) {
  auto r = ps::parse_gpx(R"(<gpx><wpt lat="1" lon="2"/><wpt lat="3" lon="4"></trk><wpt lat="5" lon="6"/></gpx>)");
  ASSERT_TRUE(r);
  // The stray end tag stops the parse, which keeps only what was finished before it, so only the
  // first waypoint is stored.
  EXPECT_EQ(r->map.points, (std::vector<Position>{{2, 1}}));
  EXPECT_EQ(ps::parse_gpx("<gpx><metadata/></gpx>").error(), tg::LoadError::empty());
  EXPECT_EQ(ps::parse_gpx("").error(), tg::LoadError::empty());
}

TEST(Gpx, EntityBombsStayUnexpanded) {
  std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\">";
  for (int i = 1; i < 10; ++i)
    doc += "<!ENTITY a" + std::to_string(i) + " \"" + std::string(10, '&') + "\">";  // never read
  doc +=
      "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
      "<gpx><wpt lat=\"1\" lon=\"2\"><name>&a9;</name><desc>&ext;</desc><cmt>ok</cmt></wpt></gpx>";
  // Entity definitions are never expanded, so the name and desc that hold references give no text,
  // and the name comes from the cmt element instead.
  tg::MapData m = gpx(doc);
  ASSERT_EQ(m.points.size(), 1u);
  EXPECT_EQ(m.features[0].name, "ok");
}

TEST(Kml, Coordinates) {
  // Tuples are split on whitespace and a third value is ignored.
  EXPECT_EQ(ps::kml_coords(" -77.04,-12.05,0\n\t-76.9,-12.1 "),
            (std::vector<Position>{{-77.04, -12.05}, {-76.9, -12.1}}));
  EXPECT_EQ(ps::kml_coords("1,2,3,4 5"), (std::vector<Position>{{1, 2}}));
  // A no-break space also separates tuples, while "1,x", "nan,1" and ",7" are dropped.
  EXPECT_EQ(ps::kml_coords("1,x 3,4\u00A05,6 nan,1 ,7"), (std::vector<Position>{{3, 4}, {5, 6}}));
}

TEST(Kml, Geometry) {
  tg::MapData m = kml(R"(<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Doc</name>
    <Placemark><name> Valle </name><Polygon>
      <outerBoundaryIs><LinearRing><coordinates>0,0 4,0 4,4 0,4 0,0</coordinates></LinearRing></outerBoundaryIs>
      <innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></innerBoundaryIs>
    </Polygon></Placemark>
    <Placemark><name>Río</name><LineString><coordinates>0,0 1,0 2,0</coordinates></LineString></Placemark>
    <Placemark><name>Cerro</name><Point><coordinates>7,8,100</coordinates></Point></Placemark>
    <Placemark><LinearRing><coordinates>0,0 1,0 1,1</coordinates></LinearRing></Placemark>
  </Document></kml>)");
  // The bare LinearRing placemark also becomes a polygon, even though its ring is not closed. The
  // first polygon holds its outer and inner rings.
  ASSERT_EQ(m.polygons.size(), 2u);
  EXPECT_EQ(m.polygons[0].size(), 2u);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.points, (std::vector<Position>{{7, 8}}));
  ASSERT_EQ(m.features.size(), 4u);
  EXPECT_EQ(m.features[0].name, "Valle");
  EXPECT_FALSE(m.features[3].name.has_value());
  ASSERT_EQ(m.labels.size(), 3u);
  // The name " Valle " is trimmed, and the unnamed fourth feature gets no label, which leaves
  // three labels.
  EXPECT_EQ(m.labels[0], (tg::Label{"Valle", Position{2, 2}}));
  EXPECT_EQ(m.labels[1], (tg::Label{"Río", Position{1, 0}}));
  EXPECT_EQ(m.labels[2], (tg::Label{"Cerro", Position{7, 8}}));

  // A document name names what follows until the first placemark.
  m = kml(
      R"(<kml><Document><name>Doc</name><LineString><coordinates>0,0 1,1</coordinates></LineString></Document></kml>)");
  EXPECT_EQ(m.features.at(0).name, "Doc");
  EXPECT_EQ(ps::parse_kml("<kml><Placemark><name>x</name></Placemark></kml>").error(), tg::LoadError::empty());
}

// The extension never decides the format: JSON, GPX after leading whitespace, KML and a tile
// archive are each recognized by their bytes. A byte order mark before GPX fails, and a 2100-byte
// comment before the KML root leaves the map empty.
TEST(LoadMap, SniffsTheContent) {
  base_testing::TempDir dir("terrak-load");
  const std::string geojson = R"({"type":"Point","coordinates":[1,2]})";
  const std::string gpx_doc = R"(<gpx><wpt lat="1" lon="2"/></gpx>)";
  const std::string kml_doc = R"(<kml><Placemark><Point><coordinates>5,6</coordinates></Point></Placemark></kml>)";
  fixtures::ArchiveHeader one_level;
  one_level.max_zoom = 0;
  auto pm = fixtures::archive_of(one_level, {{0, 0, 0, fixtures::square_tile()}});
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<Position> first_point;  // a point read, or
    bool polygon = false;                 // a polygon read (from the archive)
    std::optional<tg::LoadError> error;
  };
  const std::string padding(2100, ' ');
  const std::vector<Case> cases = {
      {"a.json", geojson, Position{1, 2}, false, std::nullopt},
      {"b.txt", " \n\t" + gpx_doc, Position{2, 1}, false, std::nullopt},
      {"c.kml", "  " + kml_doc, Position{5, 6}, false, std::nullopt},
      {"d.bin", std::string(pm.begin(), pm.end()), std::nullopt, true, std::nullopt},
      {"e.gpx", "\xEF\xBB\xBF" + gpx_doc, std::nullopt, false, tg::LoadError::failed("x")},
      {"f.kml", "<?xml version=\"1.0\"?><!--" + padding + "-->" + kml_doc, std::nullopt, false, tg::LoadError::empty()},
      {"g.dat", std::string("\xff\xfe\x00", 3), std::nullopt, false,
       tg::LoadError::failed("archivo binario no reconocido")},
      {"h.json", "{\"type\":\"Feature\"}", std::nullopt, false, tg::LoadError::empty()},
      {"i.json", "", std::nullopt, false, tg::LoadError::failed("x")},
  };
  for (const auto& c : cases) {
    // Every case runs with a 1 MiB size limit.
    auto r = ps::load_map(dir.write(c.name, c.bytes), 1 << 20);
    if (c.error) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().kind(), c.error->kind()) << c.name;
      // An expected message of "x" means that only the error kind is compared.
      if (c.error->message() != "x") {
        EXPECT_EQ(r.error().message(), c.error->message()) << c.name;
      }
      continue;
    }
    ASSERT_TRUE(r) << c.name;
    if (c.first_point) {
      EXPECT_EQ(r->map.points.at(0), *c.first_point) << c.name;
    }
    EXPECT_EQ(r->map.polygons.size(), c.polygon ? 1u : 0u) << c.name;
  }
}

TEST(LoadMap, SizeLimitAndMissingFiles) {
  base_testing::TempDir dir("terrak-load");
  const std::string geojson = R"({"type":"Point","coordinates":[1,2]})";
  auto path = dir.write("p.json", geojson);
  EXPECT_TRUE(ps::load_map(path, geojson.size()));
  // A limit equal to the file size passes; one byte less fails, and the error carries the actual
  // size.
  auto big = ps::load_map(path, geojson.size() - 1);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), tg::LoadError::too_large(geojson.size()));
  auto missing = ps::load_map(dir / "nope.json", 100);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), tg::LoadError::Kind::Failed);
  EXPECT_NE(missing.error().message().find("os error 2"), std::string::npos);
}
