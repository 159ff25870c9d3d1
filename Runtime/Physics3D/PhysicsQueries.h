#pragma once

#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cstdint>

// The query filter of the scene's ray and overlap queries: shapes of the layer mask, not of the
// actor left out, triggers only while the project's queries hit them, and hits starting outside the
// shape.
class CastFilter final : public VorlaPhys::QueryFilterCallback
{
public:
    CastFilter(VorlaPhys::QueryHitType::Enum postFilterResult, const VorlaPhys::RigidActor* ignore, uint32_t layerMask,
               bool blocking);

    VorlaPhys::QueryHitType::Enum preFilter(const VorlaPhys::FilterData& filterData, const VorlaPhys::Shape* shape,
                                            const VorlaPhys::RigidActor* actor,
                                            VorlaPhys::HitFlags& queryFlags) override;
    VorlaPhys::QueryHitType::Enum postFilter(const VorlaPhys::FilterData& filterData,
                                             const VorlaPhys::RaycastHit& hit) override;

    ~CastFilter() override = default;

private:
    VorlaPhys::QueryHitType::Enum m_PostFilterResult;
    const VorlaPhys::RigidActor* m_Ignore;
    uint32_t m_LayerMask;
    bool m_Blocking;
    bool m_HitTriggers;
};

// The geometry of a shape, read back by its type; null for a shape of no known type.
struct ShapeGeometry
{
    const VorlaPhys::Geometry* Read(const VorlaPhys::Shape& shape);

    VorlaPhys::BoxGeometry box;
    VorlaPhys::SphereGeometry sphere;
    VorlaPhys::CapsuleGeometry capsule;
    VorlaPhys::ConvexMeshGeometry convex;
    VorlaPhys::TriangleMeshGeometry mesh;
    VorlaPhys::HeightFieldGeometry field;
};

// The shape's pose in the world: its actor's pose after its own local pose.
VorlaPhys::Transform ShapeWorldPose(const VorlaPhys::Shape& shape);
