// Reads a text file of unknown encoding into wide text: a byte-order mark names UTF-8, UTF-16 or
// UTF-32 of either byte order; without one, the code page is detected. One object serves one
// read: Open, ReadAll, Close.
#pragma once

#include <cstdint>
#include <string>

#include "os/unique_handle.h"

namespace QV {

class TextFile {
 public:
  // Files larger than this are not read (outside input is bounded).
  static constexpr std::uint64_t kMaxSize = 16u * 1024u * 1024u;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file for reading (shared for reading) and reads its byte-order mark.
  bool Open(const std::wstring& path);
  // The whole text after the mark; an empty file gives the empty text and true.
  bool ReadAll(std::wstring* text);
  void Close();

  int encoding() const { return encoding_; }
  int markLength() const { return markLength_; }
  std::int32_t detectedCodePage() const { return detectedCodePage_; }
  bool ok() const { return ok_; }

 private:
  int markLength_ = 0;
  os::UniqueFileHandle file_;
  int encoding_ = 19;
  bool ok_ = true;
  std::int32_t detectedCodePage_ = -1;
};

}  // namespace QV
