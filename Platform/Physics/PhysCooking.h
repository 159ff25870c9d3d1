#pragma once

// Mesh cooking into our own format and meshes made from it. The bytes: a magic word, the format
// version, the kind, the vertex and triangle counts, the bounds, then the vertices, the triangles
// and the triangle remap. Reading rebuilds Bullet's structures and trusts no count the bytes do
// not back.
#include "Platform/Physics/PhysCommon.h"

namespace VorlaPhys
{
namespace Detail
{
class CookingImpl final : public Cooking, public KitObject
{
public:
    explicit CookingImpl(const CookingParams& params)
        : m_Params(params)
    {
    }

    void release() override { delete this; }

    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) override;
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) override;

    void setParams(const CookingParams& params) override { m_Params = params; }

    const CookingParams& getParams() const override { return m_Params; }

private:
    CookingParams m_Params;
};

ConvexMesh* ReadConvexMesh(InputStream& stream);
TriangleMesh* ReadTriangleMesh(InputStream& stream);
} // namespace Detail
} // namespace VorlaPhys
