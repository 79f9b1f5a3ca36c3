// WinINet's per-connection options of the default connection on both backends. The test switches
// the connection to a proxy and back to direct access; it runs in the test's own Wine prefix.
#include <optional>
#include <string>

#include "contract/contract_machine.h"
#include "os/internet_options.h"
#include "os/registry.h"
#include "os/unique_handle.h"

namespace contract {
namespace {

class InternetOptionsContractTest : public ContractTest {
 protected:
  void SetUp() override {
    os::ModuleHandle wininet = machine().libraries().LoadLibrary(L"wininet.dll");
    ASSERT_NE(nullptr, wininet);
    query_ = machine().libraries().GetProcAddress(wininet, "InternetQueryOptionW");
    set_ = machine().libraries().GetProcAddress(wininet, "InternetSetOptionW");
    ASSERT_NE(nullptr, query_);
    ASSERT_NE(nullptr, set_);
    saved_ = Query(&savedFlags_, &savedServer_);
  }

  // The prefix is shared with later runs: what a failed assertion left is put back.
  void TearDown() override {
    if (saved_) Set(savedFlags_, savedServer_);
  }

  os::InternetOptions& options() { return machine().internet(); }

  // Flags and proxy server of the default connection, asked as the browser item asks.
  bool Query(std::uint32_t* flags, std::optional<std::wstring>* server) {
    os::PerConnOptionList list;
    for (std::uint32_t option : {os::kPerConnAutoconfigUrl, os::kPerConnAutodiscoveryFlags, os::kPerConnFlags,
                                 os::kPerConnProxyBypass, os::kPerConnProxyServer}) {
      list.options.push_back(os::PerConnOption{option, 0, std::nullopt});
    }
    if (!options().CallQueryPerConnectionOptions(query_, &list, os::kPerConnOptionListSize)) return false;
    *flags = list.options[2].number;
    *server = list.options[4].text;
    return true;
  }

  bool Set(std::uint32_t flags, const std::optional<std::wstring>& server) {
    os::PerConnOptionList list;
    list.options.push_back(os::PerConnOption{os::kPerConnFlags, flags, std::nullopt});
    if (server) list.options.push_back(os::PerConnOption{os::kPerConnProxyServer, 0, server});
    return options().CallSetPerConnectionOptions(set_, os::kInternetOptionPerConnectionOption, list,
                                                 os::kPerConnOptionListSize);
  }

  os::EntryPoint query_ = nullptr;
  os::EntryPoint set_ = nullptr;
  bool saved_ = false;
  std::uint32_t savedFlags_ = 0;
  std::optional<std::wstring> savedServer_;
};

TEST_F(InternetOptionsContractTest, DefaultConnectionSwitchesBetweenProxyAndDirect) {
  std::uint32_t flags = 0;
  std::optional<std::wstring> server;
  ASSERT_TRUE(Query(&flags, &server));
  // A new user: direct access (with automatic detection on Windows and the sim; Wine's fresh
  // prefix reports 0x1 alone).
  EXPECT_EQ(os::kProxyTypeDirect, flags & (os::kProxyTypeDirect | os::kProxyTypeProxy));

  ASSERT_TRUE(Set(os::kProxyTypeDirect | os::kProxyTypeProxy, std::wstring(L"127.0.0.1:3128")));
  ASSERT_TRUE(Query(&flags, &server));
  EXPECT_EQ(os::kProxyTypeProxy, flags & os::kProxyTypeProxy);
  EXPECT_EQ(std::wstring(L"127.0.0.1:3128"), server);

  ASSERT_TRUE(Set(os::kProxyTypeDirect, std::nullopt));
  ASSERT_TRUE(Query(&flags, &server));
  EXPECT_EQ(os::kProxyTypeDirect, flags & (os::kProxyTypeDirect | os::kProxyTypeProxy | os::kProxyTypeAutoProxyUrl));
}

// The switch and the server are kept in the current user's Internet settings, where the journal
// reads them and undo writes them back.
TEST_F(InternetOptionsContractTest, TheProxySwitchIsKeptInTheInternetSettings) {
  const std::wstring settings = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  const auto value = [&](const wchar_t* name) {
    os::RegKey key = nullptr;
    os::RegValue read;
    if (machine().registry().OpenKey(os::HkeyCurrentUser(), settings, os::kKeyRead, &key) != os::kErrorSuccess) {
      return std::optional<os::RegValue>();
    }
    os::UniqueRegKey owned(key);
    if (machine().registry().QueryValue(key, name, 1024, &read) != os::kErrorSuccess) return std::optional<os::RegValue>();
    return std::optional<os::RegValue>(read);
  };
  ASSERT_TRUE(Set(os::kProxyTypeDirect | os::kProxyTypeProxy, std::wstring(L"198.51.100.80:3128")));
  std::optional<os::RegValue> enable = value(L"ProxyEnable");
  ASSERT_TRUE(enable.has_value());
  EXPECT_EQ(1u, os::RegDataDword(enable->data));
  const std::optional<os::RegValue> server = value(L"ProxyServer");
  ASSERT_TRUE(server.has_value());
  EXPECT_EQ(L"198.51.100.80:3128", os::RegDataString(server->data));

  ASSERT_TRUE(Set(os::kProxyTypeDirect, std::nullopt));
  enable = value(L"ProxyEnable");
  ASSERT_TRUE(enable.has_value());
  EXPECT_EQ(0u, os::RegDataDword(enable->data));
}

TEST_F(InternetOptionsContractTest, SettingsChangedIsAccepted) {
  EXPECT_TRUE(options().CallSetOption(set_, os::kInternetOptionSettingsChanged));
  const bool refreshed = options().CallSetOption(set_, os::kInternetOptionRefresh);
  // Windows and the sim accept the refresh; Wine 8.0 answers FALSE (not copied into the sim).
  if (simulated()) {
    EXPECT_TRUE(refreshed);
  }
}

}  // namespace
}  // namespace contract
