// Writes logger configuration documents for tests: a Root holding one Global entry with its Exe
// entries, each attribute present or absent as the test chooses, and what the logger makes of
// such a document for an executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/log_config.h"

namespace QV {
namespace testing {

struct LogConfigEntry {
  std::optional<std::string> name;
  std::optional<std::int32_t> logLevel;
  std::optional<std::int32_t> logToFile;
};

struct LogConfigDocument {
  LogConfigEntry global;
  std::vector<LogConfigEntry> exes;
};

inline std::string LogConfigAttributes(const LogConfigEntry& entry) {
  std::string text;
  if (entry.name) text += " Name=\"" + *entry.name + "\"";
  if (entry.logLevel) text += " LogLevel=\"" + std::to_string(*entry.logLevel) + "\"";
  if (entry.logToFile) text += " LogToFile=\"" + std::to_string(*entry.logToFile) + "\"";
  return text;
}

// The document's text; names are written as given (the caller keeps them free of markup).
inline std::string WriteLogConfiguration(const LogConfigDocument& document) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n  <Global" +
                     LogConfigAttributes(document.global) + ">\r\n";
  for (const LogConfigEntry& exe : document.exes) text += "    <Exe" + LogConfigAttributes(exe) + "/>\r\n";
  return text + "  </Global>\r\n</Root>\r\n";
}

// The configuration the document gives exeName: the Global entry's values (a Global entry with a
// non-empty name gives none), overridden in order by each Exe entry named exeName, compared
// without regard to ASCII case. An absent attribute leaves the value as it is; LogToFile is on
// only for 1.
inline std::optional<LogConfiguration> ExpectedLogConfiguration(const LogConfigDocument& document,
                                                                const std::string& exeName) {
  auto folded = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
  };
  if (document.global.name && !document.global.name->empty()) return std::nullopt;
  LogConfiguration configuration;
  auto apply = [&](const LogConfigEntry& entry) {
    if (entry.logLevel) configuration.logLevel = static_cast<std::uint32_t>(*entry.logLevel);
    if (entry.logToFile) configuration.logToFile = *entry.logToFile == 1;
  };
  apply(document.global);
  for (const LogConfigEntry& exe : document.exes) {
    if (folded(exe.name.value_or("")) == folded(exeName)) apply(exe);
  }
  return configuration;
}

}  // namespace testing
}  // namespace QV
