// The suite's keyed settings files: named sections holding named keys with string values. The
// file is UTF-8 text (a signature is allowed): "[section]" opens a section, "key=value" sets a
// key in it (the value is the rest of the line), lines starting with ";" or "#" are comments.
// Names compare exactly. Loading serialises with the suite's writers through a named mutex
// derived from the file's path, and retries while another process holds the file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "os/sync.h"

namespace QV {

class ConfigStore {
 public:
  // Settings files are small; a larger file is not loaded.
  static constexpr std::uint64_t kMaxFileSize = 1024u * 1024u;
  // Any process of the suite may hold the file's mutex; after this long the file counts as
  // unreadable.
  static constexpr std::uint32_t kMutexWaitMs = 30000;

  ConfigStore();
  ~ConfigStore();
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  // Replaces the store's contents with the file's; false (and an empty store) when it cannot be
  // read, or its mutex is still held by another owner after kMutexWaitMs.
  bool Load(const std::wstring& path);
  std::wstring GetString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue);
  void Clear();

  // The parse of a file's text into the store (used by Load).
  void Parse(const std::string& utf8);

 private:
  std::unique_ptr<os::CriticalSection> lock_;
  std::map<std::wstring, std::map<std::wstring, std::wstring>> sections_;
};

// The name of the mutex that serialises access to the settings file at path: the suite's prefix,
// ".", and a hash of the path without regard to ASCII case.
std::wstring ConfigStoreMutexName(const std::wstring& path);

}  // namespace QV
