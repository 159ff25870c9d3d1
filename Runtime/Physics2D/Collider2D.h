#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <span>

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class Rigidbody2D;
class SafeReadTransfer;

// The base of the 2D colliders: it owns the fixtures a subclass's shapes become, puts them on the
// body of the nearest usable Rigidbody2D (or the ground body) with the collider's pose relative to
// that body baked in, and rebuilds them when the shape, the trigger flag or the pose changes.
class Collider2D : public Behaviour
{
public:
    static constexpr int32_t kClassID = 53;
    static constexpr int32_t kEffector2DClassID = 248;

    // The stored fields every collider shares, in transfer order.
    struct Fields
    {
        PPtr<PhysicsMaterial2D> material;
        bool isTrigger = false;
        bool usedByEffector = false;
        Vector2f offset;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit Collider2D(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void HandleDeactivation(int32_t operation) override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Builds the subclass's shapes through AddFixtures; nothing while the game object is missing
    // or inactive. `excluded` is passed over when the body is looked for.
    virtual void BuildShapes(const Rigidbody2D* excluded) = 0;

    void RebuildFixtures(bool rebuilt, const Rigidbody2D* excluded);
    void DestroyFixtures(bool rebuilt);
    // The body the fixtures belong on and the collider-to-body matrix.
    b2Body* FindBodyAndPose(const Rigidbody2D* excluded, Matrix4x4f& colliderToBody) const;
    // One fixture per shape of the list (in order), or one from the template's own shape.
    void AddFixtures(const Matrix4x4f& colliderToBody, b2FixtureDef& fixture, b2Body& body,
                     std::span<const b2Shape* const> shapes = {});

    const Fields& GetColliderFields() const { return m_Collider; }

    void SetIsTrigger(bool trigger);
    void SetUsedByEffector(bool used);
    void SetOffset(const Vector2f& offset);

    void SetMaterial(PPtr<PhysicsMaterial2D> material) { m_Collider.material = material; }

    Rigidbody2D* GetAttachedRigidbody() const;
    b2Body* GetBody() const;
    AABB GetBounds() const;
    bool OverlapPoint(const Vector2f& point) const;

    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }

    Vorla::Component* GetEffector() const { return m_Effector; }

    void TransformChanged(int32_t mask);
    void LayersChanged();
    void ComponentAdded(Vorla::Component* component);
    void ComponentRemoved(Vorla::Component* component);

protected:
    ~Collider2D() override;

    // The checked read of a subclass: its own stored fields `own` (a copy of them is read) after the
    // shared ones; a corrupt record leaves every field and the game object reference as they were.
    template <class Own>
    void SafeReadCollider(SafeReadTransfer& transfer, Own& own);

    // The mapped point of the collider's local (x, y).
    static Vector2f MapPoint(const Matrix4x4f& colliderToBody, const Vector2f& point);
    // The template every shape starts from: friction 0.2, no restitution or density, default filter.
    static void InitFixtureTemplate(b2FixtureDef& fixture);
    bool IsGameObjectActive() const;

    Fields m_Collider;

private:
    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_ColliderToBody;
    Vector3f m_BodyScale{1.0f, 1.0f, 1.0f};
    Vorla::Component* m_Effector = nullptr;
};

// The test every convex polygon passes before it reaches the library: 3 to 8 points, at least 3
// after welding points closer than 0.05, a closed gift-wrapped hull of at least 3 points without
// coincident neighbours and an area above the float epsilon. With `hull` (room for 8 points) the
// passing piece's hull is written there and its size to `hullCount`: the library gets those points,
// since its own welding keeps closer points than this test does and could wrap them into no hull.
bool IsValidConvexPiece(const Vector2f* points, int count, Vector2f* hull = nullptr, int* hullCount = nullptr);
