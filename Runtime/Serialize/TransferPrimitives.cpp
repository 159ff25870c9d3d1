/*
 * Guards array and string reads against stored counts the stream cannot back, and consumes arrays
 * that live in a resource image. The outcome also stays in the reader, as its out-of-bounds or
 * active-image state.
 */
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

namespace TransferPrimitive
{
bool StoredCountFits(CachedReader& reader, int32_t count, size_t minimumSize)
{
    if (reader.IsOutOfBounds())
    {
        // A stopped reader accepts only an empty array.
        return count == 0;
    }
    // A negative count asks for more than any stream holds, which CheckBounds reports.
    uint64_t needed = count < 0 ? UINT64_MAX : static_cast<uint64_t>(count) * std::max<size_t>(minimumSize, 1);
    reader.CheckBounds(reader.GetPosition(), needed);
    return !reader.IsOutOfBounds();
}

bool TakeResourceImagePlaceholder(CachedReader& reader, bool swapped, size_t elementSize)
{
    if (reader.GetActiveResourceImage() == nullptr)
    {
        return false;
    }
    uint32_t count = 0;
    uint32_t offset = 0;
    ReadCached(reader, count);
    ReadCached(reader, offset);
    if (swapped)
    {
        count = SwapSerializedBytes(count);
        offset = SwapSerializedBytes(offset);
    }
    ResolveResourceImageOffset(reader, offset, static_cast<uint64_t>(count) * elementSize);
    reader.ClearActiveResourceImage();
    return true;
}
} // namespace TransferPrimitive
