// Reads a text file of unknown encoding into wide text: a byte-order mark names UTF-8, UTF-16 or
// UTF-32 of either byte order; without one, the code page is detected (text_bytes.h holds the
// rules for each encoding). One object serves one read: Open, ReadAll, Close.
#pragma once

#include <cstdint>
#include <string>

#include "os/unique_handle.h"
#include "support/text_bytes.h"

namespace QV {

class TextFile {
 public:
  // Files larger than this are not read (outside input is bounded).
  static constexpr std::uint64_t kMaxSize = 16u * 1024u * 1024u;

  using Refusal = TextRefusal;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file for reading (shared for reading) and reads its byte-order mark.
  bool Open(const std::wstring& path);
  // The whole text after the mark; an empty file gives the empty text and true. A file with
  // content that gives no text has a refusal saying why. bytesAfterMark, when given, receives
  // the bytes after the mark as read.
  bool ReadAll(std::wstring* text, std::string* bytesAfterMark = nullptr);
  void Close();

  int encoding() const { return encoding_; }
  int markLength() const { return markLength_; }
  std::int32_t detectedCodePage() const { return detectedCodePage_; }
  bool ok() const { return ok_; }
  Refusal refusal() const { return refusal_; }

 private:
  // The bytes after the mark into *data (the text is emptied once the size allows a read); false
  // with a refusal when they cannot all be read.
  bool ReadAfterMark(std::string* data, std::wstring* text);

  int markLength_ = 0;
  os::UniqueFileHandle file_;
  int encoding_ = 19;
  bool ok_ = true;
  std::int32_t detectedCodePage_ = -1;
  Refusal refusal_ = Refusal::kNone;
};

}  // namespace QV
