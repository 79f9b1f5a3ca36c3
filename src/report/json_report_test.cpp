/*
 * Parses JsonReport's text back with a jsoncpp reader and checks the document's shape and values
 * for runs built with the shared fixtures. The tests cover the raw copy of every record field,
 * each item's check, after, repair and rounds members, which members appear for which command, and
 * the exact set of keys at each level. Comparing parsed values rather than text leaves indentation
 * and key order free to change.
 */
#include "report/json_report.h"

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/run_fixtures_test.h"

namespace QV {
namespace report {
namespace {

using testing::CheckPass;
using testing::MakeRun;
using testing::RepairPass;

// Parses the text as a reader would, so the test sees the document, not the writer's value.
Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  // A parse failure prints the reader's errors but still returns the partly filled value, so the
  // later expectations report their own mismatches.
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

Json::Value ReportOf(const Run& run) { return Parse(JsonReport(run, Summarize(run))); }

TEST(JsonReport, FixDocumentHoldsPassesRecordsAndItemsBeforeAndAfter) {
  // The repair pass's second record is set to distinct pace, flags, tally and extra values, so
  // each field can be traced to its own JSON key.
  report::Run run = MakeRun("fix", {CheckPass({{4, 1}}, 7010), RepairPass({{4, kStateSound}}, 1020), CheckPass({}, 7030)});
  run.passes[1].records[1].progress.pace = 100;
  run.passes[1].records[1].result.flags = 0x10000;
  run.passes[1].records[1].result.tally = 3;
  run.passes[1].records[1].result.extra = 5;
  const Json::Value doc = ReportOf(run);

  EXPECT_EQ(doc["command"].asString(), "fix");
  ASSERT_EQ(doc["passes"].size(), 3u);
  EXPECT_EQ(doc["passes"][1]["mode"].asInt(), 2);
  EXPECT_EQ(doc["passes"][1]["elapsed_ms"].asUInt(), 1020u);
  // The first pass lists all 14 records the fixture produced.
  EXPECT_EQ(doc["passes"][0]["records"].size(), 14u);
  const Json::Value& finished = doc["passes"][1]["records"][1];
  EXPECT_TRUE(finished["last"].asBool());
  EXPECT_EQ(finished["percent"].asInt(), 100);
  EXPECT_EQ(finished["pace"].asInt(), 100);
  EXPECT_EQ(finished["kind"].asInt(), kKindRepair);
  EXPECT_EQ(finished["state"].asInt(), kStateSound);
  EXPECT_EQ(finished["item_id"].asInt(), 4);
  EXPECT_EQ(finished["code"].asInt(), 1);
  EXPECT_EQ(finished["flags"].asInt(), 0x10000);
  EXPECT_EQ(finished["tally"].asInt(), 3);
  EXPECT_EQ(finished["extra"].asInt(), 5);

  // All seven items appear in id order with their names, and a fix document gives each one an
  // "after" member even where nothing was wrong.
  ASSERT_EQ(doc["items"].size(), 7u);
  for (Json::ArrayIndex id = 0; id < 7; ++id) {
    EXPECT_EQ(doc["items"][id]["id"].asUInt(), id);
    EXPECT_EQ(doc["items"][id]["name"].asString(), ItemName(static_cast<int32_t>(id)));
    EXPECT_TRUE(doc["items"][id].isMember("after")) << id;
  }
  const Json::Value& hosts = doc["items"][4];
  EXPECT_EQ(hosts["check"]["fault"].asUInt(), 1u);
  ASSERT_EQ(hosts["check"]["meanings"].size(), 1u);
  EXPECT_EQ(hosts["check"]["meanings"][0].asString(), CheckFaultMeanings(4, 1)[0]);
  // The hosts fault was repaired and the final check found nothing, so after carries fault 0 with
  // an empty meanings list and the run exits with 0.
  EXPECT_EQ(hosts["after"]["fault"].asUInt(), 0u);
  EXPECT_EQ(hosts["after"]["meanings"].size(), 0u);
  EXPECT_EQ(doc["faults_remaining"].asInt(), 0);
  EXPECT_EQ(doc["exit_code"].asInt(), 0);
}

TEST(JsonReport, CheckDocumentHasNoAfterAndCountsFaultsRemaining) {
  // A check command gets no after member, and one remaining fault sets both faults_remaining and
  // exit_code to 1.
  const Json::Value doc = ReportOf(MakeRun("check", {CheckPass({{0, 0x80000002u}})}));
  const Json::Value& link = doc["items"][0];
  EXPECT_FALSE(link.isMember("after"));
  // A fault word is unsigned: the sign bit does not make it negative.
  EXPECT_EQ(link["check"]["fault"].asUInt(), 0x80000002u);
  EXPECT_EQ(link["check"]["meanings"].size(), 2u);
  // The adapter link fault ended the pass: the other items were not checked.
  EXPECT_TRUE(doc["items"][1]["check"].isNull());
  EXPECT_EQ(doc["faults_remaining"].asInt(), 1);
  EXPECT_EQ(doc["exit_code"].asInt(), 1);
}

// When the first check finds nothing, no repair runs, yet a fix document still shows after, copied
// from the check.
TEST(JsonReport, FixThatFoundNothingShowsTheCheckAsTheStateAfter) {
  const Json::Value doc = ReportOf(MakeRun("fix", {CheckPass({})}));
  EXPECT_EQ(doc["items"][6]["after"]["fault"].asUInt(), 0u);
  EXPECT_EQ(doc["items"][6]["after"], doc["items"][6]["check"]);
}

// jsoncpp objects keep their keys sorted, so each expected list is alphabetical, and any added or
// dropped key fails here.
TEST(JsonReport, DocumentHoldsTheListedFieldsOnly) {
  const Json::Value doc = ReportOf(MakeRun("fix", {CheckPass({{4, 1}}), RepairPass({{4, kStateSound}}), CheckPass({})}));
  EXPECT_EQ(doc.getMemberNames(), (std::vector<std::string>{"command", "exit_code", "faults_remaining", "items",
                                                             "passes", "rounds"}));
  EXPECT_EQ(doc["passes"][0].getMemberNames(), (std::vector<std::string>{"elapsed_ms", "mode", "records"}));
  EXPECT_EQ(doc["passes"][0]["records"][0].getMemberNames(),
            (std::vector<std::string>{"code", "extra", "flags", "item_id", "kind", "last", "pace", "percent", "state",
                                      "tally"}));
  EXPECT_EQ(doc["items"][4].getMemberNames(),
            (std::vector<std::string>{"after", "check", "id", "name", "repair", "rounds"}));
  EXPECT_EQ(doc["items"][4]["repair"].getMemberNames(), (std::vector<std::string>{"ran", "result", "state"}));
  EXPECT_EQ(doc["items"][4]["rounds"][0].getMemberNames(), (std::vector<std::string>{"after", "ran", "result"}));
  EXPECT_EQ(doc["items"][4]["check"].getMemberNames(), (std::vector<std::string>{"fault", "meanings"}));
}

// In round 1 IP configuration reports success, DHCP reports it needs a restart and the hosts file
// reports failure; round 2 repairs only IP configuration and DHCP. The item's result comes from
// its last repair record and its state from the final check. So DHCP shows reported-success and
// fixed, while its round 1 entry keeps service-not-running.
TEST(JsonReport, RepairMemberSaysWhetherTheRepairRanWhatItReportedAndWhatTheCheckAfterFound) {
  const Json::Value doc = ReportOf(MakeRun(
      "fix", {CheckPass({{1, 1}, {2, 4}, {4, 1}}),
              RepairPass({{1, kStateSound}, {2, kStateRepairNeedsRestart}, {4, kStateRepairFailed}}),
              CheckPass({{1, 1}, {2, 4}}), RepairPass({{1, kStateSound}, {2, kStateSound}}), CheckPass({{1, 1}})}));
  EXPECT_EQ(doc["rounds"].asInt(), 2);
  const struct {
    int id;
    bool ran;
    const char* result;  // null: JSON null
    const char* state;
  } cases[] = {
      {0, false, nullptr, "sound"},
      {1, true, "reported-success", "still-faulty"},
      {2, true, "reported-success", "fixed"},
      // Reported a failure in round 1, yet the check after it found the item sound.
      {4, true, "reported-failure", "fixed"},
  };
  for (const auto& c : cases) {
    const Json::Value& repair = doc["items"][c.id]["repair"];
    EXPECT_EQ(repair["ran"].asBool(), c.ran) << c.id;
    if (c.result == nullptr) {
      EXPECT_TRUE(repair["result"].isNull()) << c.id << " " << repair["result"];
    } else {
      EXPECT_EQ(repair["result"].asString(), c.result) << c.id;
    }
    EXPECT_EQ(repair["state"].asString(), c.state) << c.id;
  }
  // A whole pass speaks for no single item: no result.
  const Json::Value all = ReportOf(MakeRun(
      "repair-all", {CheckPass({{2, 4}}), testing::WholePass(kModeRepairAll, kStateRepairAllSound), CheckPass({{2, 4}})}));
  // A repair-all pass counts as a repair that ran for the item, but its result stays null.
  EXPECT_TRUE(all["items"][2]["repair"]["ran"].asBool());
  EXPECT_TRUE(all["items"][2]["repair"]["result"].isNull());
  EXPECT_EQ(all["items"][2]["repair"]["state"].asString(), "still-faulty");
  const Json::Value& dhcpRounds = doc["items"][2]["rounds"];
  ASSERT_EQ(dhcpRounds.size(), 2u);
  EXPECT_EQ(dhcpRounds[0]["result"].asString(), "service-not-running");
  EXPECT_EQ(dhcpRounds[0]["after"]["fault"].asUInt(), 4u);
  EXPECT_EQ(dhcpRounds[1]["after"]["fault"].asUInt(), 0u);
  const Json::Value& hostsRounds = doc["items"][4]["rounds"];
  EXPECT_EQ(hostsRounds[0]["result"].asString(), "reported-failure");
  // The hosts file was fixed after round 1, so round 2 did not repair it and its entry reads ran
  // false.
  EXPECT_FALSE(hostsRounds[1]["ran"].asBool());
  EXPECT_EQ(doc["faults_remaining"].asInt(), 1);
}

// The text opens with the object's brace and ends with its closing brace plus one line break, so
// nothing precedes or follows the single object.
TEST(JsonReport, TextIsOneDocumentEndingInALineBreak) {
  const report::Run run = MakeRun("check", {CheckPass({})});
  const std::string text = JsonReport(run, Summarize(run));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.substr(text.size() - 2), "}\n");
}

}  // namespace
}  // namespace report
}  // namespace QV
