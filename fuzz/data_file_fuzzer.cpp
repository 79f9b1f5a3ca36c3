// The suspicious DNS server list as the module reads it: the data container from the data
// directory, its decoded payload parsed as XML. The reader never hands out more than the file
// held, and a list is only ever read from a text within the nesting bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "items/dns/data_file.h"
#include "items/dns/dns_black_list.h"
#include "os/sim/sim_machine.h"
#include "support/locations.h"
#include "support/xml_depth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *NewFuzzMachine();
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
  return 0;
}
