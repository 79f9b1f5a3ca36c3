/*
 * Wraps the HTTP probe as a check and repair item whose only fault bit is kProbeFailed.
 */
#include "items/web/url_test_item.h"

#include "items/web/check_win_http.h"
#include "items/net_fix_item_util.h"
#include "support/destroy.h"

namespace QV {

void* QVNetFixURLTest::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixURLTest::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixURLTest::Check(std::uint32_t* fault) {
  *fault = 0;
  if (!QVCheckWinHttp::IsWinHttpConnectOk()) *fault |= kProbeFailed;
}

void QVNetFixURLTest::Repair(std::uint32_t checkFault, std::uint32_t* result) {
  *result = 0;
  QVNetFixItemUtil::ReRegisterIEComponentsOnce();
  // Re-registration runs at most once per module load; the probe reruns only after a faulty check,
  // so otherwise the result stays 0.
  if (checkFault != 0 && !QVCheckWinHttp::IsWinHttpConnectOk()) *result |= kProbeFailed;
}

}  // namespace QV
