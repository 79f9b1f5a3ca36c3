/*
 * Tests the limits checked before a log configuration is parsed: nesting deeper than kXmlMaxDepth
 * is refused, also when it follows an odd declaration or a stray quote, and files larger than
 * kLogConfigurationMaxSize are not read.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/log_config.h"
#include "support/xml_depth.h"

namespace QV {
namespace {

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// A configuration whose Global entry sits under Root and levels - 2 wrapping elements.
std::string ConfigurationAtDepth(int levels) {
  // Root and Global are the first two levels, so levels 4 gives two w wrappers and a deepest
  // element at depth 4.
  const int wrappers = levels - 2;
  return "<Root><Global LogLevel=\"4\" LogToFile=\"1\">" + Repeat("<w>", wrappers) + Repeat("</w>", wrappers) +
         "</Global></Root>";
}

bool Parses(std::string xml, LogConfiguration* configuration) {
  // Adds the three zero bytes the loader's buffer also carries, since the parser works on the text
  // in place up to its terminator.
  xml.append(3, '\0');
  return ParseLogConfiguration(&xml[0], L"host.exe", configuration);
}

TEST(LogConfigLimitsTest, DepthIsBoundedBeforeParsing) {
  LogConfiguration configuration;
  EXPECT_TRUE(Parses(ConfigurationAtDepth(kXmlMaxDepth), &configuration));
  EXPECT_EQ(4u, configuration.logLevel);

  configuration = LogConfiguration();
  EXPECT_FALSE(Parses(ConfigurationAtDepth(kXmlMaxDepth + 1), &configuration));
  // A refused document leaves the output untouched, still at its defaults.
  EXPECT_EQ(0u, configuration.logLevel);
  EXPECT_FALSE(configuration.logToFile);

  // Texts that would overflow the parser's stack are refused, whatever disguises their nesting.
  const std::string deep = Repeat("<a>", 300000);
  for (const std::string& xml : {"<Root>" + deep, "<Root><!DOCTYPEX[>" + deep, "<Root><a\">" + deep}) {
    EXPECT_FALSE(Parses(xml, &configuration)) << xml.substr(0, 20);
  }
}

TEST(LogConfigLimitsTest, FilesLargerThanTheCapAreNotRead) {
  os::sim::ScopedMachineForTesting machine;
  const std::wstring path = L"C:\\OrvoAvScan\\OrvoLog.xml";
  const std::string head = R"(<Root><Global LogLevel="5" LogToFile="1"/></Root>)";
  const std::size_t cap = static_cast<std::size_t>(kLogConfigurationMaxSize);
  LogConfiguration configuration;

  // Padding after the root: blanks are allowed there, so only the size decides.
  machine->sim_files().PutFile(path, head + std::string(cap - head.size(), ' '));
  // A file of exactly the cap is read; one byte more is refused from its size alone.
  EXPECT_TRUE(LoadLogConfiguration(path, L"host.exe", &configuration));
  EXPECT_EQ(5u, configuration.logLevel);

  configuration = LogConfiguration();
  machine->sim_files().PutFile(path, head + std::string(cap - head.size() + 1, ' '));
  EXPECT_FALSE(LoadLogConfiguration(path, L"host.exe", &configuration));
  EXPECT_EQ(0u, configuration.logLevel);
  // The oversized file was never opened, so no handle remains.
  EXPECT_EQ(0u, machine->sim_files().OpenHandleCount());
}

}  // namespace
}  // namespace QV
