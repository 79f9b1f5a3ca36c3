#include "support/log_config.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/code_page.h"
#include "support/text_util.h"
#include "support/xml_depth.h"

namespace QV {
namespace {

using Node = rapidxml::xml_node<char>;

// The C library's decimal conversion: leading digits, 0 when there are none; a negative value
// becomes a large unsigned one. Out-of-range values are clamped to 32 bits on every build.
std::int32_t DecimalValue(const char* text) {
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<std::int32_t>(value);
}

std::wstring NameOf(const Node* node) {
  const rapidxml::xml_attribute<char>* name = node->first_attribute("Name");
  return name != nullptr ? Utf8ToWide(std::string(name->value(), name->value_size())) : std::wstring();
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareNoCase(a.c_str(), b.c_str(), std::max(a.size(), b.size())) == 0;
}

// Visits the first child element named tag and every node after it, whatever its name or kind;
// each whose Name matches applies its attributes. A node without a Name attribute, text included,
// has the empty name. Returns the last matched node, or null.
Node* LookUpEntry(Node* parent, const char* tag, const std::wstring& wanted, LogConfiguration* values) {
  Node* matched = nullptr;
  for (Node* node = parent->first_node(tag); node != nullptr; node = node->next_sibling()) {
    if (!SameName(NameOf(node), wanted)) continue;
    if (const auto* level = node->first_attribute("LogLevel")) {
      values->logLevel = static_cast<std::uint32_t>(DecimalValue(level->value()));
    }
    if (const auto* toFile = node->first_attribute("LogToFile")) values->logToFile = DecimalValue(toFile->value()) == 1;
    matched = node;
  }
  return matched;
}

}  // namespace

bool ParseLogConfiguration(char* text, const std::wstring& exeName, LogConfiguration* configuration) {
  // A document nested deeper than any configuration would exhaust the parser's stack.
  if (!IsXmlNestingWithin(text, kXmlMaxDepth)) return false;
  rapidxml::xml_document<char> document;
  try {
    document.parse<0>(text);
  } catch (...) {
    return false;
  }
  Node* root = document.first_node("Root");
  if (root == nullptr) return false;
  LogConfiguration values;
  Node* global = LookUpEntry(root, "Global", std::wstring(), &values);
  if (global == nullptr) return false;
  LookUpEntry(global, "Exe", exeName, &values);
  *configuration = values;
  return true;
}

bool LoadLogConfiguration(const std::wstring& path, const std::wstring& exeName, LogConfiguration* configuration) {
  os::Files& files = os::CurrentMachine().files();
  os::FileAttributeData data;
  if (!files.GetFileAttributesEx(path, &data) || data.size == 0 || data.size > kLogConfigurationMaxSize) {
    return false;
  }
  const std::uint32_t size = static_cast<std::uint32_t>(data.size);
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
  if (!file.valid()) return false;
  std::vector<char> buffer(static_cast<std::size_t>(size) + 3, '\0');
  std::uint32_t read = 0;
  if (!files.ReadFile(file.get(), buffer.data(), size, &read) || read != size) return false;
  file.reset();
  return ParseLogConfiguration(buffer.data(), exeName, configuration);
}

}  // namespace QV
