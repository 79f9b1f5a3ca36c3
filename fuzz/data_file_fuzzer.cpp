// The suspicious DNS server list as the module reads it: the data container from the data
// directory, its decoded payload parsed as XML. The fuzz bytes as the file: the reader never
// hands out more than the file held, and a list is only ever read from a text within the nesting
// bound. A list written from the fuzz bytes into a container: reading the file gives back exactly
// the entries written, in order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "items/dns/data_file.h"
#include "items/dns/dns_black_list.h"
#include "os/sim/sim_machine.h"
#include "support/locations.h"
#include "support/xml_depth.h"
#include "testing/data_file_builder.h"

namespace {

std::string Dotted(std::uint32_t hostOrder) {
  return std::to_string(hostOrder >> 24) + "." + std::to_string(hostOrder >> 16 & 0xFF) + "." +
         std::to_string(hostOrder >> 8 & 0xFF) + "." + std::to_string(hostOrder & 0xFF);
}

// A list of single addresses and ranges from the fuzz bytes, its XML payload in *payload and its
// container's scrambling in *spec.
QV::BlackList WriteList(FuzzBytes& in, std::string* payload, QV::testing::DataFileSpec* spec) {
  spec->method = in.Byte() % 4;
  // The payload is ASCII: a key with its high bit set never collides with a payload byte, which
  // the second method could not tell from a zero byte.
  spec->keyWord = in.Byte() | (spec->method == 2 ? 0x80u : 0u);
  QV::BlackList list;
  *payload = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<list>\r\n";
  while (!in.empty()) {
    const bool range = (in.Byte() & 1) != 0;
    const std::uint32_t start = in.Word();
    const std::uint32_t end = range ? in.Word() : start;
    list.push_back({start, end});
    *payload += "  <ip>" + Dotted(start) + (range ? "-" + Dotted(end) : std::string()) + "</ip>\r\n";
  }
  *payload += "</list>\r\n";
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *new os::sim::ScopedMachineForTesting();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring path = QV::GetDataFilePath(QV::kBlackListFileName);
  machine->sim_files().PutFile(path, bytes);

  QV::QVDataFile file;
  const bool loaded = file.Load(path);
  const std::string payload = file.GetData();
  FUZZ_CHECK(loaded || payload.empty());
  FUZZ_CHECK(!loaded || size >= QV::kDataFileHeaderSize);
  FUZZ_CHECK(payload.size() <= size);

  const QV::BlackList fromFile = QV::ReadBlackListFile();
  FUZZ_CHECK(fromFile == QV::ParseBlackList(payload));
  if (!fromFile.empty()) FUZZ_CHECK(QV::IsXmlNestingWithin(payload.c_str(), QV::kBlackListMaxDepth));

  // The same bytes as a decoded payload: the parser must survive them without the container.
  const QV::BlackList direct = QV::ParseBlackList(bytes);
  std::string terminated = bytes;
  if (!direct.empty()) FUZZ_CHECK(QV::IsXmlNestingWithin(terminated.c_str(), QV::kBlackListMaxDepth));
  FUZZ_CHECK(machine->sim_files().OpenHandleCount() == 0);

  FuzzBytes in(data, size);
  std::string written;
  QV::testing::DataFileSpec spec;
  const QV::BlackList list = WriteList(in, &written, &spec);
  machine->sim_files().PutFile(path, QV::testing::BuildDataFile(written, spec));
  FUZZ_CHECK(QV::ReadBlackListFile() == list);
  return 0;
}
