#include "Runtime/Renderers/Billboard/BillboardInstances.h"

#include <cstring>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The asset record an instance draws, or none when its slot names no record.
const BatchInstanceTemplate* InstanceTemplate(const BatchInstanceData& instance,
                                              const BatchInstanceTemplate* const* templates, int32_t templateCount)
{
    const uint32_t slot = instance.values[3] >> 24;
    if (templates == nullptr || slot >= uint32_t(templateCount) || slot >= uint32_t(kBillboardBatchSlots))
    {
        return nullptr;
    }
    const BatchInstanceTemplate* record = templates[slot];
    if (record == nullptr || record->vertexCount <= 0 || record->vertices == nullptr || record->indexCount < 0 ||
        (record->indexCount > 0 && record->indices == nullptr))
    {
        return nullptr;
    }
    return record;
}
} // namespace

BatchInstanceData MakeBillboardInstance(const float position[3], uint32_t slot, float scaleX, float scaleY, float angle,
                                        float fourth)
{
    BatchInstanceData instance{};
    instance.values[0] = FloatBits(position[0]);
    instance.values[1] = FloatBits(position[1]);
    instance.values[2] = FloatBits(position[2]);
    instance.values[3] = slot << 24;
    instance.values[4] = FloatBits(scaleX);
    instance.values[5] = FloatBits(scaleY);
    instance.values[6] = FloatBits(angle);
    instance.values[7] = FloatBits(fourth);
    return instance;
}

bool ExpandBillboardInstances(BatchInstanceOutput& output, const BatchInstanceTemplate* const* templates,
                              int32_t templateCount, const BatchInstanceData* instances, int32_t instanceCount)
{
    output.verticesWritten = 0;
    output.indicesWritten = 0;
    if (instances == nullptr || instanceCount <= 0 || output.vertices == nullptr || output.indices == nullptr)
    {
        return false;
    }
    int64_t vertexTotal = 0;
    int64_t indexTotal = 0;
    for (int32_t i = 0; i < instanceCount; ++i)
    {
        if (const BatchInstanceTemplate* record = InstanceTemplate(instances[i], templates, templateCount))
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

    uint16_t* indexOut = output.indices;
    int32_t vertexNumber = output.firstVertex;
    for (int32_t i = 0; i < instanceCount; ++i)
    {
        const BatchInstanceTemplate* record = InstanceTemplate(instances[i], templates, templateCount);
        if (record == nullptr)
        {
            continue;
        }
        for (int32_t j = 0; j < record->indexCount; ++j)
        {
            *indexOut++ = uint16_t(record->indices[j] + vertexNumber);
        }
        vertexNumber += record->vertexCount;
    }

    uint32_t* vertexOut = static_cast<uint32_t*>(output.vertices);
    for (int32_t i = 0; i < instanceCount; ++i)
    {
        const BatchInstanceTemplate* record = InstanceTemplate(instances[i], templates, templateCount);
        if (record == nullptr)
        {
            continue;
        }
        const uint32_t* values = instances[i].values;
        for (int32_t v = 0; v < record->vertexCount; ++v)
        {
            vertexOut[0] = values[0];
            vertexOut[1] = values[1];
            vertexOut[2] = values[2];
            vertexOut[3] = values[3];
            vertexOut[4] = FloatBits(record->vertices[v].x);
            vertexOut[5] = FloatBits(record->vertices[v].y);
            vertexOut[6] = values[4];
            vertexOut[7] = values[5];
            vertexOut[8] = values[6];
            vertexOut[9] = values[7];
            vertexOut += kBillboardBatchVertexStride / sizeof(uint32_t);
        }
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
        if (taken > 0 && vertexTotal + vertices > int64_t(kDynamicBatchVertexLimit))
        {
            break;
        }
        vertexTotal += vertices;
        indexTotal += indexCounts[taken] > 0 ? indexCounts[taken] : 0;
        ++taken;
        if (indexTotal > int64_t(kDynamicBatchMaxIndices))
        {
            break;
        }
    }
    return taken;
}
