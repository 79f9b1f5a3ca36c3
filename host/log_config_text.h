// Adds an Exe entry for one executable to the text of the module's logger configuration, where
// the logger will apply it last, and leaves every other byte of the text as it was.
#pragma once

#include <cstdint>
#include <string>

namespace linkmend_host {

// The Exe entry AddExeEntry inserts: <Exe Name="exe" LogLevel="N" LogToFile="1"/>.
std::string ExeEntry(const std::string& exeNameUtf8, uint32_t level);

// A configuration holding only a Global entry that logs nothing and the Exe entry.
std::string NewLogConfig(const std::string& exeNameUtf8, uint32_t level);

// Inserts <Exe Name="exe" LogLevel="N" LogToFile="1"/> as the last child of the Global entry the
// logger settles on (the last node without a Name among Root's children, from the first Global
// on). When that node is text, or Root has no such entry, a Global entry holding it goes where the
// logger settles on it: after the text, or first in Root. False, with a reason, when the text is
// not XML with a Root element.
bool AddExeEntry(const std::string& config, const std::string& exeNameUtf8, uint32_t level, std::string* updated,
                 std::string* error);

}  // namespace linkmend_host
