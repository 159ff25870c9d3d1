/*
 * Supplies buffers to code that draws terrain patches and lets a test inspect the calls that code
 * made. Vertex data goes from the heightmap through a temporary array into a device buffer, while
 * the index buffer is built on the first request and then reused. Both kinds stay owned by the
 * object until its destructor deletes them through the device, so the device, held by reference,
 * must outlive it.
 */
#pragma once

// A patch source for tests: every acquire fills a new device buffer with a heightmap's patch in one
// 32-byte interleaved layout (position, normal, uv); every index request answers the same index
// buffer of the whole 17 x 17 grid, two triangles a cell. It logs each call.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/HeightmapPatch.h"

#include <cstdint>
#include <string>
#include <vector>

class TestPatchSource final : public HeightmapPatchBuffers
{
public:
    static constexpr uint32_t kChannels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // 16 x 16 cells with two triangles of three indices each make 1536.
    static constexpr int32_t kIndexCount = 16 * 16 * 6;

    TestPatchSource(GfxDevice& device, const Heightmap& map)
        : m_Device(device)
        , m_Map(map)
    {
    }

    ~TestPatchSource() override
    {
        for (VertexBuffer* buffer : m_VertexBuffers)
        {
            m_Device.DeleteVertexBuffer(buffer);
        }
        if (m_Indices != nullptr)
        {
            m_Device.DeleteIndexBuffer(m_Indices);
        }
    }

    TestPatchSource(const TestPatchSource&) = delete;
    TestPatchSource& operator=(const TestPatchSource&) = delete;

    // The mask goes into the log but does not change the answer, so a test can check what was
    // asked for without needing a mesh for each mask.
    IndexBuffer* GetIndexBuffer(int32_t edgeMask, int32_t& indexCount) override
    {
        log.push_back("index " + std::to_string(edgeMask));
        if (m_Indices == nullptr)
        {
            std::vector<uint16_t> indices;
            for (uint16_t a = 0; a < 16; ++a)
            {
                for (uint16_t b = 0; b < 16; ++b)
                {
                    // Vertices run 17 to a row, so v + 17 is the same column in the next row. The
                    // first cell gives 0, 1, 17 and 1, 18, 17; the last has v = 270 and reaches
                    // 288, the last of the 289 vertices.
                    const uint16_t v = uint16_t(a * 17 + b);
                    for (uint16_t i :
                         {v, uint16_t(v + 1), uint16_t(v + 17), uint16_t(v + 1), uint16_t(v + 18), uint16_t(v + 17)})
                    {
                        indices.push_back(i);
                    }
                }
            }
            m_Indices = m_Device.CreateIndexBuffer();
            m_Device.UpdateIndexBuffer(m_Indices, 0, 0, indices.size() * sizeof(uint16_t), indices.data(), 0);
        }
        indexCount = kIndexCount;
        return m_Indices;
    }

    VertexStreamSource AcquireVertexBuffer(int32_t x, int32_t z, int32_t level, int32_t& vertexCount) override
    {
        log.push_back("acquire " + std::to_string(x) + " " + std::to_string(z) + " " + std::to_string(level));

        struct Vertex
        {
            float position[3];
            float normal[3];
            float uv[2];
        };

        std::vector<Vertex> vertices(17 * 17);
        // The stride of 32 has to match sizeof(Vertex), 12 + 12 + 8 bytes. A patch that cannot be
        // filled returns before a device buffer is created, though its acquire is already logged.
        if (!m_Map.FillPatchVertices({vertices[0].position, 32}, {vertices[0].normal, 32}, {vertices[0].uv, 32}, x, z,
                                     level, nullptr))
        {
            vertexCount = 0;
            return {};
        }
        VertexBuffer* buffer = m_Device.CreateVertexBuffer();
        m_Device.UpdateVertexBuffer(buffer, 0, 0, vertices.size() * sizeof(Vertex), vertices.data(), 0);
        m_VertexBuffers.push_back(buffer);
        vertexCount = 17 * 17;
        return {buffer, uint32_t(sizeof(Vertex))};
    }

    // Frees nothing, because the destructor still deletes each buffer in m_VertexBuffers. The
    // entry tells whether this is the buffer of the first successful acquire; front() needs at
    // least one such acquire to have happened.
    void ReleaseVertexBuffer(const VertexStreamSource& buffer) override
    {
        log.push_back(buffer.buffer == m_VertexBuffers.front() ? "release first" : "release later");
    }

    VertexFormat* GetVertexFormat() override
    {
        VertexFormatManager* formats = GetVertexFormatManager();
        return formats != nullptr ? formats->GetVertexFormatForChannelMask(kChannels) : nullptr;
    }

    std::vector<std::string> log;

private:
    GfxDevice& m_Device;
    const Heightmap& m_Map;
    std::vector<VertexBuffer*> m_VertexBuffers;
    IndexBuffer* m_Indices = nullptr;
};
