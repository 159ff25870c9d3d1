#include "Runtime/Animation/OffsetPtrArray.h"

#include "Runtime/Serialize/SerializeReport.h"

namespace OffsetPtrArray
{
void ReportRefused(const char* name, const char* why)
{
    ReportSerializeMessageF(kReportCorruptStream, "The array \"%s\" is refused: %s", name, why);
}

const uint8_t* TakeResourceImageRange(CachedReader& reader, bool swapped, size_t elementSize, uint32_t& count)
{
    uint32_t offset = 0;
    count = 0;
    ReadCached(reader, count);
    ReadCached(reader, offset);
    if (swapped)
    {
        count = SwapSerializedBytes(count);
        offset = SwapSerializedBytes(offset);
    }
    const uint8_t* source = nullptr;
    if (!reader.IsOutOfBounds() && elementSize != 0)
    {
        source = ResolveResourceImageOffset(reader, offset, uint64_t(count) * elementSize);
    }
    reader.ClearActiveResourceImage();
    return source;
}

uint64_t BytesLeft(const CachedReader& reader)
{
    const uint64_t position = reader.GetPosition();
    const uint64_t end = reader.GetRangeEnd();
    return position <= end ? end - position : 0;
}
} // namespace OffsetPtrArray
