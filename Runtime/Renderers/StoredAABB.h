#pragma once

// The stored form of a box, its centre and extent, as the mesh and the skinned mesh renderer
// records keep their bounds.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

struct StoredAABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    static const char* GetTypeString() { return "AABB"; }

    static StoredAABB From(const AABB& box) { return {box.m_Center, box.m_Extent}; }

    AABB ToAABB() const { return AABB(m_Center, m_Extent); }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};
