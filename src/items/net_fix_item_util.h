// The helpers the items share, as functions of QVNetFixItemUtil: each is declared in the header
// beside the file that defines it, and this header gathers them.
#pragma once

#include "items/adapter/adapter_friendly_name.h"
#include "items/adapter/find_net_adapter.h"
#include "items/adapter/physical_adapter.h"
#include "items/step_output.h"
#include "items/system/reset_net_stack.h"
#include "items/system/system_tools.h"
#include "items/system/windows_predicates.h"
