// MLang's code-page detection through COM, on both backends: the objects and interfaces the
// decoder uses can be created, and what the two detections report where Windows and Wine agree.
#include <algorithm>
#include <string>
#include <vector>

#include "contract/contract_machine.h"

namespace contract {
namespace {

// E_NOTIMPL as a signed result, for comparison with what the detection call returns.
constexpr std::int32_t kENotImpl = static_cast<std::int32_t>(0x80004001u);

// SetUp loads ole32, initialises COM and creates the multi-language object, asking for
// IMultiLanguage. Tests query further interfaces from it into detector_ and outbound_. TearDown
// releases every non-null object before uninitialising COM.
class MlangContractTest : public ContractTest {
 protected:
  void SetUp() override {
    ole32_ = machine().libraries().LoadLibrary(L"ole32.dll");
    ASSERT_NE(nullptr, ole32_);
    os::EntryPoint initialize = machine().libraries().GetProcAddress(ole32_, "CoInitialize");
    ASSERT_NE(nullptr, initialize);
    const std::int32_t result = machine().com().CallCoInitialize(initialize);
    // S_FALSE, COM already initialised on this thread, still counts as success and still needs the
    // matching CoUninitialize.
    ASSERT_TRUE(result == os::kSOk || result == os::kSFalse) << result;
    // Set only once initialisation succeeded. An earlier failed ASSERT leaves SetUp with this
    // still false, and TearDown then does not uninitialise.
    initialized_ = true;
    os::EntryPoint create = machine().libraries().GetProcAddress(ole32_, "CoCreateInstance");
    ASSERT_NE(nullptr, create);
    ASSERT_EQ(os::kSOk, machine().com().CallCoCreateInstance(create, os::kClsidCMultiLanguage, os::kClsCtxInprocServer,
                                                    os::kIidIMultiLanguage, &unknown_));
    ASSERT_NE(nullptr, unknown_);
  }

  void TearDown() override {
    // The interfaces are released before the object they came from, and all of them before COM is
    // uninitialised.
    for (os::ComObject object : {detector_, outbound_, unknown_}) {
      if (object != nullptr) machine().com().ReleaseObject(object);
    }
    if (initialized_) machine().com().CallCoUninitialize(machine().libraries().GetProcAddress(ole32_, "CoUninitialize"));
  }

  os::ModuleHandle ole32_ = nullptr;
  bool initialized_ = false;
  os::ComObject unknown_ = nullptr;
  os::ComObject detector_ = nullptr;
  os::ComObject outbound_ = nullptr;
};

TEST_F(MlangContractTest, BothDetectionInterfacesAreAvailable) {
  EXPECT_EQ(os::kSOk, machine().com().QueryInterface(unknown_, os::kIidIMultiLanguage2, &detector_));
  EXPECT_NE(nullptr, detector_);
  EXPECT_EQ(os::kSOk, machine().com().QueryInterface(unknown_, os::kIidIMultiLanguage3, &outbound_));
  EXPECT_NE(nullptr, outbound_);
}

TEST_F(MlangContractTest, OutboundDetectionProposesCodePagesForText) {
  ASSERT_EQ(os::kSOk, machine().com().QueryInterface(unknown_, os::kIidIMultiLanguage3, &outbound_));
  std::vector<std::uint32_t> codePages;
  const std::wstring text = L"127.0.0.1 localhost";
  // Asks for at most 8 proposals, so a successful call must give between one and 8.
  EXPECT_EQ(os::kSOk, machine().text().DetectOutboundCodePage(outbound_, os::kMlDetectValid, text.data(),
                                                             static_cast<int>(text.size()), 8, &codePages));
  EXPECT_FALSE(codePages.empty());
  EXPECT_LE(codePages.size(), 8u);
}

TEST_F(MlangContractTest, InputDetectionFindsSimplifiedChinese) {
  ASSERT_EQ(os::kSOk, machine().com().QueryInterface(unknown_, os::kIidIMultiLanguage2, &detector_));
  std::string bytes;
  while (bytes.size() < 300) bytes += "\xD6\xD0\xB9\xFA\xB5\xC4\xCD\xF8\xC2\xE7\xD0\xDE\xB8\xB4\xB9\xA4\xBE\xDF ";
  // Preset with one entry so an untouched vector can be told from a filled one.
  std::vector<std::uint32_t> codePages = {4242};
  const std::int32_t result = machine().text().DetectInputCodepage(detector_, 0, 0, bytes.data(),
                                                                   static_cast<int>(bytes.size()), 8, &codePages);
  // Only the real backend may take this path; the sim must detect.
  if (!simulated() && result == kENotImpl) {
    // Wine 8.0 differs from Windows: DetectInputCodepage is a stub that returns E_NOTIMPL and
    // reports nothing.
    EXPECT_EQ(std::vector<std::uint32_t>{4242}, codePages);
    return;
  }
  ASSERT_TRUE(result == os::kSOk || result == os::kSFalse) << result;
  // 936, the simplified Chinese code page, must be among the proposals, wherever it ranks.
  EXPECT_NE(codePages.end(), std::find(codePages.begin(), codePages.end(), 936u));
}

}  // namespace
}  // namespace contract
