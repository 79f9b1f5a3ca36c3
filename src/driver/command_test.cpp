/*
 * Tests the word table in both directions, checks that rejected words leave the output unchanged,
 * and checks the "--mode N" title.
 */
#include "driver/command.h"

#include <gtest/gtest.h>

namespace QV {
namespace driver {
namespace {

TEST(Command, WordsNameTheirCommandAndTitlesGiveThemBack) {
  const struct {
    const char* word;
    Command command;
  } cases[] = {{"check", Command::kCheck},          {"fix", Command::kFix},       {"repair", Command::kRepair},
               {"repair-all", Command::kRepairAll}, {"strong", Command::kStrong},
               {"undo", Command::kUndo},            {"history", Command::kHistory}};
  for (const auto& c : cases) {
    // The test starts at kMode, which has no word, so a successful lookup must overwrite it.
    Command command = Command::kMode;
    ASSERT_TRUE(CommandFromWord(c.word, &command)) << c.word;
    EXPECT_EQ(command, c.command) << c.word;
    CommandRequest request;
    request.command = command;
    EXPECT_EQ(CommandTitle(request), c.word);
  }
}

TEST(Command, OtherWordsAreNoCommandAndLeaveTheCommandAlone) {
  // Case, underscore, trailing space and the empty string all fail, since only exact words match.
  for (const char* word : {"", "Check", "--mode", "repair_all", "strong ", "help"}) {
    Command command = Command::kRepairAll;
    EXPECT_FALSE(CommandFromWord(word, &command)) << word;
    EXPECT_EQ(command, Command::kRepairAll) << word;
  }
}

TEST(Command, ModeTitleCarriesTheNumber) {
  CommandRequest request;
  request.command = Command::kMode;
  request.mode = 4;
  EXPECT_EQ(CommandTitle(request), "--mode 4");
}

}  // namespace
}  // namespace driver
}  // namespace QV
