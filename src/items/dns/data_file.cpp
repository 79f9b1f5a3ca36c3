/*
 * Reads a data container in stages. ReadDataFileHeader opens the file, measures it, reads the
 * first 80 bytes as little-endian words and checks them against the measured size.
 * ReadDecodedPayload repeats that step, then reads the whole file and unscrambles the bytes after
 * the header. QVDataFile::Load drives both stages and keeps the result. All file and memory access
 * goes through a DataFileIo, and OpenFile closes each handle it opened, so each stage reopens and
 * re-measures the file instead of relying on an earlier stage.
 */
#include "items/dns/data_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "os/machine.h"

namespace QV {
namespace {

// Word indices of the header.
constexpr int kMagic = 0;
// Words 1 and 9 must both hold 80, so the payload always starts right after the header.
constexpr int kHeaderSize = 1;
constexpr int kValueALow = 2;
constexpr int kValueAHigh = 3;
constexpr int kValueB = 4;
constexpr int kFileSize = 6;
constexpr int kPayloadOffset = 9;
constexpr int kSizingWord = 10;
constexpr int kMethod = 11;
constexpr int kKeyWord = 12;
// Only the low byte of word 12 is used as the key, and word 13 is the decoded length from which
// Load sizes its buffer.
constexpr int kPlainLength = 13;

// Methods 0 to 3 are the four cases of DecodeDataFilePayload.
constexpr std::uint32_t kMaxMethod = 3;

// Reinterprets a word as signed, so any word at or above 0x80000000 is negative: 0xFFFFFFF0
// becomes -16 and fails the file-size check.
std::int32_t Signed(std::uint32_t word) { return static_cast<std::int32_t>(word); }

bool MagicAccepted(const std::uint8_t* bytes) {
  return std::memcmp(bytes, "ZEZI", 4) == 0 || std::memcmp(bytes, "Orvo", 4) == 0;
}

// The file-size word must equal the measured size exactly: a header claiming 109 bytes for a
// 110-byte file is refused.
bool HeaderAccepted(const std::uint8_t* bytes, const DataFileHeader& header, std::uint32_t measuredSize) {
  const std::uint32_t* w = header.words;
  return MagicAccepted(bytes) && w[kHeaderSize] == kDataFileHeaderSize && w[kPayloadOffset] == kDataFileHeaderSize &&
         Signed(w[kFileSize]) >= static_cast<std::int32_t>(kDataFileHeaderSize) && Signed(w[kSizingWord]) >= 0 &&
         Signed(w[kPlainLength]) >= 0 && w[kMethod] <= kMaxMethod &&
         static_cast<std::uint32_t>(Signed(w[kFileSize])) == measuredSize;
}

// Closes the file on every path.
class OpenFile {
 public:
  // Holds io by reference, so the DataFileIo must outlive the OpenFile.
  OpenFile(const DataFileIo& io, const std::wstring& path) : io_(io), file_(io.open(path)) {}
  ~OpenFile() {
    if (valid()) io_.close(file_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Both null and InvalidHandle count as not opened, and the destructor closes only a valid
  // handle.
  bool valid() const { return file_ != nullptr && file_ != os::InvalidHandle(); }
  os::Handle get() const { return file_; }

 private:
  const DataFileIo& io_;
  os::Handle file_;
};

// The measured size of an open file: a code, or kDataFileOk with *size set. Files larger than
// the reader accepts count as mis-sized.
int MeasureFile(const DataFileIo& io, os::Handle file, std::uint32_t* size) {
  const std::int64_t measured = io.size(file);
  if (measured < 0) return kDataFileReadFailed;
  // Sizes outside 80 bytes to 1 MiB stop here, before anything is allocated or read.
  if (measured < kDataFileHeaderSize || measured > kDataFileMaxSize) return kDataFileBadHeader;
  *size = static_cast<std::uint32_t>(measured);
  return kDataFileOk;
}

// Reads and checks the header, then reads the whole file and decodes its payload.
int ReadDecodedPayload(const DataFileIo& io, const std::wstring& path, std::vector<std::uint8_t>* decoded) {
  DataFileHeader header;
  std::uint32_t headerSize = 0;
  // This opens and checks the file once on its own, and the file is opened a second time below.
  const int code = ReadDataFileHeader(io, path, &header, &headerSize);
  if (code != kDataFileOk) return code;

  OpenFile file(io, path);
  if (!file.valid()) return kDataFileOpenFailed;
  std::uint32_t size = 0;
  const int measured = MeasureFile(io, file.get(), &size);
  if (measured != kDataFileOk) return measured;
  // The file may have changed since its header was read: the header's size must still hold.
  if (size != headerSize) return kDataFileBadHeader;
  // The whole file, header included, goes into one block, and since size is at least 80, allocate
  // is never asked for 0.
  std::unique_ptr<std::uint8_t[]> raw = io.allocate(size);
  if (raw == nullptr) return kDataFileNoRoom;
  if (!io.readAll(file.get(), raw.get(), size)) return kDataFileReadFailed;

  // Only the low byte of the key word counts: 0x1234565A gives the key 0x5A.
  const std::uint8_t key = static_cast<std::uint8_t>(header.words[kKeyWord] & 0xFF);
  // A file of exactly 80 bytes leaves an empty payload, which the decoder refuses, so the result
  // is kDataFileDecodingFailed.
  if (!DecodeDataFilePayload(header.words[kMethod], key, raw.get() + kDataFileHeaderSize,
                             size - kDataFileHeaderSize, decoded)) {
    return kDataFileDecodingFailed;
  }
  return kDataFileOk;
}

}  // namespace

DataFileIo DataFileIo::Default() {
  DataFileIo io;
  // A zero length gives null, and nothrow new gives null instead of throwing, so callers test the
  // block for null.
  io.allocate = [](std::uint32_t length) -> std::unique_ptr<std::uint8_t[]> {
    if (length == 0) return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[length]);
  };
  io.open = [](const std::wstring& path) {
    return os::CurrentMachine().files().CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0);
  };
  io.close = [](os::Handle file) { os::CurrentMachine().files().CloseHandle(file); };
  io.size = [](os::Handle file) -> std::int64_t {
    os::Files& files = os::CurrentMachine().files();
    std::uint64_t end = 0;
    // Seeks to the end to learn the size, and any size above 0x7FFFFFFF is reported as -1, which
    // MeasureFile turns into a read failure.
    if (!files.SetFilePointer(file, 0, os::kFileEnd, &end) || end > 0x7FFFFFFFu) return -1;
    return static_cast<std::int64_t>(end);
  };
  io.readAll = [](os::Handle file, std::uint8_t* into, std::uint32_t length) {
    os::Files& files = os::CurrentMachine().files();
    // Rewinds first, so every readAll starts at byte 0 whatever was read before.
    if (!files.SetFilePointer(file, 0, os::kFileBegin, nullptr)) return false;
    std::uint32_t read = 0;
    return files.ReadFile(file, into, length, &read) && read == length;
  };
  return io;
}

int ReadDataFileHeader(const DataFileIo& io, const std::wstring& path, DataFileHeader* header,
                       std::uint32_t* fileSize) {
  *header = DataFileHeader();
  *fileSize = 0;
  // A missing operation fails here, before any file is opened.
  if (!io.complete()) return kDataFileBadArguments;
  OpenFile file(io, path);
  if (!file.valid()) return kDataFileOpenFailed;
  std::uint32_t size = 0;
  const int measured = MeasureFile(io, file.get(), &size);
  if (measured != kDataFileOk) return measured;
  std::uint8_t bytes[kDataFileHeaderSize] = {};
  if (!io.readAll(file.get(), bytes, kDataFileHeaderSize)) return kDataFileReadFailed;

  DataFileHeader read;
  for (std::uint32_t i = 0; i < kDataFileHeaderSize / 4; ++i) {
    // The words are assembled little-endian: bytes 08 07 06 05 give the word 0x05060708.
    read.words[i] = static_cast<std::uint32_t>(bytes[4 * i]) | static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                    static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                    static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
  }
  if (!HeaderAccepted(bytes, read, size)) return kDataFileBadHeader;
  *header = read;
  *fileSize = size;
  return kDataFileOk;
}

bool DecodeDataFilePayload(std::uint32_t method, std::uint8_t key, const std::uint8_t* payload, std::uint32_t length,
                           std::vector<std::uint8_t>* decoded) {
  // On false, *decoded is left as it was, because the result is swapped in only at the end.
  if (length == 0 || method > kMaxMethod) return false;
  std::vector<std::uint8_t> out(payload, payload + length);
  for (std::uint8_t& b : out) {
    // Method 0 complements each byte, method 1 XORs it with the key, method 2 keeps zero bytes,
    // and method 3 keeps zero bytes and bytes equal to the key. With the key 0x5A, the byte 0x01
    // becomes 0x5B under methods 1 to 3 and 0xFE under method 0.
    switch (method) {
      case 0: b = static_cast<std::uint8_t>(~b); break;
      case 1: b = static_cast<std::uint8_t>(b ^ key); break;
      case 2: if (b != 0) b = static_cast<std::uint8_t>(b ^ key); break;
      default: if (b != 0 && b != key) b = static_cast<std::uint8_t>(b ^ key); break;
    }
  }
  decoded->swap(out);
  return true;
}

QVDataFile::~QVDataFile() { Clear(); }

// Resets every field, so after a failed Load the header values are 0 and GetData is empty.
void QVDataFile::Clear() {
  valueA_ = 0;
  valueB_ = 0;
  data_.reset();
  size_ = 0;
}

bool QVDataFile::Load(const std::wstring& path) { return Load(path, DataFileIo::Default()); }

bool QVDataFile::Load(const std::wstring& path, const DataFileIo& io) {
  // Clearing first means nothing from an earlier load survives a failure at any later step.
  Clear();
  DataFileHeader header;
  std::uint32_t fileSize = 0;
  if (ReadDataFileHeader(io, path, &header, &fileSize) != kDataFileOk) return false;

  // The plain length, measured by a first decoding when the header leaves it 0 but sets the
  // sizing word.
  std::int64_t plainLength = Signed(header.words[kPlainLength]);
  // With a plain length of 0 and a positive sizing word, the payload is decoded once only to
  // measure it, which costs two more opens; if the sizing word is also 0, the length stays 0 and
  // Load fails below.
  if (plainLength == 0 && Signed(header.words[kSizingWord]) > 0) {
    std::vector<std::uint8_t> measured;
    if (ReadDecodedPayload(io, path, &measured) != kDataFileOk) return false;
    plainLength = static_cast<std::int64_t>(measured.size());
  }
  // A plain length beyond the payload would leave bytes that nothing sets behind the decoded
  // text: the buffer is never larger than the payload.
  plainLength = std::min<std::int64_t>(plainLength, fileSize - kDataFileHeaderSize);
  // A header-only file clamps to 0 and fails here.
  if (plainLength <= 0) return false;

  std::uint32_t capacity = static_cast<std::uint32_t>(plainLength);
  // The clamp caps this allocation at the payload size: a plain length of 0x7FFFFFFF with a
  // 30-byte payload allocates 30 bytes.
  std::unique_ptr<std::uint8_t[]> buffer = io.allocate(capacity);
  if (buffer == nullptr) return false;
  std::vector<std::uint8_t> decoded;
  int code = ReadDecodedPayload(io, path, &decoded);
  // With a plain length of 4 and a 30-byte payload, the decode yields 30 bytes, so a 30-byte
  // buffer replaces the 4-byte one and the file is read again.
  if (code == kDataFileOk && decoded.size() > capacity) {
    // The payload does not fit: make room for exactly its decoded length and read once more.
    capacity = static_cast<std::uint32_t>(decoded.size());
    buffer = io.allocate(capacity);
    if (buffer == nullptr) return false;
    decoded.clear();
    code = ReadDecodedPayload(io, path, &decoded);
    // The second read can still exceed capacity if the file grew in between, and that counts as no
    // room.
    if (code == kDataFileOk && decoded.size() > capacity) code = kDataFileNoRoom;
  }
  if (code != kDataFileOk) return false;

  std::memcpy(buffer.get(), decoded.data(), decoded.size());
  // The file may have shrunk since it was measured: what the payload no longer fills is zero.
  std::memset(buffer.get() + decoded.size(), 0, capacity - decoded.size());
  data_ = std::move(buffer);
  // size_ is the capacity, not the decoded length, so any zero fill is part of what GetData
  // returns.
  size_ = capacity;
  // Word 3 is the high half of valueA and word 2 is its low half.
  valueA_ = static_cast<std::uint64_t>(header.words[kValueAHigh]) << 32 | header.words[kValueALow];
  valueB_ = header.words[kValueB];
  return true;
}

std::string QVDataFile::GetData() const {
  // The length is passed explicitly, so zero bytes inside the payload are kept in the string.
  if (data_ == nullptr || size_ == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(data_.get()), size_);
}

}  // namespace QV
