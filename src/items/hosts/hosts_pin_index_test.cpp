#include "items/hosts/hosts_pin_index.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/text_util.h"

namespace QV {
namespace {

// The line rule's comparison pin by pin, as the index must answer it.
bool MatchesSomePin(const AntiHijackPins& pins, const std::wstring& squeezed) {
  for (const auto& pin : pins) {
    if (EqualsIgnoringLetterCase(pin.second + pin.first, squeezed)) return true;
  }
  return false;
}

TEST(HostsPinIndexTest, AnswersAsTheWalkOverEveryPin) {
  using namespace std::string_literals;
  os::sim::ScopedMachineForTesting machine;
  const AntiHijackPins pins = {
      {L"B\u00dcCHER.test", L"10.0.0.9"},
      {L"\u03a3\u03b5\u03c1\u03b2\u03b5\u03c1.test", L"10.0.0.10"},  // Σερβερ
      {L"Update.Example.com", L"10.0.0.5"},
      {L"5example.com", L"1.2.3.4"},
      {L"UPPER.test", L"10.0.0.7"},
      {L"b.test", L"10.0.0.8"},
      {L"a.test", L"9.9.9.9\0x"s},  // the comparison of terminated texts stops at the zero
  };
  const HostsPinIndex index(pins);
  const struct {
    std::wstring squeezed;  // as the rule hands it over: squeezed and lower-cased
    bool matches;
  } cases[] = {
      {L"10.0.0.5update.example.com", true},
      // No blank is left to end the address: this is the pin of "5example.com" to 1.2.3.4,
      // which a look-up by host name alone would not find.
      {L"1.2.3.45example.com", true},
      {L"1.2.3.4example.com", false},
      {L"1.2.3.455example.com", false},
      {L"10.0.0.5update.example.co", false},
      {L"10.0.0.5update.example.com.", false},
      {L"10.0.0.7upper.test", true},
      {L"10.0.0.8upper.test", false},  // an address of another pin
      {L"update.example.com10.0.0.5", false},
      {L"", false},
      {L"9.9.9.9\0xa.test"s, true},
      {L"9.9.9.9\0yb.test"s, true},  // same length, same text up to the zero
      {L"9.9.9.9\0xa.tes"s, false},
      // Every letter folds, not only ASCII ones.
      {L"10.0.0.9b\u00fccher.test", true},
      {L"10.0.0.9bucher.test", false},
      {L"10.0.0.10\u03c3\u03b5\u03c1\u03b2\u03b5\u03c1.test", true},
  };
  for (const auto& c : cases) {
    const std::string label = testing::PrintToString(c.squeezed);
    EXPECT_EQ(c.matches, MatchesSomePin(pins, c.squeezed)) << label;
    std::wstring folded = c.squeezed;
    HostsPinIndex::Fold(folded);
    EXPECT_EQ(c.matches, index.Matches(folded)) << label;
  }
  EXPECT_FALSE(HostsPinIndex().Matches(L"10.0.0.5update.example.com"));
}

}  // namespace
}  // namespace QV
