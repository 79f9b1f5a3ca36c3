/*
 * Checks the LINKMEND_LOG macro. A captured statement carries the macro's own line and the given
 * function, and its message expression runs once when logging is on and never when the logger is
 * silent. The macro also stands as one statement in an if-else.
 */
#include "support/log.h"

#include <gtest/gtest.h>

#include <string>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

constexpr const wchar_t* kFunction = L"QV::LogTest::Statement";

std::wstring Compose(int* calls) {
  ++*calls;
  return L"composed";
}

TEST(LogStatementMacroTest, CarriesItsOwnLineAndTheGivenFunction) {
  ScopedMachineForTesting machine;
  testing::ScopedLogCapture capture;
  int calls = 0;
  // The macro sits on the next line, so its recorded line is this value, and the second macro's is
  // one more.
  const int line = __LINE__ + 1;
  LINKMEND_LOG(kLogLevelDetail, kFunction, Compose(&calls));
  LINKMEND_LOG(kLogLevelStep, kFunction, L"fixed\r\n");
  ASSERT_EQ(2u, capture.statements().size());
  const auto first = capture.statements()[0];
  EXPECT_EQ(kLogLevelDetail, first.level);
  EXPECT_EQ(L"composed", first.message);
  EXPECT_EQ(kFunction, first.function);
  EXPECT_EQ(line, first.line);
  EXPECT_EQ(line + 1, capture.statements()[1].line);
  EXPECT_EQ(L"fixed\r\n", capture.statements()[1].message);
  EXPECT_EQ(1, calls);
}

TEST(LogStatementMacroTest, SilentLoggerComposesNothing) {
  ScopedMachineForTesting machine;  // no logger configuration: the logger is silent
  int calls = 0;
  LINKMEND_LOG(kLogLevelStep, kFunction, Compose(&calls));
  // One statement, also as the branch of an if with an else.
  if (calls == 0)
    LINKMEND_LOG(kLogLevelDetail, kFunction, Compose(&calls));
  else
    ADD_FAILURE();
  EXPECT_EQ(0, calls);
}

}  // namespace
}  // namespace QV
