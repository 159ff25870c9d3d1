// The binary, byte-swapped and type-tree-checked reads of the box, circle, edge and polygon collider records
// from arbitrary bytes, then their fixtures built on a rigid body or on the ground body and one
// fixed step.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 box, 1 circle, 2 edge, 3 polygon; bit 4: on a
// Rigidbody2D; bits 5-7: the Transform's scale, 0 for none), then the record's bytes. Nothing that is
// not finite reaches the library (the fixtures' bounds stay finite), and the fixtures sit on the body
// the collider chose.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template <class T>
void FuzzCollider(uint8_t mode, const char* className, FuzzRecordStream& stream)
{
    auto* collider = NewFuzzRecordObject<T>(kMemBaseObject);
    collider->Reset();
    if ((mode & 3) >= 2)
    {
        // The collider's own checked read, which leaves it as it was when the record is corrupt.
        FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
        collider->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*collider, mode, FuzzRecordTree<T>(), className, stream);
    }
    // The record's game object reference names whatever the bytes say; the collider goes onto a
    // game object of its own, as a load attaches it.
    collider->SetGameObjectInternal(nullptr);
    collider->CheckConsistency();
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    const int scale = (mode >> 5) & 7;
    static_cast<Transform*>(owner.GetTransform())
        ->SetLocalScale(Vector3f(float(scale) * 0.5f, 1.0f - float(scale) * 0.25f, 1.0f));
    Rigidbody2D* body = nullptr;
    if ((mode & 16) != 0)
    {
        body = static_cast<Rigidbody2D*>(AddComponentByName(owner, "Rigidbody2D", nullptr));
    }
    // Attaching runs the after-load step, which joins the update lists and builds the fixtures.
    owner.AttachComponent(*collider);
    collider->RebuildFixtures(true, nullptr);
    // The fixtures' bounds come from their shapes: a non-finite shape would show in them.
    const b2Body* expected = body != nullptr ? body->GetBody() : GetPhysics2DGroundBody();
    if (!collider->GetFixtures().empty())
    {
        Require(collider->GetBody() == expected);
        const AABB bounds = collider->GetBounds();
        Require(Finite(bounds.m_Center) && Finite(bounds.m_Extent));
    }
    collider->OverlapPoint(Vector2f(0.25f, -0.25f));
    GetPhysics2DManager()->FixedStep();
    DestroyGameObject(owner);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    CreatePhysics2DManager();
    GenerateFuzzRecordTree<BoxCollider2D>("BoxCollider2D", kMemBaseObject);
    GenerateFuzzRecordTree<CircleCollider2D>("CircleCollider2D", kMemBaseObject);
    GenerateFuzzRecordTree<EdgeCollider2D>("EdgeCollider2D", kMemBaseObject);
    GenerateFuzzRecordTree<PolygonCollider2D>("PolygonCollider2D", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch ((mode >> 2) & 3)
    {
        case 1:
            FuzzCollider<CircleCollider2D>(mode, "CircleCollider2D", stream);
            break;
        case 2:
            FuzzCollider<EdgeCollider2D>(mode, "EdgeCollider2D", stream);
            break;
        case 3:
            FuzzCollider<PolygonCollider2D>(mode, "PolygonCollider2D", stream);
            break;
        default:
            FuzzCollider<BoxCollider2D>(mode, "BoxCollider2D", stream);
            break;
    }
    return 0;
}
