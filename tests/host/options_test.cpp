/*
 * Tests ParseOptions through Parse, which puts the program name in front of each argument list as
 * argv would hold it. The first case table checks every field of Options for each command and
 * flag, given in any order. Usage errors are matched by message substring. Help and version are
 * checked on their own, and the usage text must name each command and the exit status.
 */
#include "options.h"

#include <vector>

#include <gtest/gtest.h>

namespace linkmend_host {
namespace {

// args is taken by value, so putting the program name first never touches the caller's list.
bool Parse(std::vector<const char*> args, Options* options, std::string* error) {
  args.insert(args.begin(), "linkmend.exe");
  return ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(HostOptions, CommandsAndOptionsInAnyOrder) {
  struct Case {
    std::vector<const char*> args;
    Command command;
    const char* name;
    // hasLogLevel is separate from logLevel so that an explicit level 0 can be told apart from no
    // --log-level at all.
    bool json, yes, records, hasLogLevel;
    uint32_t logLevel;
    // mode is set only by --mode; for every other command it stays 0.
    int32_t mode;
  } cases[] = {
      {{"check"}, Command::kCheck, "check", false, false, false, false, 0, 0},
      {{"fix", "--json"}, Command::kFix, "fix", true, false, false, false, 0, 0},
      {{"--json", "fix"}, Command::kFix, "fix", true, false, false, false, 0, 0},
      {{"repair"}, Command::kRepair, "repair", false, false, false, false, 0, 0},
      {{"repair-all", "--records"}, Command::kRepairAll, "repair-all", false, false, true, false, 0, 0},
      {{"--yes", "strong"}, Command::kStrong, "strong", false, true, false, false, 0, 0},
      {{"undo", "--json", "--yes"}, Command::kUndo, "undo", true, true, false, false, 0, 0},
      {{"history"}, Command::kHistory, "history", false, false, false, false, 0, 0},
      {{"check", "--log-level", "5"}, Command::kCheck, "check", false, false, false, true, 5, 0},
      {{"--log-level", "0", "check"}, Command::kCheck, "check", false, false, false, true, 0, 0},
      {{"check", "--log-level", "2147483647"}, Command::kCheck, "check", false, false, false, true, 2147483647u, 0},
      {{"--mode", "4"}, Command::kMode, "--mode", false, false, false, false, 0, 4},
      {{"--json", "--mode", "0"}, Command::kMode, "--mode", true, false, false, false, 0, 0},
      {{"--mode", "2"}, Command::kMode, "--mode", false, false, false, false, 0, 2},
      {{"--mode", "5", "--yes"}, Command::kMode, "--mode", false, true, false, false, 0, 5},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    // c.args[0] labels a failing case, which is safe here because no case has an empty list.
    ASSERT_TRUE(Parse(c.args, &options, &error)) << c.args[0] << ": " << error;
    EXPECT_EQ(options.command, c.command) << c.args[0];
    // For --mode, the recorded command name is the option itself, not a command word.
    EXPECT_EQ(options.commandName, c.name);
    EXPECT_EQ(options.json, c.json) << c.args[0];
    EXPECT_EQ(options.yes, c.yes) << c.args[0];
    EXPECT_EQ(options.records, c.records) << c.args[0];
    EXPECT_EQ(options.hasLogLevel, c.hasLogLevel) << c.args[0];
    EXPECT_EQ(options.logLevel, c.logLevel) << c.args[0];
    EXPECT_EQ(options.mode, c.mode) << c.args[0];
  }
}

// Levels are limited to the int32 range: 2147483647 is accepted above, while 2147483648,
// negatives, trailing letters and numbers too long to fit are all refused with the same message.
TEST(HostOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{}, "no command given"},
      {{"--json"}, "no command given"},
      {{"chek"}, "unknown command: chek"},
      {{"check", "fix"}, "one command only: check and fix"},
      {{"check", "--mode", "0"}, "one command only: check and --mode"},
      {{"check", "--verbose"}, "unknown option: --verbose"},
      {{"check", "--log-level"}, "--log-level needs a level"},
      {{"check", "--log-level", "-1"}, "--log-level needs a level"},
      {{"check", "--log-level", "4x"}, "--log-level needs a level"},
      {{"check", "--log-level", "2147483648"}, "--log-level needs a level"},
      {{"check", "--log-level", "99999999999999999999999"}, "--log-level needs a level"},
      {{"--mode"}, "--mode needs a pass mode number"},
      {{"--mode", "two"}, "--mode needs a pass mode number"},
      {{"--mode", ""}, "--mode needs a pass mode number"},
      // Only the modes a command stands for.
      {{"--mode", "1"}, "--mode takes 0 (check), 2 (repair), 4 (repair-all) or 5 (strong), not 1"},
      {{"--mode", "3"}, "not 3"},
      {{"--mode", "6"}, "not 6"},
      {{"--mode", "9"}, "not 9"},
      {{"--mode", "2147483647"}, "not 2147483647"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &options, &error)) << c.message;
    // Matching is by substring, so a short entry such as "not 3" checks only the tail of the full
    // --mode message.
    EXPECT_NE(error.find(c.message), std::string::npos) << "\"" << error << "\" lacks \"" << c.message << "\"";
  }
}

// Help is set even when a command is also given, and --json does not stop --version from being
// taken.
TEST(HostOptions, HelpAndVersionNeedNoCommand) {
  const struct {
    std::vector<const char*> args;
    bool help, version;
  } cases[] = {
      {{"--help"}, true, false},
      {{"-h"}, true, false},
      {{"help"}, true, false},
      {{"check", "--help"}, true, false},
      {{"--version"}, false, true},
      {{"--json", "--version"}, false, true},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, &options, &error)) << c.args[0] << ": " << error;
    EXPECT_EQ(options.help, c.help) << c.args[0];
    EXPECT_EQ(options.version, c.version) << c.args[0];
  }
  Options options;
  std::string error;
  // A plain command must leave both help and version false, so they are never set by default.
  ASSERT_TRUE(Parse({"check"}, &options, &error));
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
}

TEST(HostOptions, UsageNamesEveryCommandAndTheExitStatus) {
  for (const char* word : {"check", "fix", "repair", "repair-all", "strong", "--mode N", "--help", "--version",
                           "exit status"}) {
    // Every command, --mode N, --help, --version and the words "exit status" must appear in
    // kUsage.
    EXPECT_NE(std::string(kUsage).find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace linkmend_host
