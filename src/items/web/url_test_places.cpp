#include "items/web/url_test_places.h"

#include "items/net_fix_item.h"

namespace QV {

std::vector<LastingEffect> UrlTestLastingEffects() {
  return {{kItemUrlTest, "the browser components were registered again with regsvr32 (once per module load)"}};
}

}  // namespace QV
