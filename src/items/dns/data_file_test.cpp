/*
 * Tests drive QVDataFile and its free functions against a simulated machine. Each test puts bytes
 * built from a DataFileSpec at one path, loads them, and compares the payload, the header values
 * or the calls the reader made. CountingIo wraps the default operations to count opens, record
 * allocation sizes and refuse allocations, so tests can assert how often the reader opens the file
 * and how large each buffer is.
 */
#include "items/dns/data_file.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "testing/data_file_builder.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using testing::BuildDataFile;
using testing::DataFileSpec;

// Every test puts its file at this path in the simulated machine.
constexpr const wchar_t* kPath = L"C:\\Data\\AAD01.data";
// The payload is 30 bytes, so a file carrying it after the 80-byte header measures 110 bytes, and
// the sizes the tests expect count from that.
const std::string kPayload = "<list><ip>10.0.0.1</ip></list>";

// Starts from a default spec and applies one change, so each case alters a single header field.
DataFileSpec With(const std::function<void(DataFileSpec&)>& change) {
  DataFileSpec spec;
  change(spec);
  return spec;
}

struct LoadCase {
  const char* name;
  std::string bytes;
  bool loads;
};

TEST(DataFileTest, HeaderChecksDecideWhetherTheFileLoads) {
  const std::string valid = BuildDataFile(kPayload);
  // Among the cases, the file size 0xFFFFFFF0 reads as -16 and fails the check against 80, and
  // dropping the last byte leaves the header's size one above the measured size. The header-only
  // files fail because the payload clamp leaves a plain length of 0.
  const std::vector<LoadCase> cases = {
      {"valid, magic Orvo", valid, true},
      {"valid, magic ZEZI", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.magic = "ZEZI"; })), true},
      {"shorter than the header", valid.substr(0, 79), false},
      {"empty file", std::string(), false},
      {"wrong magic", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.magic = "orvo"; })), false},
      {"header size 81", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.headerSize = 81; })), false},
      {"payload offset 0", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.payloadOffset = 0; })), false},
      {"method 4", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.method = 4; })), false},
      {"file size one short", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.fileSize = 80 + 29; })), false},
      {"file size negative", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.fileSize = 0xFFFFFFF0u; })),
       false},
      {"truncated payload", valid.substr(0, valid.size() - 1), false},
      {"negative sizing word", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.sizingWord = 0x80000000u; })),
       false},
      {"negative plain length", BuildDataFile(kPayload, With([](DataFileSpec& s) { s.plainLength = 0xFFFFFFFFu; })),
       false},
      {"header only, plain length 0, sizing 0",
       BuildDataFile("", With([](DataFileSpec& s) { s.plainLength = 0; })), false},
      {"header only, plain length 5", BuildDataFile("", With([](DataFileSpec& s) { s.plainLength = 5; })), false},
      {"header only, sizing word set",
       BuildDataFile("", With([](DataFileSpec& s) {
         // A plain length of 0 with a positive sizing word sends Load into the measuring decode,
         // which fails on the empty payload.
         s.plainLength = 0;
         s.sizingWord = 1;
       })),
       false},
      {"payload with plain length 0 and sizing 0",
       BuildDataFile(kPayload, With([](DataFileSpec& s) { s.plainLength = 0; })), false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh simulated machine, so no file carries over from the previous case.
    ScopedMachineForTesting machine;
    machine->sim_files().PutFile(kPath, c.bytes);
    QVDataFile file;
    EXPECT_EQ(c.loads, file.Load(kPath));
    // On failure GetData must be empty, which shows that Load clears what it held.
    EXPECT_EQ(c.loads ? kPayload : std::string(), file.GetData());
  }
}

TEST(DataFileTest, EveryMethodDecodesThePayload) {
  // A payload with zero bytes and bytes equal to the key, which methods 2 and 3 keep as they are.
  const std::string withZeros = std::string("a\0b", 3) + "<x>";
  struct Case {
    std::uint32_t method;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {0, withZeros + "Z"}, {1, withZeros + "Z"}, {2, withZeros}, {3, withZeros + "Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ScopedMachineForTesting machine;
    machine->sim_files().PutFile(kPath, BuildDataFile(c.payload, With([&](DataFileSpec& s) {
                                                         s.method = c.method;
                                                         // The higher bytes of the key word check that only
                                                         // its low byte is used.
                                                         s.keyWord = 0x1234565A;  // key byte 'Z'
                                                       })));
    QVDataFile file;
    ASSERT_TRUE(file.Load(kPath));
    EXPECT_EQ(c.payload, file.GetData());
  }
}

TEST(DataFileTest, DecodingRulesPerByte) {
  // The input covers a zero byte, the key byte 0x5A, an ordinary byte and 0xFF.
  const std::vector<std::uint8_t> input = {0x00, 0x5A, 0x01, 0xFF};
  struct Case {
    std::uint32_t method;
    std::vector<std::uint8_t> decoded;
  };
  const std::vector<Case> cases = {
      {0, {0xFF, 0xA5, 0xFE, 0x00}},  // complement, key unused
      {1, {0x5A, 0x00, 0x5B, 0xA5}},  // XOR with the key
      {2, {0x00, 0x00, 0x5B, 0xA5}},  // zero stays zero
      {3, {0x00, 0x5A, 0x5B, 0xA5}},  // zero and the key stay
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> decoded;
    ASSERT_TRUE(DecodeDataFilePayload(c.method, 0x5A, input.data(), 4, &decoded));
    EXPECT_EQ(c.decoded, decoded) << "method " << c.method;
  }
  std::vector<std::uint8_t> untouched = {7};
  // Method 4 is unknown and length 0 is empty, so both return false, and the check below shows the
  // output vector is left as it was.
  EXPECT_FALSE(DecodeDataFilePayload(4, 0x5A, input.data(), 4, &untouched));
  EXPECT_FALSE(DecodeDataFilePayload(1, 0x5A, input.data(), 0, &untouched));
  EXPECT_EQ(std::vector<std::uint8_t>{7}, untouched);
}

// The default operations, counting opens and able to refuse allocations from a given one on.
struct CountingIo {
  DataFileIo io = DataFileIo::Default();
  int opens = 0;
  int allocations = 0;
  // -1 refuses nothing, while a value n refuses the nth allocation, counted from 0, and every
  // later one.
  int failAllocationFrom = -1;
  std::vector<std::uint32_t> allocated;

  DataFileIo Get() {
    DataFileIo counting = io;
    counting.open = [this](const std::wstring& path) {
      ++opens;
      return io.open(path);
    };
    counting.allocate = [this](std::uint32_t length) -> std::unique_ptr<std::uint8_t[]> {
      const int index = allocations++;
      allocated.push_back(length);
      if (failAllocationFrom >= 0 && index >= failAllocationFrom) return nullptr;
      return io.allocate(length);
    };
    return counting;
  }
};

TEST(DataFileTest, PlainLengthZeroWithSizingWordMeasuresThePayloadFirst) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload, With([](DataFileSpec& s) {
                                                      s.plainLength = 0;
                                                      s.sizingWord = 1;
                                                    })));
  CountingIo measured;
  QVDataFile file;
  // Plain length 0 with sizing word 1 makes Load decode the payload once only to measure it.
  ASSERT_TRUE(file.Load(kPath, measured.Get()));
  EXPECT_EQ(kPayload, file.GetData());

  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload));
  CountingIo direct;
  // The load from the default spec gives the baseline count of opens for the comparison below.
  ASSERT_TRUE(file.Load(kPath, direct.Get()));
  // The measuring decode reads the header and the whole file once more.
  EXPECT_EQ(direct.opens + 2, measured.opens);
}

TEST(DataFileTest, PlainLengthSmallerThanThePayloadGrowsTheBufferAndReadsAgain) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload, With([](DataFileSpec& s) { s.plainLength = 4; })));
  CountingIo io;
  QVDataFile file;
  ASSERT_TRUE(file.Load(kPath, io.Get()));
  EXPECT_EQ(kPayload, file.GetData());
  // With a 30-byte payload, the expected sizes are 4, 110, 30 and 110.
  const std::uint32_t payload = static_cast<std::uint32_t>(kPayload.size());
  // Buffer of 4, raw file, buffer of the decoded length, raw file again.
  EXPECT_EQ((std::vector<std::uint32_t>{4, 80 + payload, payload, 80 + payload}), io.allocated);
}

TEST(DataFileTest, PlainLengthBeyondThePayloadGivesOnlyDecodedBytes) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath,
                               BuildDataFile(kPayload, With([](DataFileSpec& s) { s.plainLength = 0x7FFFFFFF; })));
  CountingIo io;
  QVDataFile file;
  ASSERT_TRUE(file.Load(kPath, io.Get()));
  EXPECT_EQ(kPayload, file.GetData());
  // The clamp keeps the plain length of 0x7FFFFFFF from reaching allocate, so no block exceeds the
  // 110-byte file.
  for (std::uint32_t length : io.allocated) EXPECT_LE(length, 80 + kPayload.size());
}

TEST(DataFileTest, FilesBeyondTheSizeLimitAreNotRead) {
  ScopedMachineForTesting machine;
  // The padding alone is kDataFileMaxSize bytes, so the file exceeds the limit.
  std::string big = "<list><ip>10.0.0.1</ip>" + std::string(kDataFileMaxSize, ' ') + "</list>";
  machine->sim_files().PutFile(kPath, BuildDataFile(big));
  CountingIo io;
  QVDataFile file;
  EXPECT_FALSE(file.Load(kPath, io.Get()));
  // MeasureFile refuses the size before Load allocates anything.
  EXPECT_TRUE(io.allocated.empty());
}

TEST(DataFileTest, FailuresOfTheOperationsLeaveNothingLoaded) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload));
  QVDataFile file;
  EXPECT_FALSE(file.Load(L"C:\\Data\\missing.data"));

  // Failing from 0 refuses Load's data buffer, while failing from 1 lets that through and refuses
  // the raw file copy inside ReadDecodedPayload.
  for (int failFrom : {0, 1}) {  // the data buffer, then the raw copy of the file
    CountingIo io;
    io.failAllocationFrom = failFrom;
    EXPECT_FALSE(file.Load(kPath, io.Get())) << failFrom;
  }
  DataFileIo incomplete = DataFileIo::Default();
  // A missing readAll makes complete() false, so loading stops before any file is opened.
  incomplete.readAll = nullptr;
  EXPECT_FALSE(file.Load(kPath, incomplete));
  DataFileIo shortRead = DataFileIo::Default();
  shortRead.readAll = [](os::Handle, std::uint8_t*, std::uint32_t) { return false; };
  EXPECT_FALSE(file.Load(kPath, shortRead));
  DataFileIo noSize = DataFileIo::Default();
  noSize.size = [](os::Handle) -> std::int64_t { return -1; };
  EXPECT_FALSE(file.Load(kPath, noSize));
  // The same object is reused across the failing loads, and each one leaves it empty.
  EXPECT_EQ(std::string(), file.GetData());
}

TEST(DataFileTest, HeaderValuesAreKeptAndClearedByTheNextLoad) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload, With([](DataFileSpec& s) {
                                                      s.valueA = 0x0102030405060708ull;
                                                      s.valueB = 0xCAFEF00Du;
                                                    })));
  QVDataFile file;
  ASSERT_TRUE(file.Load(kPath));
  EXPECT_EQ(0x0102030405060708ull, file.headerValueA());
  EXPECT_EQ(0xCAFEF00Du, file.headerValueB());

  // "short" is 5 bytes, fewer than the 80-byte header, so the load fails and the values from the
  // first load must be cleared.
  machine->sim_files().PutFile(kPath, "short");
  EXPECT_FALSE(file.Load(kPath));
  EXPECT_EQ(0u, file.headerValueA());
  EXPECT_EQ(0u, file.headerValueB());
  EXPECT_EQ(std::string(), file.GetData());
}

TEST(DataFileTest, TheReaderClosesEveryFileItOpens) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload));
  int open = 0;
  DataFileIo io = DataFileIo::Default();
  const DataFileIo base = io;
  // Only valid handles are counted, and every close decrements the count, so 0 after a load means
  // each open was matched by a close.
  io.open = [&](const std::wstring& path) {
    os::Handle file = base.open(path);
    if (file != os::InvalidHandle()) ++open;
    return file;
  };
  io.close = [&](os::Handle file) {
    --open;
    base.close(file);
  };
  QVDataFile file;
  EXPECT_TRUE(file.Load(kPath, io));
  EXPECT_EQ(0, open);
  // Method 9 fails the header check after the file was opened, which tests the closing on a
  // failure path.
  machine->sim_files().PutFile(kPath, BuildDataFile(kPayload, With([](DataFileSpec& s) { s.method = 9; })));
  EXPECT_FALSE(file.Load(kPath, io));
  EXPECT_EQ(0, open);
}

}  // namespace
}  // namespace QV
