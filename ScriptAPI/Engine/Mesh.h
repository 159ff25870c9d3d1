#pragma once

#include "ScriptAPI/Engine/Object.h"

#include <cstdint>

// VorlaEngine.Mesh, made from script code and filled through its vertex setters (an unreadable mesh
// reports and keeps its data), and the per-vertex skinning value VorlaEngine.BoneWeight.
namespace VorlaEngine
{
struct Vector2;
struct Vector3;

class Mesh : public Object
{
public:
    static void Construct(Mesh* self);

    void set_vertices(Managed::ArrayOf<Vector3>* value);
    void set_uv(Managed::ArrayOf<Vector2>* value);
    void set_uv2(Managed::ArrayOf<Vector2>* value);
    // Leaves one submesh.
    void set_triangles(Managed::ArrayOf<int32_t>* value);

    // Internal call.
    static void Internal_Create(Mesh* mono);
};

struct BoneWeight
{
    float m_Weight0 = 0.0f;
    float m_Weight1 = 0.0f;
    float m_Weight2 = 0.0f;
    float m_Weight3 = 0.0f;
    int32_t m_BoneIndex0 = 0;
    int32_t m_BoneIndex1 = 0;
    int32_t m_BoneIndex2 = 0;
    int32_t m_BoneIndex3 = 0;

    int32_t GetHashCode() const;
    // Exact weights (NaN equals NaN), unlike ==, which allows a squared distance below 1e-5 squared.
    bool Equals(Managed::Object* other) const;
};

bool operator==(const BoneWeight& lhs, const BoneWeight& rhs);
bool operator!=(const BoneWeight& lhs, const BoneWeight& rhs);
} // namespace VorlaEngine
