// The web reachability item's repair writes no place; what it does cannot be undone.
#pragma once

#include <vector>

#include "items/repair_places.h"

namespace QV {

std::vector<LastingEffect> UrlTestLastingEffects();

}  // namespace QV
