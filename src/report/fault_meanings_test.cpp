/*
 * Tests the fault-meaning text with tables of item ids and words. Each produced line is matched
 * against an expected substring, in order, so a catalogue's wording may change around those
 * phrases without failing. The cases cover items 0 to 6, the pass id 7, an id below 0, zero words,
 * single bits, several bits, joint bit entries and bits no item defines. Further tests cover the
 * advice and repair-help rules.
 */
#include "report/fault_meanings.h"

#include <gtest/gtest.h>

namespace QV {
namespace report {
namespace {

struct DecodeCase {
  int32_t itemId;
  uint32_t word;
  std::vector<std::string> expected;  // substrings, one per meaning, in order
};

void ExpectMeanings(const std::vector<std::string>& actual, const DecodeCase& c) {
  // ASSERT_EQ returns from this helper on a size mismatch, so the substring checks run only when
  // the counts agree.
  ASSERT_EQ(actual.size(), c.expected.size()) << "item " << c.itemId << " word 0x" << std::hex << c.word;
  for (size_t i = 0; i < actual.size(); ++i) {
    // find makes each expectation a substring match, not an equality.
    EXPECT_NE(actual[i].find(c.expected[i]), std::string::npos)
        << "item " << c.itemId << " word 0x" << std::hex << c.word << ": \"" << actual[i] << "\" lacks \""
        << c.expected[i] << "\"";
  }
}

TEST(FaultMeanings, CheckWordsDecodeBitByBitWithTheItemsOwnMeanings) {
  const DecodeCase cases[] = {
      {0, 0, {}},
      {0, 0x1, {"no network card"}},
      {0, 0x2, {"cable is unplugged"}},
      {0, 0x4, {"none of them is usable"}},
      {0, 0x8, {"wireless link is down"}},
      {1, 0x1, {"link-local"}},
      {1, 0x7, {"link-local", "outside its subnet", "did not answer ARP"}},
      {2, 0x1, {"\"EnableDHCP\""}},
      {2, 0x6, {"\"DependOnService\"", "neither running nor starting"}},
      {3, 0x2, {"suspicious DNS server list"}},
      {3, 0x4, {"did not resolve"}},
      {4, 0x1, {"hosts file holds lines"}},
      {5, 0x1, {"proxy server or an automatic configuration script"}},
      {6, 0x1, {"HTTP probe"}},
      // Bits an item does not define are shown, not dropped.
      {3, 0x1, {"unknown bit 0x1"}},
      {4, 0x3, {"hosts file holds lines", "unknown bit 0x2"}},
      {0, 0x80000010u, {"unknown bit 0x10", "unknown bit 0x80000000"}},
      {7, 0x1, {"unknown bit 0x1"}},
      {-1, 0x2, {"unknown bit 0x2"}},
  };
  for (const DecodeCase& c : cases) ExpectMeanings(CheckFaultMeanings(c.itemId, c.word), c);
}

TEST(FaultMeanings, RepairWordsNameWhatIsStillWrong) {
  const DecodeCase cases[] = {
      {1, 0, {}},
      // The connection item's "nothing renewed" word is one meaning, not two unknown bits.
      {1, 0xC0000000u, {"no DHCP lease was released and renewed"}},
      {1, 0x40000000u, {"unknown bit 0x40000000"}},
      {2, 0x10007, {"switched back to DHCP", "could not be written", "opened or reconfigured",
                    "did not reach the running state"}},
      {3, 0x1, {"adapter was not found"}},
      {4, 0x1, {"could not be rewritten"}},
      {5, 0x1, {"direct access"}},
      {6, 0x1, {"still does not answer"}},
      // The adapter link item repairs nothing, so every bit is unexpected.
      {0, 0x1, {"unknown bit 0x1"}},
  };
  for (const DecodeCase& c : cases) ExpectMeanings(RepairResultMeanings(c.itemId, c.word), c);
}

TEST(FaultMeanings, ItemNamesCoverTheItemsAndThePass) {
  EXPECT_STREQ(ItemName(0), "adapter link");
  EXPECT_STREQ(ItemName(1), "IP configuration");
  EXPECT_STREQ(ItemName(4), "hosts file");
  EXPECT_STREQ(ItemName(6), "web reachability");
  EXPECT_STREQ(ItemName(7), "pass");
  // An id past the pass and an id below 0 both fall back to the same name.
  EXPECT_STREQ(ItemName(8), "unknown item");
  EXPECT_STREQ(ItemName(-1), "unknown item");
}

TEST(FaultMeanings, EveryItemHasAdviceForEachOfItsCheckBits) {
  const struct {
    int32_t itemId;
    uint32_t fault;
    const char* advice;  // a substring of the advice
  } cases[] = {
      {0, 0x1, "network card is installed"},
      {0, 0x2, "plug the network cable in"},
      {0, 0x4, "network card is installed"},
      {0, 0x8, "reconnect to the wireless network"},
      {1, 0x1, "hands out addresses"},
      {1, 0x2, "address, mask and gateway"},
      {1, 0x4, "router is on"},
      // Several bits: the first bit's advice.
      {1, 0x6, "address, mask and gateway"},
      {2, 0x1, "obtain its address automatically"},
      {2, 0x2, "as an administrator"},
      {2, 0x4, "\"DHCP Client\" service"},
      {3, 0x2, "DNS servers to automatic"},
      {3, 0x4, "DNS servers of the adapter and of the router"},
      {4, 0x1, "edit the hosts file"},
      {5, 0x1, "turn the proxy off"},
      {6, 0x1, "network beyond this machine"},
  };
  for (const auto& c : cases) {
    // For item 1 with 0x6, bits 0x2 and 0x4 are both set and the advice for 0x2 is expected, the
    // table's first matching entry.
    EXPECT_NE(Advice(c.itemId, c.fault).find(c.advice), std::string::npos)
        << "item " << c.itemId << " fault 0x" << std::hex << c.fault << ": " << Advice(c.itemId, c.fault);
  }
  // A zero fault, an undefined bit and the pass id all give no advice.
  EXPECT_EQ(Advice(4, 0), "");
  EXPECT_EQ(Advice(3, 0x1), "");  // a bit the item does not define
  EXPECT_EQ(Advice(7, 0x1), "");
  // RepairAdvice is keyed on the repair's word: bit 0x10000 of item 2 is expected to point to a
  // restart, while item 4's word 0x1 has no advice.
  EXPECT_NE(RepairAdvice(2, 0x10000).find("restart Windows"), std::string::npos);
  EXPECT_EQ(RepairAdvice(4, 0x1), "");
}

TEST(FaultMeanings, TheStrongRepairHelpsTheAdapterAndAddressItemsOnly) {
  // With bit 0x4, only ids 1 to 3 are expected to benefit; the loop starts at 1 because item 0 is
  // checked bit by bit below.
  for (int32_t id = 1; id < kItemCount; ++id) EXPECT_EQ(StrongRepairHelps(id, 0x4), id <= 3) << id;
  // It selects no adapter that is not there and plugs no cable in.
  EXPECT_TRUE(StrongRepairHelps(0, 0x4));
  EXPECT_FALSE(StrongRepairHelps(0, 0x1));
  EXPECT_FALSE(StrongRepairHelps(0, 0x2));
  EXPECT_FALSE(StrongRepairHelps(0, 0x8));
  // A zero word and the pass id never call for the strong repair.
  EXPECT_FALSE(StrongRepairHelps(1, 0));
  EXPECT_FALSE(StrongRepairHelps(7, 0x1));
  // Only the cable and the web beyond this machine are beyond the items' own repairs.
  for (int32_t id = 0; id < kItemCount; ++id) EXPECT_EQ(RepairIsTheAnswer(id), id != 0 && id != 6) << id;
}

}  // namespace
}  // namespace report
}  // namespace QV
