/*
 * Turns journal records into readable changes. DescribeChanges skips unchanged records, picks the
 * writer each change counts for, and formats both states with FormatState. It then adds a sentence
 * for each place kind. Registry sentences recognise the TCP/IP interface, Dhcp service and
 * Internet settings keys, and name adapters by friendly name. File sentences list the hosts lines
 * commented out, found by comparing decoded lines position by position.
 */
#include "journal/change_summary.h"

#include <cstdio>

#include "items/adapter/adapter_friendly_name.h"
#include "items/connection/dhcp_service_places.h"
#include "items/proxy/proxy_places.h"
#include "os/services.h"
#include "report/fault_meanings.h"
#include "support/code_page.h"
#include "support/text_decode.h"
#include "support/text_util.h"
#include "support/utf16_text.h"

namespace QV {
namespace journal {
namespace {

const char* const kArrow = " \xE2\x86\x92 ";  // " → "

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// Upper-case hex with a 0x prefix, e.g. 26 gives "0x1A"; 16 chars hold the longest, "0xFFFFFFFF".
std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", static_cast<unsigned>(value));
  return text;
}

// Unknown values are shown by number, e.g. "start type 7".
std::string StartTypeName(std::uint32_t start) {
  switch (start) {
    case 0: return "boot";
    case 1: return "system";
    case os::kServiceAutoStart: return "automatic";
    case os::kServiceDemandStart: return "manual";
    case os::kServiceDisabled: return "disabled";
  }
  return "start type " + std::to_string(start);
}

std::string ServiceStateName(std::uint32_t state) {
  switch (state) {
    case os::kServiceStopped: return "stopped";
    case os::kServiceStartPending: return "starting";
    case os::kServiceStopPending: return "stopping";
    case os::kServiceRunning: return "running";
  }
  return "state " + std::to_string(state);
}

// A registry value as a person reads it: the text, the list joined, the number.
std::string Plain(const PlaceState& state) {
  // Unreadable is tested before presence, so a value that could not be read never shows as
  // "(none)".
  if (!state.readable) return "(unreadable)";
  if (!state.present) return "(none)";
  switch (state.value.type) {
    case os::kRegSz:
    case os::kRegExpandSz: {
      const std::string text = Utf8(os::RegDataString(state.value.data));
      // An empty text reads "(none)" like a missing value; RegistrySummary then falls back to
      // FormatState to tell them apart.
      return text.empty() ? "(none)" : text;
    }
    case os::kRegMultiSz: {
      std::string joined;
      for (const std::wstring& item : os::RegDataMultiString(state.value.data)) {
        if (!joined.empty()) joined += ", ";
        joined += Utf8(item);
      }
      return joined.empty() ? "(none)" : joined;
    }
    case os::kRegDword:
      return std::to_string(os::RegDataDword(state.value.data));
  }
  return std::to_string(state.value.data.size()) + " bytes";
}

// The wide text of a file's bytes: by its byte-order mark, else as detection reads it.
std::wstring FileText(const std::string& bytes) {
  const auto starts = [&](const char* mark, std::size_t length) { return bytes.compare(0, length, mark, length) == 0; };
  if (starts("\xEF\xBB\xBF", 3)) return Utf8ToWide(bytes.substr(3));
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
    // Both UTF-16 marks are stripped; a first byte of 0xFE selects the other byte order through
    // the last argument.
    const std::u16string units = BytesToUtf16Units(bytes.data() + 2, bytes.size() - 2, bytes[0] == '\xFE');
    return FromUtf16Units(units.data(), units.size());
  }
  // Without a mark: the ANSI code page, else each byte as its own character (the lines compare
  // the same either way).
  std::wstring text;
  // On failure the partial text is cleared and each byte becomes the character of its value, e.g.
  // 0xE9 gives U+00E9.
  if (DecodeWithCodePage(bytes.data(), bytes.size(), 0, &text)) return text;
  text.clear();
  for (char c : bytes) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  // Starts with one empty line so text without a newline still yields a line; carriage returns are
  // dropped, so CRLF and LF split alike.
  std::vector<std::wstring> lines(1);
  for (wchar_t c : text) {
    if (c == L'\n') {
      lines.emplace_back();
    } else if (c != L'\r') {
      lines.back().push_back(c);
    }
  }
  // Only the final empty line is dropped: "a\n\n" gives {"a", ""}, and empty text gives no lines.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// The line with its runs of blanks made one space, without leading and trailing blanks.
std::wstring Squeezed(const std::wstring& line) {
  std::wstring out;
  bool blank = false;
  for (wchar_t c : line) {
    if (c == L' ' || c == L'\t') {
      blank = !out.empty();
    } else {
      if (blank) out.push_back(L' ');
      blank = false;
      out.push_back(c);
    }
  }
  return out;
}

std::string AdapterLabel(const std::wstring& key) {
  // The adapter id is the last key component; with no backslash, npos + 1 wraps to 0 and the whole
  // key is used.
  const std::wstring guid = key.substr(key.rfind(L'\\') + 1);
  std::wstring name;
  if (QVNetFixItemUtil::GetAdapterFriendlyName(guid, &name) && !name.empty()) return Utf8(name);
  return "adapter " + Utf8(guid);
}

bool Under(const std::wstring& key, const std::wstring& parent) {
  // Strictly longer, so the parent key itself does not count; the prefix is compared without case.
  return key.size() > parent.size() && EqualsNoCase(key.substr(0, parent.size()), parent);
}

// Keys are tested in order: interfaces, the Dhcp service, ProxyEnable, other Internet settings,
// connections, then the generic "name: change" line.
std::string RegistrySummary(const Place& place, const PlaceState& before, const PlaceState& after) {
  // Values that read the same to a person (an empty text of another length, a missing value and
  // an empty one) are told by what the registry holds.
  const std::string change = Plain(before) != Plain(after)
                                 ? Plain(before) + kArrow + Plain(after)
                                 : FormatState(place, before) + kArrow + FormatState(place, after) +
                                       (before.present && after.present
                                            ? " (" + std::to_string(before.value.data.size()) + kArrow +
                                                  std::to_string(after.value.data.size()) + " bytes)"
                                            : std::string());
  // E.g. an empty REG_SZ removed reads "(none)" both times, so change becomes "REG_SZ \"\" →
  // (absent)".
  const std::wstring& value = place.value;
  if (Under(place.key, kTcpipInterfacesKey)) {
    const std::string adapter = AdapterLabel(place.key);
    if (EqualsNoCase(value, L"NameServer")) return "DNS servers of " + adapter + ": " + change;
    if (EqualsNoCase(value, L"EnableDHCP")) {
      const auto onOff = [](const PlaceState& state) {
        if (!state.present) return std::string("(none)");
        return std::string(os::RegDataDword(state.value.data) != 0 ? "on" : "off");
      };
      return "DHCP of " + adapter + ": " + onOff(before) + kArrow + onOff(after);
    }
    return Utf8(value) + " of " + adapter + ": " + change;
  }
  if (EqualsNoCase(place.key, kDhcpServiceKey)) return "Dhcp service dependencies: " + change;
  if (EqualsNoCase(place.key, kInternetSettingsKey) && EqualsNoCase(value, L"ProxyEnable")) {
    const bool wasOn = before.present && os::RegDataDword(before.value.data) != 0;
    const bool isOn = after.present && os::RegDataDword(after.value.data) != 0;
    // Only a switch between on and off gets its own sentence; an unchanged state falls through to
    // the generic Internet settings line.
    if (wasOn && !isOn) {
      // The server stays written when the proxy is switched off; it is read where it stands.
      Place server = place;
      server.value = L"ProxyServer";
      const PlaceState held = ReadPlace(server);
      const std::string name = held.present ? Plain(held) : std::string();
      return "proxy of the default connection: " + (name.empty() || name == "(none)" ? std::string() : name + " ") +
             "turned off";
    }
    if (!wasOn && isOn) return "proxy of the default connection: turned on";
  }
  if (EqualsNoCase(place.key, kInternetSettingsKey)) return Utf8(value) + " of the Internet settings: " + change;
  if (EqualsNoCase(place.key, kInternetConnectionsKey)) {
    // Only the connection is named, not what its options held.
    if (EqualsNoCase(value, kDefaultConnectionValue)) return "proxy options of the default connection rewritten";
    return "proxy options of the connection \"" + Utf8(value) + "\" rewritten";
  }
  return Utf8(place.Name()) + ": " + change;
}

std::string FileSummary(const PlaceState& before, const PlaceState& after) {
  if (!before.present) return "hosts file: created";
  if (!after.present) return "hosts file: removed (copy kept)";
  const std::vector<std::string> lines = CommentedOutLines(before.bytes, after.bytes);
  // With no recognised commented-out line, e.g. after the line count changed, the file reads as
  // rewritten.
  if (lines.empty()) return "hosts file: rewritten (copy kept)";
  std::string summary = "hosts file: " + std::to_string(lines.size()) +
                        (lines.size() == 1 ? " line commented out: " : " lines commented out: ");
  for (std::size_t i = 0; i < lines.size(); ++i) summary += (i == 0 ? "" : ", ") + lines[i];
  return summary + " (copy kept)";
}

}  // namespace

std::string WriterName(std::int32_t writer) {
  if (writer == kStrongRepairWriter) return "strong repair";
  return report::ItemName(writer);
}

std::string FormatState(const Place& place, const PlaceState& state) {
  // Unlike Plain, a missing place reads "(absent)" and an empty text keeps its quotes, so states
  // Plain makes equal stay distinct.
  if (!state.readable) return "(unreadable)";
  if (!state.present) return "(absent)";
  switch (place.kind) {
    case PlaceKind::kRegistry:
      switch (state.value.type) {
        case os::kRegSz:
          return "REG_SZ \"" + Utf8(os::RegDataString(state.value.data)) + "\"";
        case os::kRegExpandSz:
          return "REG_EXPAND_SZ \"" + Utf8(os::RegDataString(state.value.data)) + "\"";
        case os::kRegDword:
          return "REG_DWORD " + Hex32(os::RegDataDword(state.value.data));
        case os::kRegMultiSz: {
          std::string text = "REG_MULTI_SZ [";
          bool first = true;
          for (const std::wstring& item : os::RegDataMultiString(state.value.data)) {
            // E.g. {"Afd", "Tdx"} gives "REG_MULTI_SZ [\"Afd\", \"Tdx\"]"; an empty list gives
            // "REG_MULTI_SZ []".
            text += (first ? "\"" : ", \"") + Utf8(item) + "\"";
            first = false;
          }
          return text + "]";
        }
        case os::kRegBinary:
          return "REG_BINARY " + std::to_string(state.value.data.size()) + " bytes";
      }
      return "type " + std::to_string(state.value.type) + ", " + std::to_string(state.value.data.size()) + " bytes";
    case PlaceKind::kService:
      return StartTypeName(state.startType) + ", " + ServiceStateName(state.serviceState);
    case PlaceKind::kFile:
      return std::to_string(state.bytes.size()) + " bytes, attributes " + Hex32(state.attributes);
  }
  return std::string();
}

std::vector<std::string> CommentedOutLines(const std::string& before, const std::string& after) {
  const std::vector<std::wstring> old = Lines(FileText(before));
  const std::vector<std::wstring> now = Lines(FileText(after));
  std::vector<std::string> lines;
  // Lines are paired by position, so adding or removing any line gives an empty result.
  if (old.size() != now.size()) return lines;
  for (std::size_t i = 0; i < old.size(); ++i) {
    const std::wstring line = Squeezed(old[i]);
    // The "#" test looks at the squeezed line, so indented comment lines are skipped too.
    if (line.empty() || line[0] == L'#') continue;
    if (now[i] == L"#" + old[i]) lines.push_back(Utf8(line));
  }
  return lines;
}

std::vector<Change> DescribeChanges(const JournalEntry& entry) {
  std::vector<Change> changes;
  for (const PlaceRecord& record : entry.places) {
    if (!record.after || SameContent(record.before, *record.after)) continue;
    const Place& place = record.place;
    const PlaceState& before = record.before;
    const PlaceState& after = *record.after;
    Change change;
    change.item = WriterName(place.writer);
    // Writers are scanned from the run's last back, so the last declaring writer wins; with none,
    // the place's own writer stays.
    for (auto writer = entry.writers.rbegin(); writer != entry.writers.rend(); ++writer) {
      if (IsDeclaredBy(place, *writer)) {
        change.item = WriterName(*writer);
        break;
      }
    }
    change.place = Utf8(place.Name());
    change.before = FormatState(place, before);
    change.after = FormatState(place, after);
    switch (place.kind) {
      case PlaceKind::kRegistry:
        change.kind = "registry";
        change.summary = RegistrySummary(place, before, after);
        break;
      case PlaceKind::kService: {
        change.kind = "service";
        change.summary = Utf8(place.service) + " service: " + StartTypeName(before.startType) + kArrow +
                         StartTypeName(after.startType);
        // The note is added only when the service leaves the stopped state; a service the run
        // stopped gets no state note.
        if (before.serviceState == os::kServiceStopped && after.serviceState != os::kServiceStopped) {
          change.summary += ", started";
        }
        break;
      }
      case PlaceKind::kFile:
        change.kind = "file";
        change.summary = FileSummary(before, after);
        break;
    }
    changes.push_back(change);
  }
  return changes;
}

}  // namespace journal
}  // namespace QV
