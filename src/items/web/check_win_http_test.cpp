/*
 * Tests the HTTP probe against a simulated WinHTTP. It covers host choice by tick count,
 * reachability across HTTP statuses, the proxy chosen from the user's settings and the detection
 * results, handle cleanup after each failing call, and the probe hosts data file. Most tests make
 * every host answer, then inspect the opens, proxy queries, requests and closes that the simulator
 * recorded, together with the probe's log lines as read through DetailMessages.
 */
#include "items/web/check_win_http.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/log.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimWeb;
using Texts = std::vector<std::wstring>;

// Asserts that every statement is at the probe's detail level and under its function name, then
// returns only the messages, in order.
Texts DetailMessages(const QV::testing::ScopedLogCapture& log) {
  Texts texts;
  for (const auto& statement : log.statements()) {
    EXPECT_EQ(5u, statement.level);
    EXPECT_EQ(L"QV::QVCheckWinHttp::IsWinHttpConnectOk", statement.function);
    texts.push_back(statement.message);
  }
  return texts;
}

TEST(CheckWinHttpTest, PickProbeHostFollowsTheTickCount) {
  ScopedMachineForTesting machine;
  std::vector<std::wstring> hosts;
  // Six consecutive ticks walk through the five hosts and wrap back to the first.
  for (std::uint32_t tick : {1000u, 1001u, 1002u, 1003u, 1004u, 1005u}) {
    machine->kernel().SetTickCount(tick);
    hosts.push_back(QVCheckWinHttp::PickProbeHost());
  }
  EXPECT_EQ((Texts{kProbeHosts[0], kProbeHosts[1], kProbeHosts[2], kProbeHosts[3], kProbeHosts[4], kProbeHosts[0]}),
            hosts);
}

// Four statuses, errors included, all count as reachable, since only the header query is checked.
TEST(CheckWinHttpTest, AnyHttpStatusCountsAsReachable) {
  for (int status : {200, 301, 404, 500}) {
    ScopedMachineForTesting machine;
    QV::testing::ScopedLogCapture log;
    // Tick 1002 selects entry 2, the only host given an answer here.
    machine->kernel().SetTickCount(1002);
    machine->sim_web().SetHostAnswer(kProbeHosts[2], {SimWeb::HostAnswer::kResponds, status});
    EXPECT_TRUE(QVCheckWinHttp::IsWinHttpConnectOk()) << status;
    // Exactly one request is made: the HEAD to the root on port 80.
    EXPECT_EQ(Texts{L"HEAD " + std::wstring(kProbeHosts[2]) + L":80/ HTTP/1.1"}, machine->sim_web().requests());
    EXPECT_EQ((Texts{L"QVCheckWinHttp::IsWinHttpConnectOk()", L"WinHttpQueryHeaders OK!"}), DetailMessages(log));
    // Both sessions (detection and probe) and the probe's connection and request are closed.
    EXPECT_EQ(0u, machine->sim_web().OpenHandleCount());
  }
}

// One proxy scenario: the user's settings or their failure, the detection outcome, then the
// expected detection flags and the options of the probe's session.
struct ProxyCase {
  const char* name;
  bool ieQueryFails;
  os::IeProxyConfig ie;
  bool detectionSucceeds;
  os::ProxyInfo detected;
  std::uint32_t detectionError;
  // Expected
  std::uint32_t detectionFlags;  // 0: no detection tried
  std::uint32_t accessType;
  std::optional<std::wstring> proxy;
  std::optional<std::wstring> bypass;
  bool logsProxyData;
};

// Static settings alone skip detection; auto-detect settings or a failed settings query try
// detection once.
TEST(CheckWinHttpTest, ProxyChoiceFollowsTheUsersSettings) {
  os::IeProxyConfig staticProxy;
  staticProxy.proxy = L"proxy.corp:8080";
  staticProxy.proxyBypass = L"<local>";
  os::IeProxyConfig autoDetect;
  autoDetect.autoDetect = true;
  os::IeProxyConfig configUrl;
  configUrl.autoConfigUrl = L"http://wpad.corp/proxy.pac";
  configUrl.proxy = L"fallback:3128";
  os::ProxyInfo detectedProxy;
  detectedProxy.proxy = L"detected:80";
  detectedProxy.proxyBypass = L"*.corp";
  os::ProxyInfo bypassOnly;
  bypassOnly.proxyBypass = L"*.local";
  os::ProxyInfo nothing;

  // 12006 is the only failure code here that GetProxyData still reports as determined, so that
  // case logs proxy data yet opens with no proxy. The configuration URL case shows a failed lookup
  // falling back to the static proxy with no bypass list.
  const ProxyCase cases[] = {
      {"no settings", false, {}, false, {}, 12180, 0, os::kWinHttpAccessTypeNoProxy, std::nullopt, std::nullopt, false},
      {"static proxy and bypass", false, staticProxy, false, {}, 12180, 0, os::kWinHttpAccessTypeNamedProxy,
       L"proxy.corp:8080", L"<local>", true},
      {"detection finds a proxy", false, autoDetect, true, detectedProxy, 0, 1, os::kWinHttpAccessTypeNamedProxy,
       L"detected:80", L"*.corp", true},
      {"detection gives only a bypass list", false, autoDetect, true, bypassOnly, 0, 1,
       os::kWinHttpAccessTypeNamedProxy, std::nullopt, L"*.local", true},
      {"detection gives nothing", false, autoDetect, true, nothing, 0, 1, os::kWinHttpAccessTypeNoProxy,
       std::nullopt, std::nullopt, true},
      {"detection fails", false, autoDetect, false, {}, 12180, 1, os::kWinHttpAccessTypeNoProxy, std::nullopt,
       std::nullopt, false},
      {"detection fails on the bare host name", false, autoDetect, false, {}, 12006, 1,
       os::kWinHttpAccessTypeNoProxy, std::nullopt, std::nullopt, true},
      {"failed settings query counts as detection", true, {}, true, detectedProxy, 0, 1,
       os::kWinHttpAccessTypeNamedProxy, L"detected:80", L"*.corp", true},
      {"configuration URL fails, static proxy used", false, configUrl, false, {}, 12167, 2,
       os::kWinHttpAccessTypeNamedProxy, L"fallback:3128", std::nullopt, true},
  };
  for (const ProxyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    QV::testing::ScopedLogCapture log;
    // Tick 1000 picks entry 0, which is the host every detection query must name.
    machine->kernel().SetTickCount(1000);
    SimWeb& web = machine->sim_web();
    web.SetAllHostsAnswer({SimWeb::HostAnswer::kResponds, 200});
    if (c.ieQueryFails) {
      web.FailIeProxyConfig(5);
    } else {
      web.SetIeProxyConfig(c.ie);
    }
    if (c.detectionSucceeds) {
      web.SetProxyForUrlResult(c.detected);
    } else {
      web.FailProxyForUrl(c.detectionError);
    }
    EXPECT_TRUE(QVCheckWinHttp::IsWinHttpConnectOk());

    const std::vector<SimWeb::OpenCall> opens = web.opens();
    // In each case detection opens its own no-proxy session first, and then the probe opens one
    // with the chosen access type.
    ASSERT_EQ(2u, opens.size());
    EXPECT_EQ(L"ProxyDetect/1.0", opens[0].agent);
    EXPECT_EQ(os::kWinHttpAccessTypeNoProxy, opens[0].accessType);
    EXPECT_EQ(L"User Agent/1.0", opens[1].agent);
    EXPECT_EQ(c.accessType, opens[1].accessType);
    EXPECT_EQ(c.proxy, opens[1].proxy);
    EXPECT_EQ(c.bypass, opens[1].bypass);

    const std::vector<os::AutoProxyOptions> options = web.proxyOptions();
    if (c.detectionFlags == 0) {
      EXPECT_TRUE(options.empty());
    } else {
      ASSERT_EQ(1u, options.size());
      EXPECT_EQ(c.detectionFlags, options[0].flags);
      // 3 is DHCP and DNS-A detection together; the configuration URL case sets no detection type.
      EXPECT_EQ(c.detectionFlags == 1 ? 3u : 0u, options[0].autoDetectFlags);
      EXPECT_TRUE(options[0].autoLogonIfChallenged);
      EXPECT_EQ(c.detectionFlags == 2 ? c.ie.autoConfigUrl : std::nullopt, options[0].autoConfigUrl);
      // The bare host name, without a scheme.
      EXPECT_EQ(Texts{kProbeHosts[0]}, web.proxyQueries());
    }
    const Texts messages = DetailMessages(log);
    ASSERT_FALSE(messages.empty());
    // The second log line is the proxy-data line only when GetProxyData returned true.
    EXPECT_EQ(c.logsProxyData, messages.size() > 1 && messages[1] == L"isGetProxyData is TRUE");
  }
}

// An empty host is looked up as entry 3; the false result still leaves both outputs cleared of
// their old text.
TEST(CheckWinHttpTest, ProxyDetectionOfAnEmptyHostUsesTheDefaultPortal) {
  ScopedMachineForTesting machine;
  os::IeProxyConfig autoDetect;
  autoDetect.autoDetect = true;
  machine->sim_web().SetIeProxyConfig(autoDetect);
  std::wstring proxy = L"old";
  std::wstring bypass = L"old";
  EXPECT_FALSE(QVCheckWinHttp::GetProxyData(L"", &proxy, &bypass));
  EXPECT_EQ(L"", proxy);
  EXPECT_EQ(L"", bypass);
  EXPECT_EQ(Texts{kProbeHosts[3]}, machine->sim_web().proxyQueries());
}

// Each case fails one WinHTTP call and checks that the probe returns false, logs only what that
// step logs, and closes its handles newest first.
TEST(CheckWinHttpTest, EachFailingCallEndsTheProbeAndClosesWhatWasOpen) {
  struct FailureCase {
    SimWeb::Call call;
    std::uint32_t error;
    const wchar_t* logLine;  // null: no line beyond the first
    std::vector<std::string> closedByProbe;
  };
  const FailureCase cases[] = {
      {SimWeb::Call::kOpen, 12004, L"hSession == NULL", {}},
      {SimWeb::Call::kSetTimeouts, 87, L"WinHttpSetTimeouts failed, error:87", {"session"}},
      {SimWeb::Call::kConnect, 12005, nullptr, {"session"}},
      {SimWeb::Call::kOpenRequest, 12005, nullptr, {"connection", "session"}},
      {SimWeb::Call::kSendRequest, 12029, nullptr, {"request", "connection", "session"}},
      {SimWeb::Call::kReceiveResponse, 12002, nullptr, {"request", "connection", "session"}},
      {SimWeb::Call::kQueryHeaders, 12150, L"WinHttpQueryHeaders failed , error:12150",
       {"request", "connection", "session"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    ScopedMachineForTesting machine;
    QV::testing::ScopedLogCapture log;
    SimWeb& web = machine->sim_web();
    web.SetAllHostsAnswer({SimWeb::HostAnswer::kResponds, 200});
    // Detection makes its own session first; fail only the probe's calls.
    std::wstring proxy, bypass;
    QVCheckWinHttp::GetProxyData(L"x", &proxy, &bypass);
    // Closes caused by the preliminary call are left out of the comparison.
    const std::size_t closedBefore = web.closed().size();
    web.FailCall(c.call, c.error);
    EXPECT_FALSE(QVCheckWinHttp::IsWinHttpConnectOk());
    Texts expected = {L"QVCheckWinHttp::IsWinHttpConnectOk()"};
    if (c.logLine != nullptr) expected.push_back(c.logLine);
    EXPECT_EQ(expected, DetailMessages(log));
    std::vector<std::string> closed = web.closed();
    closed.erase(closed.begin(), closed.begin() + static_cast<std::ptrdiff_t>(closedBefore));
    // The probe's own detection session closes before the probe's handles whenever its Open
    // succeeded, so it is dropped here. The Open and SetTimeouts cases are handled apart because
    // detection makes those same calls.
    if (c.call != SimWeb::Call::kOpen && c.call != SimWeb::Call::kSetTimeouts) {
      closed.erase(closed.begin());  // the detection session of this probe
    }
    // For SetTimeouts only the last close, the probe's session, is compared.
    if (c.call == SimWeb::Call::kSetTimeouts) closed = {closed.back()};
    EXPECT_EQ(c.closedByProbe, closed);
    // Nothing is left open in any failure case.
    EXPECT_EQ(0u, web.OpenHandleCount());
  }
}

// A refusing host fails the probe before the header query, so only the entry line is logged.
TEST(CheckWinHttpTest, UnreachableHostFailsWithoutHeaderQuery) {
  ScopedMachineForTesting machine;
  QV::testing::ScopedLogCapture log;
  machine->sim_web().SetAllHostsAnswer({SimWeb::HostAnswer::kRefuses, 0});
  EXPECT_FALSE(QVCheckWinHttp::IsWinHttpConnectOk());
  EXPECT_EQ(Texts{L"QVCheckWinHttp::IsWinHttpConnectOk()"}, DetailMessages(log));
}

}  // namespace
}  // namespace QV

namespace QV {
namespace {

// The private network of the end-to-end runs maps these names to its loopback web server.
TEST(CheckWinHttpTest, ProbeHostsFileListsThePortalsInOrder) {
  // Only non-empty lines that don't start with # are names; they must match kProbeHosts entry by
  // entry, in order.
  std::ifstream file(LINKMEND_SOURCE_DIR "/data/probe-hosts.txt");
  ASSERT_TRUE(file.good());
  std::vector<std::string> names;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  ASSERT_EQ(static_cast<std::size_t>(kProbeHostCount), names.size());
  for (int i = 0; i < kProbeHostCount; ++i) EXPECT_EQ(std::wstring(names[i].begin(), names[i].end()), kProbeHosts[i]);
}

}  // namespace
}  // namespace QV
