/*
 * Turns compact billboard instances of eight 32-bit words into the vertices and indices of a
 * dynamic batch, and decides how many instances go into one batch. ExpandBillboardInstances
 * resolves each slot to a usable asset record, adds up what the instances need, gives up before
 * writing geometry if that exceeds the room, and then writes indices and vertices in a single
 * walk. Outlines of four vertices and six indices take a path with local copies; other shapes go
 * through the general writer. CountBillboardChunk works on counts alone, and no state is kept
 * between calls.
 */
#include "Runtime/Renderers/Billboard/BillboardInstances.h"

#include <cstring>
#include <optional>

namespace
{
// The usable asset record of each slot, or none: the instance's slot picks one without a check of
// its own, and a slot past the records passed names none.
struct SlotRecords
{
    // Entries stay null for slots without a usable record, and their instances are then skipped in
    // both the counting and the writing pass.
    const BatchInstanceTemplate* records[kBillboardBatchSlots] = {};

    SlotRecords(const BatchInstanceTemplate* const* templates, int32_t templateCount)
    {
        for (int32_t slot = 0; templates != nullptr && slot < templateCount && slot < kBillboardBatchSlots; ++slot)
        {
            const BatchInstanceTemplate* record = templates[slot];
            // A record without indices may have a null index array, since nothing is read from it;
            // vertices are required in either case.
            if (record != nullptr && record->vertexCount > 0 && record->vertices != nullptr &&
                record->indexCount >= 0 && (record->indexCount == 0 || record->indices != nullptr))
            {
                records[slot] = record;
            }
        }
    }

    const BatchInstanceTemplate* For(const BatchInstanceData& instance) const
    {
        // The shift leaves a number from 0 to 255: 0x02000000 gives slot 2, while 255, the value
        // for no slot, fails the range test and yields null.
        const uint32_t slot = instance.values[3] >> 24;
        return slot < uint32_t(kBillboardBatchSlots) ? records[slot] : nullptr;
    }
};

// One instance's indices, offset by its first vertex number, and its vertices: the instance's
// values around each outline point.
[[gnu::always_inline]] inline void WriteInstance(const BatchInstanceTemplate& record, const uint32_t* values,
                                                 int32_t vertexNumber, int32_t vertexCount, int32_t indexCount,
                                                 uint16_t* indexOut, uint32_t* vertexOut)
{
    for (int32_t j = 0; j < indexCount; ++j)
    {
        // Outline indices count from the asset's own first vertex, so index 3 of an instance that
        // starts at vertex 8 becomes 11.
        indexOut[j] = uint16_t(record.indices[j] + vertexNumber);
    }
    const Vector2f* outline = record.vertices;
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        vertexOut[0] = values[0];
        vertexOut[1] = values[1];
        vertexOut[2] = values[2];
        vertexOut[3] = values[3];
        // Words 4 and 5 take the outline point and words 6 to 9 the two scales, the angle and the
        // fourth value, which fills the 40-byte stride of ten words.
        std::memcpy(vertexOut + 4, &outline[v], sizeof(Vector2f));
        std::memcpy(vertexOut + 6, values + 4, 4 * sizeof(uint32_t));
        vertexOut += kBillboardBatchVertexStride / sizeof(uint32_t);
    }
}

// The common outline, a quad of two triangles, with its indices and corners held in locals: written
// through the output pointers, the record's arrays and the instance's values would otherwise be read
// again after every store, since they may share memory with the output for all the compiler knows.
struct QuadOutline
{
    uint16_t indices[6];
    uint32_t corners[4][2];

    explicit QuadOutline(const BatchInstanceTemplate& record)
    {
        // Six indices and four points are read whatever the record's counts say, so this may be
        // built only from a record of exactly that shape.
        std::memcpy(indices, record.indices, sizeof(indices));
        std::memcpy(corners, record.vertices, sizeof(corners));
    }

    [[gnu::always_inline]] void Write(const uint32_t* instanceValues, int32_t vertexNumber, uint16_t* indexOut,
                                      uint32_t* vertexOut) const
    {
        uint32_t values[8];
        std::memcpy(values, instanceValues, sizeof(values));
        for (int32_t j = 0; j < 6; ++j)
        {
            indexOut[j] = uint16_t(indices[j] + vertexNumber);
        }
        for (int32_t v = 0; v < 4; ++v)
        {
            std::memcpy(vertexOut, values, 4 * sizeof(uint32_t));
            std::memcpy(vertexOut + 4, corners[v], 2 * sizeof(uint32_t));
            std::memcpy(vertexOut + 6, values + 4, 4 * sizeof(uint32_t));
            vertexOut += kBillboardBatchVertexStride / sizeof(uint32_t);
        }
    }
};

// Outline points are copied as two raw words, which is right only while a Vector2f has exactly
// that size.
static_assert(sizeof(Vector2f) == 2 * sizeof(uint32_t));
} // namespace

bool ExpandBillboardInstances(BatchInstanceOutput& output, const BatchInstanceTemplate* const* templates,
                              int32_t templateCount, const BatchInstanceData* instances, int32_t instanceCount)
{
    // Cleared ahead of the checks so that a refused call reports zero counts.
    output.verticesWritten = 0;
    output.indicesWritten = 0;
    if (instances == nullptr || instanceCount <= 0 || output.vertices == nullptr || output.indices == nullptr)
    {
        return false;
    }
    const SlotRecords records(templates, templateCount);
    // The sums are 64-bit so that many instances of large outlines cannot overflow before they are
    // compared with the room.
    int64_t vertexTotal = 0;
    int64_t indexTotal = 0;
    for (int32_t i = 0; i < instanceCount; ++i)
    {
        if (const BatchInstanceTemplate* record = records.For(instances[i]))
        {
            vertexTotal += record->vertexCount;
            indexTotal += record->indexCount;
        }
    }
    // The last vertex number must still fit a 16-bit index.
    if (vertexTotal > output.vertexRoom || indexTotal > output.indexRoom ||
        int64_t(output.firstVertex) + vertexTotal > int64_t(kDynamicBatchVertexLimit))
    {
        return false;
    }

    // Each instance's indices and vertices go to their own ranges, so one walk writes both.
    std::optional<QuadOutline> quadStore[kBillboardBatchSlots];
    // Points into quadStore for slots with the quad shape; a null entry sends the slot's instances
    // to WriteInstance. The outline is copied once per call, not once per instance.
    const QuadOutline* quads[kBillboardBatchSlots] = {};
    for (int32_t slot = 0; slot < kBillboardBatchSlots; ++slot)
    {
        const BatchInstanceTemplate* record = records.records[slot];
        if (record != nullptr && record->vertexCount == 4 && record->indexCount == 6)
        {
            quads[slot] = &quadStore[slot].emplace(*record);
        }
    }
    uint16_t* indexOut = output.indices;
    uint32_t* vertexOut = static_cast<uint32_t*>(output.vertices);
    int32_t vertexNumber = output.firstVertex;
    for (int32_t i = 0; i < instanceCount; ++i)
    {
        const BatchInstanceTemplate* record = records.For(instances[i]);
        if (record == nullptr)
        {
            continue;
        }
        // A record was found, so the slot is below kBillboardBatchSlots and can index quads
        // directly.
        const uint32_t slot = instances[i].values[3] >> 24;
        if (quads[slot] != nullptr)
        {
            quads[slot]->Write(instances[i].values, vertexNumber, indexOut, vertexOut);
        }
        else
        {
            WriteInstance(*record, instances[i].values, vertexNumber, record->vertexCount, record->indexCount, indexOut,
                          vertexOut);
        }
        // The outputs advance by the same counts the totals were summed from, so the walk ends
        // within the room checked above.
        indexOut += record->indexCount;
        vertexOut += size_t(record->vertexCount) * (kBillboardBatchVertexStride / sizeof(uint32_t));
        vertexNumber += record->vertexCount;
    }
    output.verticesWritten = vertexNumber - output.firstVertex;
    output.indicesWritten = int32_t(indexOut - output.indices);
    return true;
}

int32_t CountBillboardChunk(const int32_t* vertexCounts, const int32_t* indexCounts, int32_t count,
                            bool dynamicBatching)
{
    if (count <= 0)
    {
        return 0;
    }
    if (!dynamicBatching)
    {
        return 1;
    }
    int64_t vertexTotal = 0;
    int64_t indexTotal = 0;
    int32_t taken = 0;
    while (taken < count)
    {
        const int64_t vertices = vertexCounts[taken] > 0 ? vertexCounts[taken] : 0;
        // The first instance is taken even if it alone passes the limit; a result of zero would
        // leave a caller that advances by it on the same instance for good.
        if (taken > 0 && vertexTotal + vertices > int64_t(kDynamicBatchVertexLimit))
        {
            break;
        }
        vertexTotal += vertices;
        indexTotal += indexCounts[taken] > 0 ? indexCounts[taken] : 0;
        ++taken;
        // Tested after the instance is added, so the one that crosses the limit still belongs to
        // the chunk. With 6 indices each, 5333 quads make 31998 and leave it open; the 5334th
        // makes 32004 and closes it, at 21336 vertices.
        if (indexTotal > int64_t(kDynamicBatchMaxIndices))
        {
            break;
        }
    }
    return taken;
}
