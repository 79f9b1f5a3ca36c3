#include "items/hosts/anti_hijack_pins.h"

#include <json/json.h>

#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/code_page.h"
#include "support/config_store.h"
#include "support/locations.h"
#include "support/path_util.h"

namespace QV {
namespace {

constexpr const wchar_t kSettingsFile[] = L"DnsAntiHijack";
constexpr const wchar_t kSection[] = L"DnsConfigSection";
constexpr const wchar_t kKey[] = L"DnsConfigKey";

bool SettingsFileExists(const std::wstring& path) {
  os::Files& files = os::CurrentMachine().files();
  if (path.find_first_of(L"*?") != std::wstring::npos) {
    os::FindData data;
    os::UniqueFindHandle search(files.FindFirstFile(path, &data));
    return static_cast<bool>(search);
  }
  return files.GetFileAttributes(path) != os::kInvalidFileAttributes;
}

// The member's text when it is a non-empty string.
bool StringMember(const Json::Value& element, const char* name, std::wstring* text) {
  const Json::Value& member = element[name];
  if (!member.isString()) return false;
  *text = Utf8ToWide(member.asString());
  return !text->empty();
}

}  // namespace

bool ParseAntiHijackPins(const std::wstring& value, AntiHijackPins* pins) {
  if (value.empty()) return true;
  const std::string json = WideToUtf8(value);
  try {
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(json, root, false)) return false;
    if (root.size() == 0) return false;
    AntiHijackPins found = *pins;
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
      const Json::Value element = root[i];
      std::wstring name;
      std::wstring ip;
      if (!StringMember(element, "name", &name) || !StringMember(element, "ip", &ip)) continue;
      found[name] = ip;
    }
    pins->swap(found);
    return true;
  } catch (...) {
    // JsonCpp reports a root or element of the wrong kind (an object where an array belongs, a
    // number where an object belongs) by throwing: such a value is as good as invalid JSON.
    return false;
  }
}

bool LoadAntiHijackPins(AntiHijackPins* pins) {
  const std::wstring path = CombinePath(GetSuiteConfigDir(), kSettingsFile);
  if (!SettingsFileExists(path)) return true;
  std::wstring value;
  {
    ConfigStore store;
    if (!store.Load(path)) return false;
    value = store.GetString(kSection, kKey, L"");
    store.Clear();
  }
  return ParseAntiHijackPins(value, pins);
}

}  // namespace QV
