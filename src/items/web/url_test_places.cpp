/*
 * Lists the web item's one lasting effect: the component registrations, which no undo reverses.
 */
#include "items/web/url_test_places.h"

#include "items/net_fix_item.h"

namespace QV {

std::vector<LastingEffect> UrlTestLastingEffects() {
  return {{kItemUrlTest, "the regsvr32 registrations of the browser components (once per module load)"}};
}

}  // namespace QV
