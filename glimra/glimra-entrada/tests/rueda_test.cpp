/*
 * Checks that direction words match only when exact, with case and surrounding spaces both
 * mattering, and that the policy starts classic and reads back exactly what was written.
 */
#include "glimra_entrada/rueda.hpp"

#include <gtest/gtest.h>

namespace {

using glimra_entrada::SentidoRueda;

TEST(SentidoRueda, WordsAreExactAndCaseSensitive) {
  struct Case {
    const char* word;
    std::optional<SentidoRueda> want;
  };
  for (const Case& c : {Case{"natural", SentidoRueda::Natural}, Case{"invertida", SentidoRueda::Natural},
                        Case{"reverso", SentidoRueda::Natural}, Case{"no_reverso", SentidoRueda::Clasico},
                        Case{"clásico", SentidoRueda::Clasico}, Case{"no-reverso", SentidoRueda::Clasico},
                        Case{"Natural", std::nullopt}, Case{" natural", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(SentidoRueda::desde_id(c.word), c.want) << c.word;
  }
}

// Assumes nothing earlier in the process set the policy; the final write restores both flags to
// false so later tests also start classic.
TEST(PoliticaRueda, ClassicUntilSetThenBothFlags) {
  EXPECT_EQ(glimra_entrada::politica_rueda(), (std::pair{false, false}));
  glimra_entrada::fijar_politica_rueda(false, true);
  EXPECT_EQ(glimra_entrada::politica_rueda(), (std::pair{false, true}));
  glimra_entrada::fijar_politica_rueda(false, false);
}

}  // namespace
