// What a run changed, in words: one change per place with its item, the place, its kind
// ("registry", "service", "file"), what it held before and after, and a sentence for people.
#pragma once

#include <string>
#include <vector>

#include "journal/journal_entry.h"

namespace QV {
namespace journal {

struct Change {
  std::string item;     // "hosts file", "strong repair"
  std::string place;    // "HKLM\\...\\NameServer", "service Dhcp", the file's path
  std::string kind;     // "registry" | "service" | "file"
  std::string before;   // "REG_SZ \"198.51.100.53\"", "disabled, stopped", "412 bytes", "(absent)"
  std::string after;
  std::string summary;  // "DNS servers of Local Area Connection: 198.51.100.53 → 114.114.114.114"
};

// The name of the item (or the strong repair) a writer stands for.
std::string WriterName(std::int32_t writer);

// The item a change counts for: the last writer of the run that declares the place (the last to
// write it decides what it holds), else the place's first declaring writer.
std::vector<Change> DescribeChanges(const JournalEntry& entry);

// "REG_DWORD 0x1", "REG_SZ \"text\"", "REG_MULTI_SZ [\"a\", \"b\"]", "REG_BINARY 24 bytes", "(absent)".
std::string FormatState(const Place& place, const PlaceState& state);

// The active lines of before that after holds commented out, at the same line, each with its
// blanks squeezed; empty when the line counts differ.
std::vector<std::string> CommentedOutLines(const std::string& before, const std::string& after);

}  // namespace journal
}  // namespace QV
