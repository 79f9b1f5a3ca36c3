/*
 * Runs ParseLogConfiguration over a table of XML texts and checks whether each loads, and the
 * level and file flag it yields for the executable name host.exe. It then checks that a wide
 * executable name matches a UTF-8 Name. Last, it checks that LoadLogConfiguration reads a file
 * through the simulated machine. A text that fails to load must leave the configuration's level as
 * it was.
 */
#include "support/log_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

// One row of the matrix: name labels failures, and level and toFile are checked only when loads is
// true.
struct ConfigCase {
  const char* name;
  std::string xml;
  bool loads;
  std::uint32_t level;
  bool toFile;
};

TEST(LogConfigTest, ConfigurationMatrix) {
  // Only a leading '1' turns LogToFile on ("1x" does, "true" and "2" do not), LogLevel "-1"
  // becomes 0xFFFFFFFF and a non-numeric level gives 0. An Exe entry whose Name equals host.exe
  // without regard to case overrides only the attributes it sets; later matching entries win. The
  // walk case expects 7 from an element named Other, so the Name attribute decides, not the
  // element's name.
  const ConfigCase cases[] = {
      {"global only", R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)", true, 4, true},
      {"global without attributes", R"(<Root><Global/></Root>)", true, 0, false},
      {"global with empty name", R"(<Root><Global Name="" LogLevel="5"/></Root>)", true, 5, false},
      {"named global only", R"(<Root><Global Name="x" LogLevel="5" LogToFile="1"/></Root>)", false, 0, false},
      {"named global, then plain", R"(<Root><Global Name="x" LogLevel="9"/><Global LogLevel="3"/></Root>)", true, 3,
       false},
      {"no root", R"(<Config><Global LogLevel="4"/></Config>)", false, 0, false},
      {"root is case-sensitive", R"(<root><Global LogLevel="4"/></root>)", false, 0, false},
      {"malformed", R"(<Root><Global LogLevel="4"></Root>)", false, 0, false},
      {"exe overrides level, inherits flag",
       R"(<Root><Global LogLevel="3" LogToFile="1"><Exe Name="host.exe" LogLevel="5"/></Global></Root>)", true, 5,
       true},
      {"exe name without regard to case",
       R"(<Root><Global LogLevel="0"><Exe Name="HOST.EXE" LogLevel="4" LogToFile="1"/></Global></Root>)", true, 4,
       true},
      {"other exe does not match",
       R"(<Root><Global LogLevel="2"><Exe Name="other.exe" LogLevel="5"/><Exe Name="host.ex" LogLevel="6"/></Global></Root>)",
       true, 2, false},
      {"later exe entries override",
       R"(<Root><Global><Exe Name="host.exe" LogLevel="4" LogToFile="1"/><Exe Name="host.exe" LogLevel="5"/></Global></Root>)",
       true, 5, true},
      {"later exe turns the file off",
       R"(<Root><Global LogToFile="1"><Exe Name="host.exe" LogLevel="4"/><Exe Name="Host.exe" LogToFile="0"/></Global></Root>)",
       true, 4, false},
      {"walk continues past other element names",
       R"(<Root><Global><Exe Name="x"/><Other Name="host.exe" LogLevel="7"/></Global></Root>)", true, 7, false},
      {"text after the global entry is a later entry without name",
       R"(<Root><Global LogLevel="3"><Exe Name="host.exe" LogLevel="5"/></Global>junk</Root>)", true, 3, false},
      {"text between exe entries does not match a name",
       R"(<Root><Global LogLevel="3"><Exe Name="host.exe" LogLevel="5"/>junk</Global></Root>)", true, 5, false},
      {"LogToFile true is false", R"(<Root><Global LogLevel="4" LogToFile="true"/></Root>)", true, 4, false},
      {"LogToFile 2 is false", R"(<Root><Global LogLevel="4" LogToFile="2"/></Root>)", true, 4, false},
      {"LogToFile with leading digit 1", R"(<Root><Global LogLevel="4" LogToFile="1x"/></Root>)", true, 4, true},
      {"LogLevel -1 enables all", R"(<Root><Global LogLevel="-1" LogToFile="1"/></Root>)", true, 0xFFFFFFFFu, true},
      {"LogLevel not a number", R"(<Root><Global LogLevel="high" LogToFile="1"/></Root>)", true, 0, true},
      {"utf-8 names", "<Root><Global><Exe Name=\"\xE4\xB8\xAD.exe\" LogLevel=\"4\"/></Global></Root>", true, 0, false},
  };
  for (const ConfigCase& c : cases) {
    // ParseLogConfiguration takes a bare pointer and no length, so the text is copied into a
    // buffer ended by three zero bytes.
    std::vector<char> text(c.xml.begin(), c.xml.end());
    text.insert(text.end(), 3, '\0');
    LogConfiguration configuration;
    // 77 is a marker that no row produces; the else branch checks that a failed parse leaves it in
    // place.
    configuration.logLevel = 77;
    EXPECT_EQ(c.loads, ParseLogConfiguration(text.data(), L"host.exe", &configuration)) << c.name;
    if (c.loads) {
      EXPECT_EQ(c.level, configuration.logLevel) << c.name;
      EXPECT_EQ(c.toFile, configuration.logToFile) << c.name;
    } else {
      EXPECT_EQ(77u, configuration.logLevel) << c.name;
    }
  }
}

TEST(LogConfigTest, ChineseExecutableNameMatches) {
  std::string xml = "<Root><Global><Exe Name=\"\xE4\xB8\xAD.exe\" LogLevel=\"4\"/></Global></Root>";
  xml.append(3, '\0');
  LogConfiguration configuration;
  // The wide name differs from the UTF-8 Name in encoding and in the case of its extension, and is
  // still expected to match.
  ASSERT_TRUE(ParseLogConfiguration(&xml[0], L"\u4e2d.EXE", &configuration));
  EXPECT_EQ(4u, configuration.logLevel);
}

TEST(LogConfigTest, LoadReadsTheFile) {
  os::sim::ScopedMachineForTesting machine;
  LogConfiguration configuration;
  // The file is missing here, then empty; only the third content loads, and afterwards no handle
  // may stay open.
  EXPECT_FALSE(LoadLogConfiguration(L"C:\\cfg\\OrvoLog.xml", L"host.exe", &configuration));
  machine->sim_files().PutFile(L"C:\\cfg\\OrvoLog.xml", "");
  EXPECT_FALSE(LoadLogConfiguration(L"C:\\cfg\\OrvoLog.xml", L"host.exe", &configuration));
  machine->sim_files().PutFile(L"C:\\cfg\\OrvoLog.xml", R"(<Root><Global LogLevel="5" LogToFile="1"/></Root>)");
  EXPECT_TRUE(LoadLogConfiguration(L"C:\\cfg\\OrvoLog.xml", L"host.exe", &configuration));
  EXPECT_EQ(5u, configuration.logLevel);
  EXPECT_TRUE(configuration.logToFile);
  EXPECT_EQ(0u, machine->sim_files().OpenHandleCount());
}

}  // namespace
}  // namespace QV
