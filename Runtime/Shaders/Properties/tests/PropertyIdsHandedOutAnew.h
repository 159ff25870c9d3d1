#pragma once

#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <string>

// Cleans the interned names up and hands ids out anew so that `kept`, an ordinary id from before,
// now names another property: what a static that kept its id across the clean-up would then use.
inline void HandKeptPropertyIdToAnotherName(FastPropertyName kept)
{
    FastPropertyName::Cleanup();
    for (int32_t i = 0; FastPropertyName(("_HandedOutAnew" + std::to_string(i)).c_str()).index < kept.index; ++i)
    {
    }
}
