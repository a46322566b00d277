/*
 * Checks the View builders and MsgBox directly, with no layout or painting. It covers how the
 * text, ellipsis, blur, semantics and handler setters fill or leave out a node's text spec, rare
 * record and semantics. It also covers how a MsgBox shares, moves and type-checks the message it
 * holds; one death test expects reading a box as the wrong type to stop the process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "support.hpp"

namespace {

using namespace compositor_test;

TEST(ViewBuilders, EllipsisNeedsATextLeafAndAtLeastOneLine) {
  // ellipsis(0) on a text leaf is raised to a limit of one line.
  V t = V{}.text("hola", 12, kRed).ellipsis(0);
  ASSERT_NE(t.text_spec(), nullptr);
  EXPECT_EQ(t.text_spec()->max_lines, 1u);
  EXPECT_TRUE(t.text_spec()->ellipsis);

  // On a view without text, ellipsis creates neither a text spec nor a rare record.
  V bare = V{}.ellipsis(3);
  EXPECT_EQ(bare.text_spec(), nullptr);
  EXPECT_EQ(bare.node().rare, nullptr);
}

TEST(ViewBuilders, TextReplacesTheWholeLeaf) {
  // text() after text_aligned and ellipsis starts a fresh spec: align goes back to 1, with no line
  // limit, no ellipsis, weight 400 and line height 1.2. Only text_aligned keeps an explicit align
  // such as 3.
  V v = V{}.text_aligned("a", 10, kRed, 2).ellipsis(2).text("b", 11, kBlue);
  const TextSpec& t = *v.text_spec();
  EXPECT_EQ(t.text, "b");
  EXPECT_EQ(t.align, 1);
  EXPECT_FALSE(t.max_lines);
  EXPECT_FALSE(t.ellipsis);
  EXPECT_EQ(t.weight, 400);
  EXPECT_FLOAT_EQ(t.line_height, 1.2f);
  EXPECT_EQ(V{}.text_aligned("c", 10, kRed, 3).text_spec()->align, 3);
}

TEST(ViewBuilders, BackdropBlurStoresZeroForNonPositiveAndNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Negative and NaN inputs are stored as 0, and positive values as given.
  for (auto [in, want] : {std::pair{-3.0f, 0.0f}, {nan, 0.0f}, {0.0f, 0.0f}, {4.5f, 4.5f}}) {
    V v = V{}.backdrop_blur(in);
    EXPECT_EQ(v.node().rare->backdrop_blur, want) << in;
  }
}

TEST(ViewBuilders, SemanticsAreCreatedAsGenericContainerAndKeptByRole) {
  V v = V{}.aria_checked(false);
  const auto& s = *v.node().semantics;
  EXPECT_EQ(s.role, semantics::Role::GenericContainer);
  EXPECT_EQ(s.checked, false);
  EXPECT_FALSE(s.label || s.value || s.pressed || s.expanded || s.disabled);
  // Setting checked first created semantics with the generic role; role() then changes only the
  // role and keeps checked.
  v = std::move(v).role(semantics::Role::Button);
  EXPECT_EQ(v.node().semantics->role, semantics::Role::Button);
  EXPECT_EQ(v.node().semantics->checked, false);
  EXPECT_EQ(static_cast<int>(semantics::Role::GenericContainer), 32);
}

TEST(ViewBuilders, ASecondCallableOrMessageReleasesTheFirst) {
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> watch = token;
  // The lambda holds the only other reference to token, so replacing the painter must free it,
  // which the weak_ptr shows by expiring.
  V v = V{}.paint_with([t = std::move(token)](scene2d::Scene&, glimra_text::Typesetter&, LayoutRect) {});
  EXPECT_FALSE(watch.expired());
  v.paint_with([](scene2d::Scene&, glimra_text::Typesetter&, LayoutRect) {});
  EXPECT_TRUE(watch.expired());

  // A move-only capture is fine: callables are shared, never copied.
  auto owned = std::make_unique<int>(7);
  v.on_click_at([o = std::move(owned)](float x, float) -> std::optional<Msg> { return std::to_string(*o + int(x)); });
  // x = 1 gives 7 + 1 = 8, and the returned box is taken by move.
  EXPECT_EQ(std::move((*v.node().rare->on_click_at)(1, 0)).take<Msg>(), "8");

  // A second on_click replaces the first message.
  v.on_click("uno").on_click("dos");
  EXPECT_EQ(v.node().on_click.get<Msg>(), "dos");
}

TEST(ViewBuilders, APlainViewCarriesNoRareRecord) {
  // Text, a click message and an empty child list all fit in the plain node; a tooltip needs the
  // rare record.
  V v = V{}.text("x", 10, kRed).on_click("m").children({});
  EXPECT_EQ(v.node().rare, nullptr);
  EXPECT_NE(V{}.tooltip("t").node().rare, nullptr);
}

TEST(MsgBox, TakeMovesFromASoleOwnerAndCopiesASharedOne) {
  MsgBox a = MsgBox::of<Msg>("mensaje largo que no cabe en el búfer corto");
  // The copy shares the message, giving two owners. take on a shared box copies, so a still reads
  // the message and becomes the sole owner once b is consumed.
  MsgBox b = a;
  EXPECT_EQ(a.owners(), 2);
  EXPECT_EQ(std::move(b).take<Msg>(), "mensaje largo que no cabe en el búfer corto");
  EXPECT_EQ(a.get<Msg>(), "mensaje largo que no cabe en el búfer corto");  // the original stays
  EXPECT_EQ(a.owners(), 1);
  std::string moved;
  // Inside the thread the moved box is the sole owner, so take moves the message out.
  std::thread([&, box = std::move(a)]() mutable { moved = std::move(box).take<Msg>(); }).join();
  EXPECT_EQ(moved, "mensaje largo que no cabe en el búfer corto");
  // A default-constructed box converts to false.
  EXPECT_FALSE(MsgBox{});
}

TEST(MsgBoxDeath, ReadingAsAnotherTypeStops) {
  MsgBox a = MsgBox::of<int>(3);
  EXPECT_DEATH((void)a.get<Msg>(), "mensaje de otro tipo");
}

}  // namespace
