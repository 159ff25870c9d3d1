#pragma once

#include "Runtime/GfxDevice/DynamicBatching.h"

#include <bit>
#include <cstdint>

// A batch holds at most four billboard assets; an instance names its asset by slot number in the
// top byte of its fourth value, 255 when the asset has no slot in the batch.
constexpr int32_t kBillboardBatchSlots = 4;
constexpr uint32_t kBillboardNoSlot = 255;

// One batched billboard vertex: the instance position, the instance's slot word as the colour (the
// slot number in its alpha byte), the outline vertex as the first texture coordinate and scaleX,
// scaleY, angle and the fourth instance value as the second.
constexpr uint32_t kBillboardBatchVertexStride = 40;

// The eight values of one billboard instance. Inline: the collector writes one per billboard, and
// built apart its words would be read back whole before they left the store buffer.
inline BatchInstanceData MakeBillboardInstance(const float position[3], uint32_t slot, float scaleX, float scaleY,
                                               float angle, float fourth)
{
    return BatchInstanceData{{std::bit_cast<uint32_t>(position[0]), std::bit_cast<uint32_t>(position[1]),
                              std::bit_cast<uint32_t>(position[2]), slot << 24, std::bit_cast<uint32_t>(scaleX),
                              std::bit_cast<uint32_t>(scaleY), std::bit_cast<uint32_t>(angle),
                              std::bit_cast<uint32_t>(fourth)}};
}

// The device's instance writer for billboards: every instance becomes its asset's outline, indices
// offset by the vertex number its first vertex gets. Instances whose slot has no asset record are
// skipped, so nothing is read past the records passed. False, nothing written, when the instances
// do not fit the room left.
bool ExpandBillboardInstances(BatchInstanceOutput& output, const BatchInstanceTemplate* const* templates,
                              int32_t templateCount, const BatchInstanceData* instances, int32_t instanceCount);

// How many of the next instances, with these mesh vertex and index counts, draw as one chunk.
// Without dynamic batching every instance is a chunk of its own. With it, a chunk takes instances
// while its vertex total stays within 65536 (16-bit indices address no further), and closes after
// the instance that brings its index total to 32001 or more. Always at least one when count > 0.
int32_t CountBillboardChunk(const int32_t* vertexCounts, const int32_t* indexCounts, int32_t count,
                            bool dynamicBatching);
