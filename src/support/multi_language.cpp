/*
 * Wraps MLang, the system's multi-language COM component, through entry points looked up in
 * Ole32.dll and calls made on the current machine's com() and text() interfaces. ComSession
 * brackets COM start-up on the thread. MultiLanguage creates the object once and keeps each
 * interface whose query answers. CollectCandidates lengthens short input with PadForDetection and
 * merges two detection passes. OutboundHas records in outboundUnanswered_ when it could not ask.
 */
#include "support/multi_language.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "os/machine.h"
#include "support/library_cache.h"

namespace QV {
namespace {

// Shorter inputs are lengthened by PadForDetection; kDetectionRoom is the room allowed to both the
// unpreferred detection pass and the outbound test.
constexpr std::size_t kDetectionMinimum = 256;
constexpr int kDetectionRoom = 8;

// Non-negative results, S_FALSE included, count as success.
bool Succeeded(std::int32_t result) { return result >= 0; }

// Keeps the first occurrence, so a code page reported by both passes stays where the first pass
// put it.
void AppendNew(const std::vector<std::uint32_t>& found, std::vector<std::uint32_t>* codePages) {
  for (std::uint32_t codePage : found) {
    if (std::find(codePages->begin(), codePages->end(), codePage) == codePages->end()) codePages->push_back(codePage);
  }
}

}  // namespace

ComSession::ComSession() {
  if (os::EntryPoint initialize = LookUpEntryPoint(L"Ole32.dll", "CoInitialize")) {
    // Any non-negative result, S_FALSE included, sets initialized_, and only then does the
    // destructor call CoUninitialize.
    initialized_ = Succeeded(os::CurrentMachine().com().CallCoInitialize(initialize));
  }
}

ComSession::~ComSession() {
  if (!initialized_) return;
  if (os::EntryPoint uninitialize = LookUpEntryPoint(L"Ole32.dll", "CoUninitialize")) {
    os::CurrentMachine().com().CallCoUninitialize(uninitialize);
  }
}

MultiLanguage::MultiLanguage() {
  os::EntryPoint create = LookUpEntryPoint(L"Ole32.dll", "CoCreateInstance");
  if (create == nullptr) return;
  os::Com& com = os::CurrentMachine().com();
  os::UniqueComObject object;
  if (!Succeeded(com.CallCoCreateInstance(create, os::kClsidCMultiLanguage, os::kClsCtxInprocServer,
                                              os::kIidIMultiLanguage, object.receive()))) {
    return;
  }
  unknown_ = std::move(object);
  if (!unknown_) return;
  // Each interface is kept only when the query succeeded.
  os::UniqueComObject found;
  if (Succeeded(com.QueryInterface(unknown_.get(), os::kIidIMultiLanguage2, found.receive()))) {
    detector_ = std::move(found);
  }
  // Emptied before the second query reuses the holder.
  found.reset();
  if (Succeeded(com.QueryInterface(unknown_.get(), os::kIidIMultiLanguage3, found.receive()))) {
    outbound_ = std::move(found);
  }
}

MultiLanguage::~MultiLanguage() = default;

std::string PadForDetection(const char* bytes, std::size_t count) {
  std::string padded(bytes, count);
  if (count == 0 || count >= kDetectionMinimum) return padded;
  const std::size_t missing = kDetectionMinimum - count;
  // Example: count 3 gives missing 253 and extra 253 + 1 = 254, so 257 bytes. Count 100 gives 156
  // + 0, so exactly 256.
  const std::size_t extra = missing + missing % 4;
  for (std::size_t i = 0; i < extra; ++i) padded.push_back(bytes[i % count]);
  return padded;
}

bool MultiLanguage::CollectCandidates(const char* bytes, std::size_t count, std::vector<std::uint32_t>* codePages) {
  codePages->clear();
  // The length is passed on as an int, so larger counts are refused. The list is cleared first, so
  // a false result leaves it empty.
  if (!detector_ || count == 0 || count > static_cast<std::size_t>(INT_MAX)) return false;
  const std::string input = PadForDetection(bytes, count);
  os::Text& text = os::CurrentMachine().text();
  const int length = static_cast<int>(input.size());
  bool detected = false;
  const struct {
    std::uint32_t preferred;
    int room;
  } passes[] = {{text.GetACP(), 1}, {0, kDetectionRoom}};
  for (const auto& pass : passes) {
    std::vector<std::uint32_t> found;
    const std::int32_t result = text.DetectInputCodepage(detector_.get(), 0, pass.preferred, input.data(), length,
                                                         pass.room, &found);
    // Only S_OK and S_FALSE count. Any other result leaves that pass out, but the other pass may
    // still succeed.
    if (result == os::kSOk || result == os::kSFalse) {
      detected = true;
      AppendNew(found, codePages);
    }
  }
  return detected;
}

bool MultiLanguage::OutboundHas(const std::wstring& text, std::uint32_t codePage) {
  if (!outbound_ || text.size() > static_cast<std::size_t>(INT_MAX)) {
    // Sticky: the flag is set here and on a failed call, and nothing in this class clears it.
    outboundUnanswered_ = true;
    return false;
  }
  std::vector<std::uint32_t> found;
  const std::int32_t result = os::CurrentMachine().text().DetectOutboundCodePage(
      outbound_.get(), os::kMlDetectValid, text.data(), static_cast<int>(text.size()), kDetectionRoom, &found);
  if (result != os::kSOk && result != os::kSFalse) {
    outboundUnanswered_ = true;
    return false;
  }
  return std::find(found.begin(), found.end(), codePage) != found.end();
}

}  // namespace QV
