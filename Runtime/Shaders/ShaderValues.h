#pragma once

// The render-state values of the shader language: literals or references to shader properties.
#include <cstdint>
#include <vector>

namespace Prismark
{
// A value that is a literal (property id -1) or read from a property (the stored value is then 0).
// Enumerations are stored as their int value converted to float.
struct ValuePair
{
    float value = 0.0f;
    int32_t propertyId = -1;

    bool operator==(const ValuePair&) const = default;
};

// Four components, or the whole colour from one property when `propertyId` is not -1.
struct ColorValue
{
    ValuePair r;
    ValuePair g;
    ValuePair b;
    ValuePair a;
    int32_t propertyId = -1;

    bool operator==(const ColorValue&) const = default;
};

// The non-built-in property ids that a pass's state, combiners and programs read, sorted, and the
// bytes their values take (4 per float, 16 per vector or texture, 68 per matrix, 8 per buffer).
struct ReferencedProperties
{
    // Ids -1 and built-in ids are not kept; a known id adds nothing.
    void Add(int32_t propertyId, int32_t byteCount);
    bool Contains(int32_t propertyId) const;

    std::vector<int32_t> ids;
    int32_t byteCount = 0;
};
} // namespace Prismark
