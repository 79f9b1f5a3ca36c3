/*
 * Turns one run's journal entry into indented JSON text and reads such text back, checking every
 * field. FormatEntry writes each place with its kind-specific address and its before and after
 * states. The bytes of present file states are not embedded; they are handed back as (name, bytes)
 * pairs for the caller to store beside the journal, and the JSON gives only their copy name and
 * size. ParseEntry parses with a bounded nesting depth and duplicate keys refused, then lets a
 * Parser walk the tree, pulling file bytes through the caller's CopyReader and stopping at the
 * first fault with a reason. The caller's entry is written only when the whole journal is
 * accepted.
 */
#include "journal/journal_entry.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include <json/json.h>

#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

// Depth cap for the JSON reader. A journal nests only a few levels, so deeper text is refused as
// not complete JSON rather than recursed into.
constexpr int kMaxNesting = 8;

const char* KindName(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kRegistry:
      return "registry";
    case PlaceKind::kService:
      return "service";
    case PlaceKind::kFile:
      return "file";
  }
  // Reached only for a value outside the enum, and the empty kind is then refused on reading.
  return "";
}

// Writes two lowercase digits per byte, high nibble first, so 0xA7 becomes "a7" and an empty
// vector gives an empty string.
std::string Hex(const std::vector<std::uint8_t>& data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : data) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

// Inverse of Hex, accepting only lowercase digits; an odd length or any other character gives
// false. For example, "a7" yields 10*16+7 = 167. The output is cleared first, so after a failure
// it may hold a partial prefix.
bool FromHex(const std::string& text, std::vector<std::uint8_t>* data) {
  if (text.size() % 2 != 0) return false;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  data->clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    data->push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

// An absent state keeps only its two flags. A present state adds the fields of its place's kind,
// and a file state names its copy instead of holding its bytes.
Json::Value StateJson(const Place& place, const PlaceState& state, const std::string& copy) {
  Json::Value json(Json::objectValue);
  json["readable"] = state.readable;
  json["present"] = state.present;
  if (!state.present) return json;
  switch (place.kind) {
    case PlaceKind::kRegistry:
      json["type"] = state.value.type;
      json["data"] = Hex(state.value.data);
      break;
    case PlaceKind::kService:
      json["start"] = state.startType;
      json["state"] = state.serviceState;
      break;
    case PlaceKind::kFile:
      json["attributes"] = state.attributes;
      json["size"] = static_cast<Json::UInt64>(state.bytes.size());
      json["copy"] = copy;
      break;
  }
  return json;
}

// Holds the copy reader, its context and where to put the failure reason. Every check records its
// reason through Fail and returns false, so callers chain checks with || and simply return false.
class Parser {
 public:
  Parser(CopyReader readCopy, void* context, std::string* reason)
      : readCopy_(readCopy), context_(context), reason_(reason) {}

  bool Fail(const std::string& why) {
    *reason_ = why;
    return false;
  }

  // A missing member reads as null through operator[], so it fails the type check just as a wrong
  // type does; a number given as text is refused the same way.
  bool Text(const Json::Value& object, const char* name, std::string* out) {
    const Json::Value& value = object[name];
    if (!value.isString()) return Fail(std::string("\"") + name + "\" is not a text");
    *out = value.asString();
    return true;
  }

  bool Number(const Json::Value& object, const char* name, std::uint32_t* out) {
    const Json::Value& value = object[name];
    if (!value.isUInt()) return Fail(std::string("\"") + name + "\" is not a number");
    *out = value.asUInt();
    return true;
  }

  bool Flag(const Json::Value& object, const char* name, bool* out) {
    const Json::Value& value = object[name];
    if (!value.isBool()) return Fail(std::string("\"") + name + "\" is not true or false");
    *out = value.asBool();
    return true;
  }

  bool State(const Json::Value& json, const Place& place, PlaceState* state) {
    // Flags are read first, and for an absent state nothing else is read, matching what StateJson
    // writes.
    if (!json.isObject()) return Fail("a place's state is not an object");
    if (!Flag(json, "readable", &state->readable) || !Flag(json, "present", &state->present)) return false;
    if (!state->present) return true;
    switch (place.kind) {
      case PlaceKind::kRegistry: {
        std::string data;
        if (!Number(json, "type", &state->value.type) || !Text(json, "data", &data)) return false;
        if (!FromHex(data, &state->value.data)) return Fail("a registry value's data is not hexadecimal");
        return true;
      }
      case PlaceKind::kService:
        return Number(json, "start", &state->startType) && Number(json, "state", &state->serviceState);
      case PlaceKind::kFile: {
        std::string copy;
        std::uint32_t size = 0;
        if (!Number(json, "attributes", &state->attributes) || !Number(json, "size", &size) ||
            !Text(json, "copy", &copy)) {
          return false;
        }
        // The copy must be a bare file name, with no separator, no drive colon and no leading dot,
        // so names such as ..\x or C:x cannot reach outside the journal's folder.
        if (copy.empty() || copy.find_first_of("/\\:") != std::string::npos || copy[0] == '.') {
          return Fail("the copy \"" + copy + "\" is not a file beside the journal");
        }
        // The bytes come from the caller's reader, and their length must then equal the recorded
        // size.
        if (!readCopy_(context_, copy, &state->bytes)) return Fail("the copy \"" + copy + "\" is missing or unreadable");
        if (state->bytes.size() != size) return Fail("the copy \"" + copy + "\" is not the size the journal gives");
        return true;
      }
    }
    return false;
  }

  bool PlaceOf(const Json::Value& json, Place* place) {
    std::string kind;
    std::uint32_t writer = 0;
    if (!Text(json, "kind", &kind) || !Number(json, "writer", &writer)) return false;
    // Writers run from 0 up to kStrongRepairWriter; anything larger is refused before the signed
    // cast.
    if (writer > static_cast<std::uint32_t>(kStrongRepairWriter)) return Fail("a place's writer is not an item");
    place->writer = static_cast<std::int32_t>(writer);
    std::string text;
    if (kind == "registry") {
      place->kind = PlaceKind::kRegistry;
      std::string key;
      std::string value;
      if (!Text(json, "root", &text) || !Text(json, "key", &key) || !Text(json, "value", &value)) return false;
      place->root = RootFromName(Utf8ToWide(text));
      // RootFromName returns null for any root name it does not recognize.
      if (place->root == nullptr) return Fail("a registry place's root is not HKLM or HKCU");
      place->key = Utf8ToWide(key);
      place->value = Utf8ToWide(value);
    } else if (kind == "service") {
      place->kind = PlaceKind::kService;
      if (!Text(json, "service", &text)) return false;
      place->service = Utf8ToWide(text);
    } else if (kind == "file") {
      place->kind = PlaceKind::kFile;
      if (!Text(json, "path", &text)) return false;
      place->path = Utf8ToWide(text);
    } else {
      return Fail("a place's kind \"" + kind + "\" is not registry, service or file");
    }
    // Even a well-formed place is refused unless IsDeclared accepts it, so only declared places
    // ever reach the entry.
    if (!IsDeclared(*place)) {
      return Fail("the place " + WideToUtf8(place->Name()) + " is not one a repair writes");
    }
    return true;
  }

  // Checks the header first (format name, then the exact version), then the scalar fields, the
  // state word, the writers and the two text lists, and the places last. Each part fails at its
  // first bad element.
  bool Entry(const Json::Value& root, JournalEntry* entry) {
    if (!root.isObject()) return Fail("it is not a JSON object");
    std::string format;
    if (!Text(root, "format", &format) || format != kJournalFormatName) return Fail("it is not a Linkmend journal");
    const Json::Value& version = root["version"];
    if (!version.isInt() || version.asInt() != kJournalFormatVersion) {
      return Fail("its format version is not " + std::to_string(kJournalFormatVersion));
    }
    std::string state;
    if (!Number(root, "sequence", &entry->sequence) || !Text(root, "time", &entry->time) ||
        !Text(root, "command", &entry->command) || !Text(root, "state", &state)) {
      return false;
    }
    if (state == "pending") {
      entry->state = RunState::kPending;
    } else if (state == "completed") {
      entry->state = RunState::kCompleted;
    } else if (state == "undone") {
      entry->state = RunState::kUndone;
    } else {
      return Fail("its state \"" + state + "\" is not pending, completed or undone");
    }
    const Json::Value& writers = root["writers"];
    const Json::Value& places = root["places"];
    const Json::Value& lasting = root["lasting"];
    const Json::Value& conflicts = root["conflicts"];
    // All four lists must be present even when empty, and FormatEntry always writes all four.
    if (!writers.isArray() || !places.isArray() || !lasting.isArray() || !conflicts.isArray()) {
      return Fail("\"writers\", \"places\", \"lasting\" or \"conflicts\" is not a list");
    }
    for (const Json::Value& writer : writers) {
      if (!writer.isUInt() || writer.asUInt() > static_cast<unsigned>(kStrongRepairWriter)) {
        return Fail("a writer is not an item");
      }
      entry->writers.push_back(static_cast<std::int32_t>(writer.asUInt()));
    }
    for (const Json::Value& text : lasting) {
      if (!text.isString()) return Fail("a lasting change is not a text");
      entry->lasting.push_back(text.asString());
    }
    for (const Json::Value& text : conflicts) {
      if (!text.isString()) return Fail("a conflict is not a text");
      entry->conflicts.push_back(text.asString());
    }
    for (const Json::Value& json : places) {
      if (!json.isObject()) return Fail("a place is not an object");
      PlaceRecord record;
      if (!PlaceOf(json, &record.place) || !State(json["before"], record.place, &record.before)) return false;
      const Json::Value& after = json["after"];
      // A null or missing after is allowed only for a pending run.
      if (!after.isNull()) {
        record.after.emplace();
        if (!State(after, record.place, &*record.after)) return false;
      } else if (entry->state != RunState::kPending) {
        return Fail("a place of a finished run has no \"after\"");
      }
      entry->places.push_back(std::move(record));
    }
    return true;
  }

 private:
  CopyReader readCopy_;
  void* context_;
  std::string* reason_;
};

}  // namespace

const char* RunStateName(RunState state) {
  switch (state) {
    case RunState::kPending:
      return "pending";
    case RunState::kCompleted:
      return "completed";
    case RunState::kUndone:
      return "undone";
  }
  return "";
}

// Zero-pads the sequence to six digits, so sequence 7, place 3, "before" gives
// run-000007.place3.before.
std::string CopyName(std::uint32_t sequence, std::size_t index, const char* when) {
  char name[64];
  std::snprintf(name, sizeof(name), "run-%06u.place%u.%s", static_cast<unsigned>(sequence),
                static_cast<unsigned>(index), when);
  return name;
}

// Copies are appended to, never cleared, and are produced only for present file states. A file
// absent before and present after therefore yields one copy, not two. The text ends with a newline
// after the jsoncpp output.
std::string FormatEntry(const JournalEntry& entry, std::vector<std::pair<std::string, std::string>>* copies) {
  Json::Value root(Json::objectValue);
  root["format"] = kJournalFormatName;
  root["version"] = kJournalFormatVersion;
  root["sequence"] = entry.sequence;
  root["time"] = entry.time;
  root["command"] = entry.command;
  root["state"] = RunStateName(entry.state);
  root["writers"] = Json::Value(Json::arrayValue);
  for (std::int32_t writer : entry.writers) root["writers"].append(writer);
  root["places"] = Json::Value(Json::arrayValue);
  for (std::size_t i = 0; i < entry.places.size(); ++i) {
    const PlaceRecord& record = entry.places[i];
    const Place& place = record.place;
    Json::Value json(Json::objectValue);
    json["kind"] = KindName(place.kind);
    json["writer"] = place.writer;
    switch (place.kind) {
      case PlaceKind::kRegistry:
        json["root"] = WideToUtf8(RootName(place.root));
        json["key"] = WideToUtf8(place.key);
        json["value"] = WideToUtf8(place.value);
        break;
      case PlaceKind::kService:
        json["service"] = WideToUtf8(place.service);
        break;
      case PlaceKind::kFile:
        json["path"] = WideToUtf8(place.path);
        break;
    }
    // The copy name uses the place's index i, so two file places of one run never share a copy
    // name.
    const auto state = [&](const PlaceState& held, const char* when) {
      std::string copy;
      if (place.kind == PlaceKind::kFile && held.present) {
        copy = CopyName(entry.sequence, i, when);
        copies->emplace_back(copy, held.bytes);
      }
      return StateJson(place, held, copy);
    };
    json["before"] = state(record.before, "before");
    // A pending run writes null for after, which the parser accepts only while the state is
    // pending.
    json["after"] = record.after ? state(*record.after, "after") : Json::Value();
    root["places"].append(json);
  }
  root["lasting"] = Json::Value(Json::arrayValue);
  for (const std::string& text : entry.lasting) root["lasting"].append(text);
  root["conflicts"] = Json::Value(Json::arrayValue);
  for (const std::string& text : entry.conflicts) root["conflicts"].append(text);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  return Json::writeString(builder, root) + "\n";
}

bool ParseEntry(const std::string& text, CopyReader readCopy, void* context, JournalEntry* entry,
                std::string* reason) {
  Json::CharReaderBuilder builder;
  // jsoncpp throws once the depth limit is passed, and the catch below turns that into the same
  // failure as malformed text.
  builder["stackLimit"] = kMaxNesting;
  builder["rejectDupKeys"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed) {
    *reason = "it is not complete JSON";
    return false;
  }
  // Parses into a fresh entry and moves it out only on success, so a refused journal leaves the
  // caller's entry as it was.
  JournalEntry read;
  Parser parser(readCopy, context, reason);
  if (!parser.Entry(root, &read)) return false;
  *entry = std::move(read);
  return true;
}

}  // namespace journal
}  // namespace QV
