/*
 * Tests the journal format's round trip and its refusals on a furnished simulated machine.
 * CompletedRun builds an entry holding every declared place with its current state before and
 * after, changing only the file place's after bytes. FormatEntry's copies are kept in an in-memory
 * map that ReadFromMap serves to ParseEntry. The refusal test edits a parsed copy of a good
 * journal one field at a time and checks that each edit fails with its reason while the target
 * entry stays untouched. A last test checks that the store puts the journal's path in front of
 * load errors.
 */
#include "journal/journal_entry.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <json/json.h>

#include "journal/journal_fixture.h"
#include "journal/journal_store.h"
#include "support/code_page.h"

namespace QV {
namespace journal {
namespace {

using testing::FurnishMachine;

// Context handed to ParseEntry as void*, mapping each copy name to its bytes as FormatEntry
// returned them.
struct Copies {
  std::map<std::string, std::string> files;
};

// A name not in the map reads as a missing copy, which ParseEntry reports as missing or
// unreadable.
bool ReadFromMap(void* context, const std::string& name, std::string* bytes) {
  const auto& files = static_cast<Copies*>(context)->files;
  const auto it = files.find(name);
  if (it == files.end()) return false;
  *bytes = it->second;
  return true;
}

// A completed run over every place of the furnished machine; the hosts file and one value changed.
JournalEntry CompletedRun() {
  JournalEntry entry;
  entry.sequence = 7;
  entry.time = "2026-12-13 10:45:12";
  entry.command = "fix";
  entry.state = RunState::kCompleted;
  entry.writers = {kItemHosts, kItemDns};
  entry.lasting = {"the DNS resolver cache flush of the DNS repair"};
  for (const Place& place : ExpandDeclaredPlaces()) {
    // Reads each place twice so before and after start equal; only the file place's after bytes
    // are then altered.
    PlaceRecord record{place, ReadPlace(place), ReadPlace(place)};
    if (place.kind == PlaceKind::kFile) record.after->bytes = "#changed\r\n";
    entry.places.push_back(record);
  }
  return entry;
}

// Index of the first file place, or the place count when there is none.
std::size_t FileIndex(const JournalEntry& entry) {
  for (std::size_t i = 0; i < entry.places.size(); ++i) {
    if (entry.places[i].place.kind == PlaceKind::kFile) return i;
  }
  return entry.places.size();
}

// The first place of that kind in a journal's JSON.
Json::Value& FirstOf(Json::Value& root, const char* kind) {
  for (Json::Value& place : root["places"]) {
    if (place["kind"].asString() == kind) return place;
  }
  // With no match, indexing one past the end makes jsoncpp append a null element and return it.
  // Its kind is not "file", so the assertion in RefusesBadJournals fails instead of the cases
  // editing nothing.
  return root["places"][root["places"].size()];
}

std::string Text(const Json::Value& root) { return Json::writeString(Json::StreamWriterBuilder(), root); }

TEST(JournalEntry, ReadsBackWhatItWrote) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  const JournalEntry entry = CompletedRun();
  std::vector<std::pair<std::string, std::string>> written;
  const std::string text = FormatEntry(entry, &written);
  Copies copies;
  for (const auto& copy : written) copies.files[copy.first] = copy.second;
  ASSERT_EQ(copies.files.size(), 2u);  // the hosts file before and after
  const std::size_t file = FileIndex(entry);
  EXPECT_EQ(copies.files[CopyName(7, file, "before")], testing::kHostsBytes);
  EXPECT_EQ(copies.files[CopyName(7, file, "after")], "#changed\r\n");

  JournalEntry read;
  std::string reason;
  // ParseEntry pulls both copies back from the map, so a wrong copy name would fail here as
  // missing.
  ASSERT_TRUE(ParseEntry(text, &ReadFromMap, &copies, &read, &reason)) << reason;
  EXPECT_EQ(read.sequence, 7u);
  EXPECT_EQ(read.command, "fix");
  EXPECT_EQ(read.state, RunState::kCompleted);
  EXPECT_EQ(read.writers, entry.writers);
  EXPECT_EQ(read.lasting, entry.lasting);
  ASSERT_EQ(read.places.size(), entry.places.size());
  for (std::size_t i = 0; i < read.places.size(); ++i) {
    EXPECT_EQ(read.places[i].place.Name(), entry.places[i].place.Name());
    EXPECT_TRUE(SameContent(read.places[i].before, entry.places[i].before)) << i;
    ASSERT_TRUE(read.places[i].after.has_value());
    EXPECT_TRUE(SameContent(*read.places[i].after, *entry.places[i].after)) << i;
  }
}

TEST(JournalEntry, RefusesBadJournals) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  std::vector<std::pair<std::string, std::string>> written;
  const std::string good = FormatEntry(CompletedRun(), &written);
  Json::Value root;
  ASSERT_TRUE(Json::Reader().parse(good, root));
  ASSERT_EQ(FirstOf(root, "file")["kind"].asString(), "file");
  // Each case edits its own copy of the parsed good journal, so no edit leaks into another case.
  const auto edited = [&root](const std::function<void(Json::Value&)>& edit) {
    Json::Value copy = root;
    edit(copy);
    return Text(copy);
  };
  struct Case {
    const char* what;
    std::string text;
    bool dropCopies;
    const char* reason;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), false, "not complete JSON"},
      {"empty", "", false, "not complete JSON"},
      {"another document", "[1, 2]", false, "not a JSON object"},
      {"another format", edited([](Json::Value& j) { j["format"] = "notes"; }), false, "not a Linkmend journal"},
      {"another version", edited([](Json::Value& j) { j["version"] = 2; }), false, "format version is not 1"},
      {"an unknown state", edited([](Json::Value& j) { j["state"] = "half"; }), false, "is not pending"},
      {"a place outside the declared ones",
       edited([](Json::Value& j) { FirstOf(j, "registry")["key"] = "SOFTWARE\\Example"; }), false, "is not one a repair writes"},
      {"another file", edited([](Json::Value& j) { FirstOf(j, "file")["path"] = "C:\\Windows\\win.ini"; }), false,
       "is not one a repair writes"},
      {"an unknown kind", edited([](Json::Value& j) { FirstOf(j, "registry")["kind"] = "driver"; }), false,
       "is not registry, service or file"},
      {"a copy outside the folder",
       edited([](Json::Value& j) { FirstOf(j, "file")["before"]["copy"] = "..\\..\\Windows\\win.ini"; }), false,
       "is not a file beside the journal"},
      {"a missing copy", good, true, "missing or unreadable"},
      {"a copy of another size", edited([](Json::Value& j) { FirstOf(j, "file")["before"]["size"] = 3; }), false,
       "not the size"},
      {"registry data that is not hexadecimal",
       edited([](Json::Value& j) {
         // Edits the first registry place whose before state is present, since an absent state
         // carries no data to corrupt.
         for (Json::Value& place : j["places"]) {
           if (place["kind"] == "registry" && place["before"]["present"].asBool()) {
             place["before"]["data"] = "zz";
             return;
           }
         }
       }),
       false, "not hexadecimal"},
      {"a finished run without after", edited([](Json::Value& j) { FirstOf(j, "registry")["after"] = Json::Value(); }), false,
       "has no \"after\""},
      {"a writer that is no item", edited([](Json::Value& j) { j["writers"][0] = 12; }), false, "not an item"},
      {"a number given as text", edited([](Json::Value& j) { j["sequence"] = "7"; }), false, "\"sequence\""},
      {"nested too deep", std::string(100, '[') + std::string(100, ']'), false, "not complete JSON"},
  };
  for (const Case& c : cases) {
    Copies copies;
    // Dropping the copies leaves good JSON whose file place can no longer be read.
    if (!c.dropCopies) {
      for (const auto& copy : written) copies.files[copy.first] = copy.second;
    }
    JournalEntry entry;
    // A sentinel sequence shows that a refused journal writes nothing into the entry.
    entry.sequence = 99;
    std::string reason;
    EXPECT_FALSE(ParseEntry(c.text, &ReadFromMap, &copies, &entry, &reason)) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_EQ(entry.sequence, 99u) << c.what << ": the entry is left alone";
  }
}

TEST(JournalStore, ALoadErrorNamesTheFile) {
  os::sim::ScopedMachineForTesting machine;
  FurnishMachine(machine.machine());
  JournalStore store(testing::kJournalFolder);
  ASSERT_TRUE(store.EnsureFolder());
  JournalEntry entry;
  std::string error;
  // Loading a sequence that has no file fails with the entry path in front of the reader's reason.
  EXPECT_FALSE(store.Load(3, &entry, &error));
  EXPECT_EQ(error, WideToUtf8(store.EntryPath(3)) + ": missing or unreadable");

  // A cut-off journal gives the parser's own reason, again after the entry's full path.
  machine->sim_files().PutFile(store.EntryPath(3), "{\"format\": \"linkmend journal\", \"vers");
  EXPECT_FALSE(store.Load(3, &entry, &error));
  EXPECT_EQ(error, "C:\\ProgramData\\Linkmend\\journal\\run-000003.json: it is not complete JSON");
}

}  // namespace
}  // namespace journal
}  // namespace QV
