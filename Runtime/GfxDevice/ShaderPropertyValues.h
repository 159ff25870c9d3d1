#pragma once

#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"

#include <cstdint>

// The packed properties a device applies on top of the bound programs' values: the records, then
// the values they index. Neither is owned.
struct ShaderPropertyValues
{
    const ShaderPropertyRecord* records = nullptr;
    int32_t recordCount = 0;
    const float* values = nullptr;
    int32_t valueCount = 0;
};
