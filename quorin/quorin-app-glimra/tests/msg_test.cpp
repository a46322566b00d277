/*
 * Tests Msg and its name table. Each variant has a fixed number that indexes kMsgNames, and
 * msg_number looks a name back up. clone and assignment copy payloads by value, except shared
 * background results, whose owners are counted.
 */
#include "quorin_app_glimra/model/msg.hpp"

#include <gtest/gtest.h>

#include <set>

namespace msg_test {

using namespace quorin_app_glimra::model;

TEST(MsgTable, NumbersAndNamesGoBothWays) {
  // Names must be distinct for msg_number to map back to a single number.
  std::set<std::string_view> distinct(kMsgNames.begin(), kMsgNames.end());
  EXPECT_EQ(distinct.size(), kMsgCount);
  for (std::size_t i = 0; i < kMsgCount; ++i) EXPECT_EQ(msg_number(msg_name(i)), i) << i;

  struct Case {
    std::uint8_t number;
    std::string_view name;
  };
  for (const Case& c : {Case{0, "ConfigChanged"}, Case{24, "RenameInput"}, Case{27, "ChartFileChanged"},
                        Case{56, "AddHoy"}, Case{71, "DialogInput"}, Case{83, "Nothing"}, Case{90, "Sidebar"},
                        Case{93, "AstroReady"}, Case{94, "StarsReady"}}) {
    EXPECT_EQ(msg_name(c.number), c.name);
    EXPECT_EQ(msg_number(c.name), c.number);
  }
  // A number with no entry gives an empty name, and name lookup is case-sensitive.
  EXPECT_EQ(msg_name(95), "");
  EXPECT_FALSE(msg_number("chartfilechanged"));
}

TEST(MsgTable, EachVariantKnowsItsNumber) {
  EXPECT_EQ(Msg(msg::ConfigChanged{}).name(), "ConfigChanged");
  // Numbers are fixed per variant, and other tests compare messages by number alone.
  EXPECT_EQ(Msg(msg::RenameKey{}).number(), 23);
  EXPECT_EQ(Msg(msg::CommitRename{}).number(), 25);
  EXPECT_EQ(Msg(msg::RenameInput{}).number(), 24);
  EXPECT_EQ(Msg(msg::DialogInput{}).name(), "DialogInput");
  EXPECT_EQ(Msg(msg::DialogKey{}).number(), 72);
  EXPECT_EQ(Msg(msg::ActivateTool{}).name(), "ActivateTool");
  EXPECT_EQ(Msg(msg::StarsReady{}).number(), 94);
}

TEST(MsgCopy, SharesBackgroundResultsAndCopiesTheRest) {
  // An owner standing in for the state's allocation; the message only counts owners.
  auto owner = std::make_shared<int>(0);
  // The aliasing constructor holds a null pointer that shares owner's count, so use_count tracks
  // copies without any AstroState.
  std::shared_ptr<const quorin_app_glimra::astroview::AstroState> state(owner, nullptr);
  Msg ready(msg::AstroReady{state, 7});
  const long before = owner.use_count();
  Msg copy = ready.clone();
  // Cloning AstroReady adds an owner of the same state rather than copying it.
  EXPECT_EQ(owner.use_count(), before + 1);
  EXPECT_EQ(copy.get_if<msg::AstroReady>()->generation, 7u);

  glimra_entrada::KeyEvent key{std::string("a"), std::string("a"), {}, {}, false};
  Msg typed(msg::DialogKey{key});
  Msg typed_copy = typed.clone();
  EXPECT_EQ(typed_copy.get_if<msg::DialogKey>()->key, key);

  glimra_widget_text_input::TextInputEvent press{glimra_widget_text_input::TextInputEvent::Press{3.0f, 4.0f}};
  Msg input(msg::DialogInput{press, 5});
  Msg input_copy = input.clone();
  EXPECT_EQ(input_copy.get_if<msg::DialogInput>()->event, press);
  EXPECT_EQ(input_copy.get_if<msg::DialogInput>()->slot, 5);

  Msg cfg(msg::ConfigChanged{});
  Msg cfg_copy = cfg.clone();
  // The config is copied, so editing the clone leaves the original unchanged.
  cfg_copy.get_if<msg::ConfigChanged>()->config.lang = "en-US";
  EXPECT_NE(cfg.get_if<msg::ConfigChanged>()->config.lang, "en-US");
}

TEST(MsgCopy, AssignmentReleasesTheOldPayloadAndKeepsItsOwn) {
  auto owner = std::make_shared<int>(0);
  std::shared_ptr<const quorin_app_glimra::astroview::AstroState> state(owner, nullptr);
  const long base = owner.use_count();
  Msg ready(msg::AstroReady{state, 3});
  Msg other(msg::NavClick{"g:familia"});
  // Assigning across kinds replaces the NavClick payload and adds an owner, two beyond base: ready
  // and other.
  other = ready;  // a payload of another kind is replaced
  EXPECT_EQ(owner.use_count(), base + 2);
  ASSERT_TRUE(other.is<msg::AstroReady>());
  EXPECT_EQ(other.get_if<msg::AstroReady>()->generation, 3u);

  Msg& alias = other;
  // Self-assignment and self-move must keep the payload and the owner count.
  other = alias;  // assigning a message to itself keeps it
  other = std::move(alias);
  EXPECT_EQ(owner.use_count(), base + 2);
  EXPECT_EQ(other.get_if<msg::AstroReady>()->generation, 3u);

  // Replacing the payload drops its owner, and get_if for the old kind then returns null.
  ready = Msg(msg::Zoom{2.0f});  // the old payload is released
  EXPECT_EQ(owner.use_count(), base + 1);
  EXPECT_EQ(ready.get_if<msg::Zoom>()->factor, 2.0f);
  EXPECT_EQ(ready.get_if<msg::AstroReady>(), nullptr);
  {
    Msg taken(std::move(other));
    // Move-construction takes the owner without adding one, and leaving the scope releases it back
    // to base.
    EXPECT_EQ(owner.use_count(), base + 1);  // moved, not copied
  }
  EXPECT_EQ(owner.use_count(), base);
}

}  // namespace msg_test
