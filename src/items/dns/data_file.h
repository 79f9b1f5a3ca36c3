// The reader of the module's data container: an 80-byte header followed by a payload that is
// scrambled byte by byte. The module only reads such files. Every field of the header is outside
// input: the reader checks it against the file it measured and never allocates more than the
// file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linkmend/refcount.h"
#include "os/types.h"

namespace QV {

constexpr std::uint32_t kDataFileHeaderSize = 80;
// Larger files are refused unread: the list they carry is small.
constexpr std::uint32_t kDataFileMaxSize = 1u << 20;

// The 80 header bytes as 20 little-endian words.
struct DataFileHeader {
  std::uint32_t words[kDataFileHeaderSize / 4] = {};
};

// The file and memory operations the reader works through. Each entry point fails with -1 when
// one of them is missing; tests replace one to count calls or make it fail.
struct DataFileIo {
  // A block of length bytes, or null when there is no memory (length 0 gives null too).
  std::function<std::unique_ptr<std::uint8_t[]>(std::uint32_t length)> allocate;
  // Opens path for binary reading; InvalidHandle() on failure.
  std::function<os::Handle(const std::wstring& path)> open;
  std::function<void(os::Handle file)> close;
  // The file's size in bytes, -1 on failure.
  std::function<std::int64_t(os::Handle file)> size;
  // Rewinds, then reads exactly length bytes; false on a short read.
  std::function<bool(os::Handle file, std::uint8_t* into, std::uint32_t length)> readAll;

  // The operations on the current machine's files.
  static DataFileIo Default();
  bool complete() const { return allocate && open && close && size && readAll; }
};

// Result codes of the reader's steps; Load reduces them to true or false.
enum DataFileResult : int {
  kDataFileOk = 0,
  kDataFileBadArguments = -1,  // bad arguments, a missing operation, or nothing to decode
  kDataFileOpenFailed = -2,
  kDataFileDecodeFailed = -3,  // unknown method or no memory while decoding
  kDataFileReadFailed = -4,    // size or read failure
  kDataFileNoRoom = -6,        // no memory while reading, or the payload does not fit the destination
  kDataFileBadHeader = -7,     // shorter than the header, a header check failed, or a size mismatch
  kDataFileDecodingFailed = -9,
};

// Reads and checks the header of the file at path; *fileSize receives the measured size.
int ReadDataFileHeader(const DataFileIo& io, const std::wstring& path, DataFileHeader* header,
                       std::uint32_t* fileSize);
// The decoding of payload with a method (0 to 3) and key byte. False for an unknown method or an
// empty payload.
bool DecodeDataFilePayload(std::uint32_t method, std::uint8_t key, const std::uint8_t* payload, std::uint32_t length,
                           std::vector<std::uint8_t>* decoded);

class QVDataFile : private QVNonCopyable {
 public:
  QVDataFile() = default;
  virtual ~QVDataFile();

  // Reads the container at path. True when the decoded payload is loaded.
  bool Load(const std::wstring& path);
  bool Load(const std::wstring& path, const DataFileIo& io);
  // The loaded payload; empty when nothing is loaded.
  std::string GetData() const;

  std::uint64_t headerValueA() const { return valueA_; }
  std::uint32_t headerValueB() const { return valueB_; }

 private:
  void Clear();

  std::uint64_t valueA_ = 0;
  std::uint32_t valueB_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;
  std::uint32_t size_ = 0;
};

}  // namespace QV
