// The logger's configuration: which level the calling executable logs at and whether records go
// to a file, from the XML configuration file.
#pragma once

#include <cstdint>
#include <string>

namespace QV {

// A configuration file larger than this is not read: logging stays off.
constexpr std::uint64_t kLogConfigurationMaxSize = 1024u * 1024u;

struct LogConfiguration {
  std::uint32_t logLevel = 0;
  bool logToFile = false;
};

// Parses the document in text (modified in place, terminated by zero bytes) for the executable
// exeName: Root's first matching Global entry (no or an empty Name) gives the defaults, its Exe
// entries whose Name equals exeName without regard to case override them in document order.
// False when the document is malformed, nested deeper than kXmlMaxDepth, or has no Root or no
// matching Global entry.
bool ParseLogConfiguration(char* text, const std::wstring& exeName, LogConfiguration* configuration);

// Reads the configuration file at path and parses it; false when it is missing, empty, larger
// than kLogConfigurationMaxSize, unreadable or fails to parse.
bool LoadLogConfiguration(const std::wstring& path, const std::wstring& exeName, LogConfiguration* configuration);

}  // namespace QV
