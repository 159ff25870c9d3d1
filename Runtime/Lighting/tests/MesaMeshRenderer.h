#pragma once

// Triangles the lighting module's Mesa tests draw from a vertex buffer of their own, and a quad of
// them, without a mesh asset.

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/BaseRenderer.h"

#include <vector>

struct MeshVertex
{
    float x, y, z, w;
    float nx, ny, nz;
};

// Triangles from their own vertex buffer: position (w 1) and normal per vertex.
class MesaMeshRenderer final : public BaseRenderer
{
public:
    MesaMeshRenderer(const std::vector<MeshVertex>& vertices, int32_t material)
        : BaseRenderer(kRendererMesh)
        , m_Count(int32_t(vertices.size()))
        , m_Material(material)
    {
        GfxDevice& device = GetGfxDevice();
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(m_Buffer, 0, 0, int32_t(vertices.size() * sizeof(MeshVertex)), vertices.data(), 0);
    }

    ~MesaMeshRenderer() override { GetGfxDevice().DeleteVertexBuffer(m_Buffer); }

    void Render(int32_t, const ShaderChannelBindings& bindings) override
    {
        GfxDevice& device = GetGfxDevice();
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 16, 0, 3};
        VertexStreamSource stream;
        stream.buffer = m_Buffer;
        stream.stride = sizeof(MeshVertex);
        DrawBuffersRange range;
        range.vertexCount = m_Count;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), bindings);
    }

    bool CanBatch() const override { return false; }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return m_Material; }

    void UpdateTransformInfo() override {}

private:
    VertexBuffer* m_Buffer = nullptr;
    int32_t m_Count = 0;
    int32_t m_Material = 0;
};

// A quad as two counter-clockwise triangles seen from the side its normal points to.
inline void AddQuad(std::vector<MeshVertex>& out, const Vector3f& centre, const Vector3f& u, const Vector3f& v)
{
    const Vector3f n = Normalize(Cross(u, v));
    const Vector3f corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    for (const int i : {0, 1, 2, 0, 2, 3})
    {
        const Vector3f& p = corners[i];
        out.push_back(MeshVertex{p.x, p.y, p.z, 1.0f, n.x, n.y, n.z});
    }
}
