/*
 * Tests RagSidebarState::update by applying one message at a time to a state from host_start and
 * checking the fields that change. It covers tooth clicks in one-step and two-step mode, width
 * clamping on resize, the rules for when hiding closes the open panel, restoring a panel on
 * reveal, and the flag setters. It also checks the fallback of RagTooth::key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "glimra_widget_rag_sidebar/state.hpp"
#include "glimra_widget_rag_sidebar/teeth.hpp"

namespace {

using namespace glimra_widget_rag_sidebar;
using M = RagSidebarMsg;
using Opt = std::optional<std::size_t>;

// Every test starts from a pinned sidebar 232 wide, so each expected width and each hide rule is
// measured against this base.
RagSidebarState host_start() {
  RagSidebarState s;
  s.width = 232;
  s.fixed = true;
  return s;
}

// In one-step mode a click on a new tooth opens it and selects it together; a click on the open
// tooth clears both active and last.
TEST(RagState, OneStepOpensAndClosesTheSameTooth) {
  RagSidebarState s = host_start();
  s.update(M::Tooth(3));
  EXPECT_EQ(s.active, Opt(3));
  EXPECT_EQ(s.last, Opt(3));
  EXPECT_TRUE(s.revealed);
  s.update(M::Tooth(5));
  EXPECT_EQ(s.active, Opt(5));
  EXPECT_EQ(s.last, Opt(5));
  s.update(M::Tooth(5));
  EXPECT_EQ(s.active, std::nullopt);
  EXPECT_EQ(s.last, std::nullopt);
}

TEST(RagState, TwoStepsSelectThenOpen) {
  RagSidebarState s = host_start();
  s.two_step = true;
  s.update(M::Tooth(3));  // first click only selects
  EXPECT_EQ(s.active, std::nullopt);
  EXPECT_EQ(s.last, Opt(3));
  s.update(M::Tooth(3));  // second opens
  EXPECT_EQ(s.active, Opt(3));
  s.update(M::Tooth(3));  // closing keeps the selection
  EXPECT_EQ(s.active, std::nullopt);
  EXPECT_EQ(s.last, Opt(3));
  s.update(M::Tooth(3));  // so it reopens at once
  EXPECT_EQ(s.active, Opt(3));
  // While one panel is open, a click on another tooth moves straight to it, even in two-step mode.
  s.update(M::Tooth(2));  // switching between open panels takes one click
  EXPECT_EQ(s.active, Opt(2));
  EXPECT_EQ(s.last, Opt(2));
  s.update(M::Tooth(2));
  s.update(M::Tooth(4));  // closed, another tooth: selects only
  EXPECT_EQ(s.active, std::nullopt);
  EXPECT_EQ(s.last, Opt(4));
}

// Resize adds the delta and clamps the width to [150, 680]. For example, 232 − 1000 gives 150,
// 5000 − 1000 = 4000 gives 680, and 232 + 18 = 250 stays as it is. A NaN delta or NaN start lands
// on the lower bound, 150, and infinities saturate at either bound.
TEST(RagState, ResizeClampsWhateverTheWidth) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float start, delta, want;
  };
  for (const Case& c :
       {Case{232, -1000, 150}, Case{232, 1000, 680}, Case{5000, -1000, 680}, Case{10, 1000, 680}, Case{232, 18, 250},
        Case{232, -inf, 150}, Case{232, inf, 680}, Case{232, nan, 150}, Case{nan, 10, 150}}) {
    RagSidebarState s = host_start();
    s.width = c.start;
    s.update(M::Resize(c.delta));
    EXPECT_EQ(s.width, c.want) << c.start << " + " << c.delta;
  }
}

// Both hiding messages always clear revealed and keep last. The panel stays open only when pinned
// without auto_hide, or when search has focus: fixed and not auto-hide keeps it, floating closes
// it unless search is focused, and auto-hide closes it unless search is focused.
TEST(RagState, RevealAndDismissCloseOnlyAFloatingOrHidingDrawer) {
  struct Case {
    bool fixed, auto_hide, search_focused, stays_open;
  };
  for (const Case& c : {Case{true, false, false, true}, Case{false, false, false, false},
                        Case{false, false, true, true}, Case{true, true, false, false}, Case{true, true, true, true}}) {
    for (const M& hide : {M::Reveal(false), M::Dismiss()}) {
      RagSidebarState s = host_start();
      s.fixed = c.fixed;
      s.auto_hide = c.auto_hide;
      s.search_focused = c.search_focused;
      s.active = s.last = 2;
      s.revealed = s.layout_open = true;
      s.update(hide);
      EXPECT_EQ(s.active.has_value(), c.stays_open) << c.fixed << c.auto_hide << c.search_focused;
      EXPECT_FALSE(s.revealed);
      EXPECT_EQ(s.last, Opt(2));
      // Only Dismiss closes the layout card.
      EXPECT_EQ(s.layout_open, hide.kind == M::Kind::Reveal);
    }
  }
}

// Reveal(true) always sets revealed, but it copies last into active only when the sidebar is both
// fixed and auto-hiding.
TEST(RagState, RevealBringsBackTheLastPanelOnlyWhenFixedAndHiding) {
  struct Case {
    bool fixed, auto_hide;
    Opt want;
  };
  for (const Case& c : {Case{true, true, 1}, Case{true, false, std::nullopt}, Case{false, true, std::nullopt}}) {
    RagSidebarState s = host_start();
    s.fixed = c.fixed;
    s.auto_hide = c.auto_hide;
    s.last = 1;
    s.update(M::Reveal(true));
    EXPECT_TRUE(s.revealed);
    EXPECT_EQ(s.active, c.want);
  }
  // An active panel is never replaced by last on reveal.
  RagSidebarState open = host_start();
  open.auto_hide = true;
  open.active = 4;
  open.last = 1;
  open.update(M::Reveal(true));
  EXPECT_EQ(open.active, Opt(4));  // an open panel is left alone
}

TEST(RagState, FlagsAndSearch) {
  RagSidebarState s = host_start();
  s.active = 1;
  // Turning auto_hide on closes the open panel and hides the drawer; turning it off sets revealed
  // again.
  s.update(M::SetAutoHide(true));
  EXPECT_TRUE(s.auto_hide);
  EXPECT_EQ(s.active, std::nullopt);
  EXPECT_FALSE(s.revealed);
  s.update(M::SetAutoHide(false));
  EXPECT_FALSE(s.auto_hide);
  EXPECT_TRUE(s.revealed);

  s.update(M::ToggleFixed());
  EXPECT_FALSE(s.fixed);
  s.update(M::SetFixed(true));
  s.update(M::SetRailOutside(true));
  s.update(M::SetTwoStep(true));
  s.update(M::SetGlass(true));
  s.update(M::SetSearchFocus(true));
  s.update(M::ToggleLayout());
  s.update(M::SetSearch("marte"));
  // The remaining setters only set their flag. The width stays at its start value, 232.
  EXPECT_TRUE(s.fixed && s.rail_outside && s.two_step && s.glass && s.search_focused && s.layout_open);
  EXPECT_EQ(s.search, "marte");
  s.update(M::ToggleLayout());
  EXPECT_FALSE(s.layout_open);
  EXPECT_EQ(s.width, 232);
}

// key() returns drag_key when one is set and falls back to id otherwise, as an unsigned value.
TEST(RagTooth, DragKeyFallsBackToTheId) {
  RagTooth<int> t;
  t.id = 7;
  EXPECT_EQ(t.key(), 7u);
  t.drag_key = 99;
  EXPECT_EQ(t.key(), 99u);
}

}  // namespace
