/*
 * Reads a file in two stages over one kept handle: Open reads up to four leading bytes to find the
 * byte-order mark, and ReadAll reads everything after the mark and hands it to DecodeAfterMark.
 * ReadAll seeks past and decodes by the mark length and encoding that Open found, so it needs a
 * prior successful Open. Close resets that state.
 */
#include "support/text_file.h"

#include "os/machine.h"
#include "support/code_page_converter.h"

namespace QV {

bool TextFile::Open(const std::wstring& path) {
  // Closing first makes a reopen start from a fresh mark, encoding and refusal.
  Close();
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
  if (!file) return false;
  unsigned char head[4] = {0, 0, 0, 0};
  std::size_t count = 0;
  // Bytes are read one at a time, and the loop stops at the first failed or short read, so a
  // two-byte file gives count 2.
  for (; count < 4; ++count) {
    std::uint32_t read = 0;
    if (!files.ReadFile(file.get(), &head[count], 1, &read) || read != 1) break;
  }
  const ByteOrderMark mark = FindByteOrderMark(head, count);
  markLength_ = mark.length;
  encoding_ = mark.encoding;
  file_ = std::move(file);
  ok_ = true;
  return true;
}

bool TextFile::ReadAfterMark(std::string* data, std::wstring* text) {
  os::Files& files = os::CurrentMachine().files();
  std::uint64_t size = 0;
  if (!files.GetFileSize(file_.get(), &size)) {
    refusal_ = Refusal::kUnreadable;
    return false;
  }
  if (size > kMaxSize) {
    refusal_ = Refusal::kTooLarge;
    return false;
  }
  text->clear();
  data->clear();
  // A file no longer than its mark, such as a bare UTF-8 mark, gives empty data and true.
  if (size <= static_cast<std::uint64_t>(markLength_)) return true;
  // The cast cannot truncate because size is at most kMaxSize here.
  const std::uint32_t wanted = static_cast<std::uint32_t>(size) - static_cast<std::uint32_t>(markLength_);
  // The data with two zero bytes after it.
  data->assign(static_cast<std::size_t>(wanted) + 2, '\0');
  std::uint32_t read = 0;
  // Seeking to markLength_ makes the read start just past the mark that Open consumed.
  if (!files.SetFilePointer(file_.get(), markLength_, os::kFileBegin, nullptr) ||
      !files.ReadFile(file_.get(), &(*data)[0], wanted, &read) || read > wanted) {
    refusal_ = Refusal::kUnreadable;
    return false;
  }
  data->resize(read);
  // Fewer bytes than the file holds: what was not read would be hidden.
  if (read != 0 && read < wanted) {
    refusal_ = Refusal::kIncomplete;
    return false;
  }
  return true;
}

bool TextFile::ReadAll(std::wstring* text, std::string* bytesAfterMark) {
  // Resetting first means every early return leaves ok_ false. An unopened object returns before
  // the text is touched.
  ok_ = false;
  refusal_ = Refusal::kNone;
  if (!file_) return false;
  std::string data;
  if (!ReadAfterMark(&data, text)) return false;
  DecodedText decoded;
  DecodeAfterMark(ByteOrderMark{markLength_, encoding_}, data.data(), data.size(), &decoded);
  text->swap(decoded.text);
  refusal_ = decoded.refusal;
  encoding_ = decoded.encoding;
  // detectedCodePage_ changes only when detection ran, so a marked file keeps the earlier value.
  if (decoded.codePage >= 0) detectedCodePage_ = decoded.codePage;
  ok_ = decoded.ok;
  if (bytesAfterMark != nullptr) bytesAfterMark->swap(data);
  return decoded.ok;
}

void TextFile::Close() {
  file_.reset();
  encoding_ = kEncodingUndetermined;
  ok_ = true;
  markLength_ = 0;
  refusal_ = Refusal::kNone;
}

}  // namespace QV
