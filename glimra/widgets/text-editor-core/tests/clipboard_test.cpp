/*
 * Uses both Clipboard implementations through the base reference. MemClipboard returns the last
 * text set and tells a set empty string from never set; NullClipboard returns nothing whatever was
 * set.
 */
#include "glimra_widget_text_editor_core/clipboard.hpp"

#include <gtest/gtest.h>

namespace {

using glimra_widget_text_editor_core::clipboard::Clipboard;
using glimra_widget_text_editor_core::clipboard::MemClipboard;
using glimra_widget_text_editor_core::clipboard::NullClipboard;

TEST(Clipboard, MemoryKeepsTheLastTextAndTellsEmptyFromNone) {
  MemClipboard mem;
  Clipboard& clip = mem;
  EXPECT_EQ(clip.get(), std::nullopt);
  clip.set("");
  // An empty set yields an engaged empty optional, not nullopt.
  EXPECT_EQ(clip.get(), std::optional<std::string>(""));
  clip.set("abc");
  clip.set("def");
  EXPECT_EQ(clip.get(), std::optional<std::string>("def"));
}

TEST(Clipboard, NullHoldsNothing) {
  NullClipboard null;
  Clipboard& clip = null;
  clip.set("abc");
  EXPECT_EQ(clip.get(), std::nullopt);
}

}  // namespace
