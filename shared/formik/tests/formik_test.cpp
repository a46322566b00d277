/*
 * Exercises formik's core types with GoogleTest: text paths, schema lookup and walking, edits to
 * list and table values, and error texts. FieldPath::from splits on '.', and display joins the
 * segments again. nested_schema builds one schema that both the lookup test and the walk test use.
 * The value-edit test checks that out-of-range or mismatched edits return the value unchanged, as
 * well as checking the real edits.
 */
#include <gtest/gtest.h>

#include "formik/formik.hpp"

namespace formik {
namespace {

using Segs = std::vector<std::string>;

// Empty segments survive the split: "a..b" gives three segments, "" gives one and "." gives two.
// Joining them with '.' therefore gives back each input text exactly.
TEST(FieldPath, SplitsAtEveryPointKeepingEmptySegments) {
  struct Case {
    std::string_view text;
    Segs segments;
  };
  const Case cases[] = {
      {"general.gap", {"general", "gap"}}, {"a..b", {"a", "", "b"}}, {"a.", {"a", ""}}, {"", {""}}, {".", {"", ""}},
  };
  for (const Case& c : cases) {
    FieldPath p = FieldPath::from(c.text);
    EXPECT_EQ(p.segments, c.segments) << c.text;
    EXPECT_EQ(p.display(), c.text);  // splitting and joining give the text back
  }
  // A default-constructed path also displays as the empty text.
  EXPECT_EQ(FieldPath().display(), "");
}

// Two top-level sections share the id "a" on purpose, and the first one nests subsection "b" with
// its own field "x". This lets the tests check both depth and duplicate ids.
Schema nested_schema() {
  return Schema()
      .section(Section("a", "A")
                   .field(Field::text("x", "X", "ax"))
                   .subsection(Section("b", "B").field(Field::text("x", "BX", "abx").help("deep"))))
      .section(Section("a", "Second A").field(Field::text("y", "Y", "second")))
      .section(Section("c", "C").field(Field("t", "T", FieldValue::Bool{true}, Control::Toggle{})));
}

TEST(Schema, FindFieldSearchesTheFirstSectionOfAnIdOnly) {
  Schema s = nested_schema();
  ASSERT_NE(s.find_field(FieldPath::from("a.x")), nullptr);
  EXPECT_EQ(s.find_field(FieldPath::from("a.x"))->value(), FieldValue(FieldValue::Text{"ax"}));
  // "a.b.x" descends through subsection "b" before it matches the field, so the field found is
  // "BX" and not the outer "x".
  const Field* deep = s.find_field(FieldPath::from("a.b.x"));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->label(), "BX");
  // "y" lives in the second section called "a", which is never reached.
  EXPECT_FALSE(s.contains(FieldPath::from("a.y")));
  EXPECT_TRUE(s.contains(FieldPath::from("c.t")));
  // The misses are a bare section, an empty path, a subsection with no field named, an unknown
  // field, an unknown subsection, an unknown section, and a path that runs past a field.
  for (std::string_view miss : {"a", "", "a.b", "a.b.y", "a.z.x", "zz.x", "a.x.extra"})
    EXPECT_FALSE(s.contains(FieldPath::from(miss))) << miss;
  EXPECT_FALSE(s.contains(FieldPath()));
  EXPECT_FALSE(Schema().contains(FieldPath::from("a.x")));
}

TEST(Schema, WalkSettingsIsDepthFirstWithBreadcrumbs) {
  auto entries = nested_schema().walk_settings();
  // Four entries, one per field. A section's own fields come before its subsection's fields, and
  // the second "a" section is still walked even though lookup cannot reach it.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].path.display(), "a.x");
  EXPECT_EQ(entries[0].breadcrumb, Segs{"A"});
  EXPECT_EQ(entries[1].path.segments, (Segs{"a", "b", "x"}));
  EXPECT_EQ(entries[1].breadcrumb, (Segs{"A", "B"}));
  EXPECT_EQ(entries[1].label, "BX");
  EXPECT_EQ(entries[1].help, "deep");
  EXPECT_EQ(entries[2].path.display(), "a.y");
  // Breadcrumbs are built from section titles, so the duplicate id still shows as "Second A".
  EXPECT_EQ(entries[2].breadcrumb, Segs{"Second A"});
  EXPECT_EQ(entries[3].path.display(), "c.t");
}

TEST(FieldValueEdits, ListsAndTables) {
  FieldValue list = FieldValue::List{{"a", "b", "c"}};
  // Removing index 5 from a three-item list is out of range and leaves the list unchanged.
  EXPECT_EQ(list.with_row_removed(5), list);
  EXPECT_EQ(list.with_row_removed(1), FieldValue(FieldValue::List{{"a", "c"}}));
  EXPECT_EQ(list.with_row_pushed(3), FieldValue(FieldValue::List{{"a", "b", "c", ""}}));
  // For a list, only column 0 addresses an item. Column 1, or row 3 of a three-item list, changes
  // nothing.
  EXPECT_EQ(FieldValue(list).with_cell(0, 1, "z"), list);
  EXPECT_EQ(FieldValue(list).with_cell(3, 0, "z"), list);
  EXPECT_EQ(FieldValue(list).with_cell(2, 0, "z"), FieldValue(FieldValue::List{{"a", "b", "z"}}));

  FieldValue table = FieldValue::Table{{{"r0c0", "r0c1"}, {"r1c0"}}};
  EXPECT_EQ(FieldValue(table).with_cell(0, 1, "x"), FieldValue(FieldValue::Table{{{"r0c0", "x"}, {"r1c0"}}}));
  EXPECT_EQ(FieldValue(table).with_cell(1, 1, "x"), table);  // row 1 has one cell only
  // The pushed row gets as many empty cells as the argument says (here 3), whatever the widths of
  // the existing rows.
  EXPECT_EQ(table.with_row_pushed(3), FieldValue(FieldValue::Table{{{"r0c0", "r0c1"}, {"r1c0"}, {"", "", ""}}}));
  EXPECT_EQ(table.with_row_removed(0), FieldValue(FieldValue::Table{{{"r1c0"}}}));
  EXPECT_EQ(table.with_row_removed(2), table);

  // A text value ignores every row and cell edit.
  FieldValue text = FieldValue::Text{"t"};
  EXPECT_EQ(text.with_row_pushed(3), text);
  EXPECT_EQ(text.with_row_removed(0), text);
  EXPECT_EQ(FieldValue(text).with_cell(0, 0, "x"), text);
}

TEST(FormikError, Texts) {
  EXPECT_EQ(FormikError::unknown_path("surface.gap").display(), "ruta de config desconocida: surface.gap");
  EXPECT_EQ(FormikError::wrong_type("Bool", "Text").display(),
            "tipo de valor incorrecto: se esperaba Bool, llegó Text");
}

}  // namespace
}  // namespace formik
