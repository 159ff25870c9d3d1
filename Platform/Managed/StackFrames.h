#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <vector>

namespace Managed
{
// The managed methods being run on the calling thread (its shadow stack), innermost first, without
// the `skip` innermost ones. The runtime keeps no file or line information.
std::vector<const Method*> GetManagedFrames(int32_t skip = 0);
} // namespace Managed
