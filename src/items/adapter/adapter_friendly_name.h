// The connection name of an adapter.
#pragma once

#include <string>

namespace QV {
namespace QVNetFixItemUtil {

// The connection name of the adapter whose interface name contains adapterName.
bool GetAdapterFriendlyName(const std::wstring& adapterName, std::wstring* friendlyName);

}  // namespace QVNetFixItemUtil
}  // namespace QV
