// The physics vertex weld over arbitrary positions (NaNs and signed zeros come from the raw bit
// patterns) and arbitrary indices, in lists allocated at exactly their sizes: no read past a list,
// and for each accepted input every rewritten index lies below the welded count and names a vertex
// equal to the one it named before.
#include "Runtime/Modules/PhysicsHelpers.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void WeldFuzzCheck(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const size_t vertexCount = input.Read(2) % 600;
    const size_t indexCount = input.Read(2) % 600;
    // Few distinct patterns, so that merges happen: each coordinate picks one of 16 bit patterns.
    uint32_t patterns[16];
    for (uint32_t& p : patterns)
    {
        p = input.Read(4);
    }
    dynamic_array<Vector3f> vertices;
    vertices.resize_uninitialized(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const uint32_t pick = input.Read(2);
        float c[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            std::memcpy(&c[axis], &patterns[(pick >> (axis * 4)) & 15], sizeof(float));
        }
        vertices[i] = Vector3f(c[0], c[1], c[2]);
    }
    dynamic_array<uint16_t> indices;
    indices.resize_uninitialized(indexCount);
    for (size_t i = 0; i < indexCount; ++i)
    {
        indices[i] = static_cast<uint16_t>(input.Read(2) % (vertexCount + 2));
    }
    const std::vector<Vector3f> before(vertices.data(), vertices.data() + vertexCount);
    const std::vector<uint16_t> indicesBefore(indices.data(), indices.data() + indexCount);

    dynamic_array<uint16_t> remap;
    const bool merged = WeldVertices(vertices, indices, remap);
    bool valid = true;
    for (uint16_t index : indicesBefore)
    {
        valid = valid && index < vertexCount;
    }
    if (!valid)
    {
        WeldFuzzCheck(!merged && vertices.size() == vertexCount && indices.size() == indexCount);
        WeldFuzzCheck(std::memcmp(indices.data(), indicesBefore.data(), indexCount * 2) == 0);
        return 0;
    }
    WeldFuzzCheck(remap.size() == vertexCount);
    WeldFuzzCheck(merged == (vertices.size() < vertexCount));
    for (size_t i = 0; i < indexCount; ++i)
    {
        WeldFuzzCheck(indices[i] < vertices.size());
        const Vector3f& now = vertices[indices[i]];
        const Vector3f& was = before[indicesBefore[i]];
        WeldFuzzCheck(std::memcmp(&now, &was, sizeof(Vector3f)) == 0 ||
                      (now.x == was.x && now.y == was.y && now.z == was.z));
    }
    return 0;
}
