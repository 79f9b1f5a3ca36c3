/*
 * Tests the text edits that add a logging entry for one executable to a logger configuration, and
 * judges each result by running it through the module's own configuration parser rather than by
 * its text alone. ApplyAs hands a configuration to QV::ParseLogConfiguration for a given
 * executable name. The tests compare what the parser makes of a file before and after AddExeEntry,
 * and check the exact output text where placement matters. They also cover what NewLogConfig
 * produces, how names are escaped, which inputs are refused with the output left untouched, and
 * that the nesting bound is the one the parser uses.
 */
#include "log_config_text.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/log_config.h"
#include "support/xml_depth.h"

namespace linkmend_host {
namespace {

// What the module's logger makes of a configuration for one executable.
struct Applied {
  bool loaded = false;
  QV::LogConfiguration values;
};

// The configuration is copied into a mutable buffer because the parser takes only a char pointer.
Applied ApplyAs(const std::string& config, const std::wstring& exeName) {
  std::vector<char> text(config.begin(), config.end());
  // Three zero bytes after the text end it, since no length is passed to the parser.
  text.insert(text.end(), 3, '\0');
  Applied applied;
  // loaded is the parser's own verdict, so a test can compare whether a file loads at all, not
  // only the values read from it.
  applied.loaded = QV::ParseLogConfiguration(text.data(), exeName, &applied.values);
  return applied;
}

// Each expected text is the whole file, so any other changed byte fails the case, such as a
// dropped CRLF, moved whitespace or an altered attribute.
TEST(LogConfigText, EntryIsInsertedWhereTheLoggerAppliesItLastAndNothingElseChanges) {
  struct Case {
    const char* what;
    std::string config;
    std::string expected;
  } cases[] = {
      {"Global with children",
       "<Root>\r\n <Global LogLevel=\"0\">\r\n  <Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\"/>\r\n "
       "</Global>\r\n</Root>\r\n",
       "<Root>\r\n <Global LogLevel=\"0\">\r\n  <Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\"/>\r\n "
       "<Exe Name=\"linkmend.exe\" LogLevel=\"4\" LogToFile=\"1\"/></Global>\r\n</Root>\r\n"},
      {"Global that closes itself", "<Root><Global LogLevel=\"5\" LogToFile=\"0\"/></Root>",
       "<Root><Global LogLevel=\"5\" LogToFile=\"0\"><Exe Name=\"linkmend.exe\" LogLevel=\"4\" "
       "LogToFile=\"1\"/></Global></Root>"},
      {"no Global", "<Root/>",
       "<Root><Global><Exe Name=\"linkmend.exe\" LogLevel=\"4\" LogToFile=\"1\"/></Global></Root>"},
      // Text after the Global entry is where the logger settles: a Global of our own follows it.
      {"text after Global", "<Root><Global LogLevel=\"5\"/>stray</Root>",
       "<Root><Global LogLevel=\"5\"/>stray<Global><Exe Name=\"linkmend.exe\" LogLevel=\"4\" "
       "LogToFile=\"1\"/></Global></Root>"},
      {"only a named Global", "<Root><Global Name=\"x\"/></Root>",
       "<Root><Global><Exe Name=\"linkmend.exe\" LogLevel=\"4\" LogToFile=\"1\"/></Global><Global Name=\"x\"/></Root>"},
      // The logger settles on the last unnamed Global; a '>' inside a quoted value, a comment
      // and a CDATA section holding markup do not end an element early.
      {"markup the scan must step over",
       "<?xml version=\"1.0\"?><!-- <Global> --><Root><Global/><Global A=\"a>b\"><Exe Name=\"z.exe\">"
       "<![CDATA[</Global>]]></Exe><!-- </Global> --></Global></Root>",
       "<?xml version=\"1.0\"?><!-- <Global> --><Root><Global/><Global A=\"a>b\"><Exe Name=\"z.exe\">"
       "<![CDATA[</Global>]]></Exe><!-- </Global> --><Exe Name=\"linkmend.exe\" LogLevel=\"4\" "
       "LogToFile=\"1\"/></Global></Root>"},
  };
  for (const Case& c : cases) {
    std::string updated, error;
    // A failure reports the case name with the error text that AddExeEntry gave.
    ASSERT_TRUE(AddExeEntry(c.config, "linkmend.exe", 4, &updated, &error)) << c.what << ": " << error;
    EXPECT_EQ(updated, c.expected) << c.what;
  }
}

TEST(LogConfigText, TheLoggerReadsTheEntryForThisProgramAndKeepsOtherProgramsAsTheyWere) {
  const std::string configs[] = {
      "<Root><Global LogLevel=\"0\" LogToFile=\"0\"><Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\"/>"
      "</Global></Root>",
      // An entry for this program already there, before ours: ours comes later and wins.
      "<Root><Global><Exe Name=\"LINKMEND.EXE\" LogLevel=\"1\" LogToFile=\"0\"/>"
      "<Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\"/></Global></Root>",
      "<Root><Global Name=\"named\"/><Global><Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\"/></Global>"
      "<Global></Global></Root>",
      "<Root><Global LogLevel=\"3\"><Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\"/></Global>"
      "stray text</Root>",
      "\xEF\xBB\xBF<Root>\n\t<Global>\n\t\t<Exe Name=\"other.exe\" LogLevel=\"5\" LogToFile=\"1\" />\n\t</Global>\n</Root>\n",
  };
  // Each configuration is checked twice: linkmend.exe must read level 5 with file logging, and
  // other.exe must read exactly what it read before the edit.
  for (const std::string& config : configs) {
    std::string updated, error;
    ASSERT_TRUE(AddExeEntry(config, "linkmend.exe", 5, &updated, &error)) << config << ": " << error;
    const Applied ours = ApplyAs(updated, L"linkmend.exe");
    ASSERT_TRUE(ours.loaded) << updated;
    EXPECT_EQ(ours.values.logLevel, 5u) << updated;
    EXPECT_TRUE(ours.values.logToFile) << updated;
    // The before and after parses of other.exe are compared, including loaded, so the inserted
    // entry must not change how the logger treats any existing entry.
    const Applied before = ApplyAs(config, L"other.exe");
    const Applied after = ApplyAs(updated, L"other.exe");
    EXPECT_EQ(after.loaded, before.loaded) << updated;
    EXPECT_EQ(after.values.logLevel, before.values.logLevel) << updated;
    EXPECT_EQ(after.values.logToFile, before.values.logToFile) << updated;
  }
}

// A fresh configuration turns logging on only for the named program; another executable reads
// level 0 with no file logging.
TEST(LogConfigText, NewConfigurationLogsOnlyThisProgram) {
  const std::string config = NewLogConfig("linkmend.exe", 4);
  const Applied ours = ApplyAs(config, L"linkmend.exe");
  ASSERT_TRUE(ours.loaded);
  EXPECT_EQ(ours.values.logLevel, 4u);
  EXPECT_TRUE(ours.values.logToFile);
  const Applied other = ApplyAs(config, L"other.exe");
  EXPECT_EQ(other.values.logLevel, 0u);
  EXPECT_FALSE(other.values.logToFile);
}

TEST(LogConfigText, NamesWithMarkupCharactersAreEscaped) {
  std::string updated, error;
  // The name holds each of &, ", < and >, and the test expects all four replaced by their XML
  // entities inside the quoted Name value.
  ASSERT_TRUE(AddExeEntry("<Root><Global/></Root>", "a&b\"<c>.exe", 4, &updated, &error)) << error;
  EXPECT_NE(updated.find("Name=\"a&amp;b&quot;&lt;c&gt;.exe\""), std::string::npos) << updated;
}

TEST(LogConfigText, TextTheLoggerCannotReadIsRefused) {
  std::string deep = "<Root>";
  // Three hundred thousand unclosed elements go far beyond the nesting bound, so this case is
  // refused both for depth and for never closing.
  for (int i = 0; i < 300000; ++i) deep += "<a>";
  const std::string configs[] = {"", "not xml", "<Root><Global></Root>", "<Other><Global/></Other>", deep};
  for (const std::string& config : configs) {
    std::string updated = "unchanged", error;
    // On refusal, updated must keep its sentinel value and error must be set, so callers never
    // receive partial text.
    EXPECT_FALSE(AddExeEntry(config, "linkmend.exe", 4, &updated, &error)) << config.substr(0, 40);
    EXPECT_FALSE(error.empty()) << config.substr(0, 40);
    EXPECT_EQ(updated, "unchanged") << config.substr(0, 40);
  }
}

// This program and the logger share one nesting bound: a file the logger reads at the bound gets
// the entry, one level deeper is refused by both.
TEST(LogConfigText, TheNestingBoundIsTheLoggers) {
  // The bound is pinned at 256, so the loop below builds files nested exactly 256 and 257 levels
  // deep.
  ASSERT_EQ(256, QV::kXmlMaxDepth);
  for (const int depth : {QV::kXmlMaxDepth, QV::kXmlMaxDepth + 1}) {
    // Root, Global and depth - 2 elements inside Global.
    std::string config = "<Root><Global LogLevel=\"0\">";
    // Root and Global already count as two levels, so depth minus 2 w elements are added; at depth
    // 256 that is 254 of them.
    for (int i = 2; i < depth; ++i) config += "<w>";
    for (int i = 2; i < depth; ++i) config += "</w>";
    config += "</Global></Root>";
    const bool withinBound = depth <= QV::kXmlMaxDepth;
    // The logger's parser must load the file at the bound and refuse it one level deeper, and
    // AddExeEntry must agree in both cases.
    EXPECT_EQ(withinBound, ApplyAs(config, L"other.exe").loaded) << depth;
    std::string updated, error;
    EXPECT_EQ(withinBound, AddExeEntry(config, "linkmend.exe", 4, &updated, &error)) << depth << ": " << error;
    if (withinBound) {
      const Applied ours = ApplyAs(updated, L"linkmend.exe");
      EXPECT_TRUE(ours.loaded);
      EXPECT_EQ(ours.values.logLevel, 4u);
    } else {
      // The refusal names its cause, so a user can tell a file nested too deeply from one that is
      // not XML.
      EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace linkmend_host
