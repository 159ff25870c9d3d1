/*
 * Checks the world-space side of Transform: how a scale is classified, how local values combine
 * down a parent chain, and when cached matrices are dropped and filled again. The tests build a
 * hierarchy with a TestScene, set local values, and compare the getters with worked-out numbers or
 * with a second route to the same value. The scene owns the transforms, so references taken from
 * it hold until the test body ends. Recorded messages sit in one list shared by the tests, so the
 * test that reads them clears it first.
 */
#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using testing::IsEmpty;

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The index goes into the failure text because the reported source line is the same for all 16
    // elements.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
    }
}

// A parent and child with rotation, translation and non-uniform scale on both.
struct TwoLevels
{
    // The scene has to stay the first member: the two references below are initialised by calling
    // it, and members are initialised in declaration order. For the same reason parent comes
    // before child.
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);

    TwoLevels()
    {
        parent.SetLocalTRS(Vector3f(1, -2, 3), EulerToQuaternion(Vector3f(0.4f, -0.7f, 0.2f)), Vector3f(2, 0.5f, 3));
        child.SetLocalTRS(Vector3f(-0.5f, 4, 1), EulerToQuaternion(Vector3f(-0.3f, 0.9f, 1.1f)), Vector3f(1, 2, 1));
    }
};
} // namespace

TEST(TransformScaleKind, Classification)
{
    struct Case
    {
        Vector3f scale;
        uint8_t kind;
    };

    // Kind 0 is unit scale within a small tolerance, 1 is uniform and 2 is non-uniform, with 4
    // added when an odd number of axes is negative. So (-1, 2, 3) gives 2 + 4 = 6, while in (1,
    // -1, -1) the two mirrorings cancel and leave 2. (-2, -2, -2) gives 6 and not 5, since a
    // mirrored scale counts as non-uniform even with equal axes. NaN lands in 2, and zero, being
    // equal on all axes, in 1.
    const Case cases[] = {
        {{1, 1, 1.00009f}, 0}, {{2, 2, 2}, 1},   {{-2, -2, -2}, 6},          {{1, 2, 3}, 2},
        {{-1, 2, 3}, 6},       {{1, -1, -1}, 2}, {{std::nanf(""), 1, 1}, 2}, {{0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << ", " << c.scale.y << ", " << c.scale.z);
        EXPECT_EQ(Transform::ClassifyScale(c.scale), c.kind);
    }
}

TEST(TransformWorldValues, RootWorldValuesAreLocal)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    root.SetLocalTRS(Vector3f(1, 2, 3), rotation, Vector3f(2, 3, 4));
    EXPECT_EQ(root.GetPosition(), Vector3f(1, 2, 3));
    // Compared with the stored local rotation instead of the argument, so that an exact comparison
    // holds whatever SetLocalTRS does to its input.
    EXPECT_EQ(root.GetRotation(), root.GetLocalRotation());
    ExpectNear(root.GetLossyScale(), Vector3f(2, 3, 4), 1e-5f);
}

TEST(TransformWorldValues, ConversionsAgreeWithTheMatrix)
{
    TwoLevels f;
    const Vector3f point(0.3f, -1.2f, 2.5f);
    const Matrix4x4f localToWorld = f.child.GetLocalToWorldMatrix();
    ExpectNear(localToWorld.MultiplyPoint3(point), f.child.TransformPoint(point));
    // Going out and back must cancel, once through the point functions and once through the pair
    // of matrices.
    ExpectNear(f.child.InverseTransformPoint(f.child.TransformPoint(point)), point);
    ExpectNear(f.child.GetWorldToLocalMatrix().MultiplyPoint3(localToWorld.MultiplyPoint3(point)), point);
    ExpectNear(localToWorld.GetPosition(), f.child.GetPosition());

    const Vector3f direction(0, 0, 1);
    ExpectNear(f.child.InverseTransformDirection(f.child.TransformDirection(direction)), direction);
    // Directions take the rotation but not the scale: both levels are scaled non-uniformly, yet a
    // unit direction stays unit length.
    EXPECT_NEAR(Magnitude(f.child.TransformDirection(direction)), 1.0f, 1e-5f);

    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(f.child.GetPositionRotationAndKind(position, rotation), kNonUniformScaleKind);
    ExpectNear(position, f.child.GetPosition());
    // The matrix without scale still carries the translation, so the local origin maps to the
    // world position.
    ExpectNear(f.child.GetLocalToWorldMatrixNoScale().MultiplyPoint3(Vector3f()), position);

    // The local point lands where it is asked to.
    const Vector3f target(5, 5, 5);
    f.child.SetPositionForLocalPoint(target, point);
    ExpectNear(f.child.TransformPoint(point), target, 2e-4f);
}

TEST(TransformWorldValues, WorldSettersRoundTrip)
{
    TwoLevels f;
    const Vector3f position(3, -1, 7);
    const Quaternionf rotation = EulerToQuaternion(Vector3f(1.0f, 0.2f, -0.4f));
    f.child.SetPosition(position);
    f.child.SetRotationSafe(rotation);
    ExpectNear(f.child.GetPosition(), position);
    // A quaternion and its negation are the same rotation, so the dot product may come out as 1 or
    // -1; the absolute value accepts both.
    EXPECT_NEAR(std::fabs(Dot(f.child.GetRotation(), rotation)), 1.0f, 1e-5f);

    f.child.SetPositionAndRotation(Vector3f(0, 0, 0), Quaternionf());
    ExpectNear(f.child.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_NEAR(std::fabs(f.child.GetRotation().w), 1.0f, 1e-5f);
}

TEST(TransformWorldValues, MirroredChainParity)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    parent.SetLocalScale(Vector3f(-1, 1, 1));
    Matrix4x4f matrix;
    // The child has unit scale itself; the 6 comes down from the parent's single negative axis.
    EXPECT_EQ(child.CalculateLocalToWorldMatrix(matrix), 6);
    child.SetLocalScale(Vector3f(1, 1, -2));
    // Now parent and child each mirror one axis. The two cancel, so the mirror bit 4 goes and the
    // non-uniform 2 remains.
    EXPECT_EQ(child.CalculateLocalToWorldMatrix(matrix), 2);
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(child.GetPositionRotationAndKind(position, rotation), 2);
    parent.SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(parent.CalculateLocalToWorldMatrix(matrix), 1);
    // With the parent uniform and positive, the child's own -2 is the one mirroring left in the
    // chain, which brings 6 back.
    EXPECT_EQ(child.CalculateLocalToWorldMatrix(matrix), 6);
}

TEST(TransformWorldValues, InverseTransformPointThroughZeroScale)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    parent.SetLocalScale(Vector3f(0, 1, 1));
    const Vector3f local = child.InverseTransformPoint(Vector3f(5, 2, 3));
    // The flattened x axis has no inverse. It yields 0 instead of an infinity or NaN, and the
    // other two axes still convert.
    EXPECT_EQ(local, Vector3f(0, 2, 3));

    // Keeping the world values under a zero scale keeps the local scale instead of collapsing it.
    Transform& other = scene.Make("Other");
    other.SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(other.SetParent(&parent, true));
    EXPECT_EQ(other.GetLocalScale(), Vector3f(2, 2, 2));
}

TEST(TransformWorldValues, RotateAroundWorldAxis)
{
    TestScene scene;
    Transform& transform = scene.Make("T");
    scene.Listen(transform);
    HeardMessages().clear();

    // A zero axis has no direction to turn about, so the call must leave the rotation alone and
    // send no message.
    transform.RotateAroundWorldAxis(Vector3f(0, 0, 0), 1.0f);
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf());
    EXPECT_THAT(HeardMessages(), IsEmpty());

    // The axis has length 2 on purpose: the angle must not depend on it. A quarter turn about y
    // takes +z to +x.
    transform.RotateAroundWorldAxis(Vector3f(0, 2, 0), 3.14159265f / 2.0f);
    ExpectNear(transform.TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-5f);
    EXPECT_THAT(HeardMessages(), testing::ElementsAre("T:OnTransformChanged 2"));
}

TEST(TransformMatrixCache, AncestorChangeRecomputesUpToFirstValidAncestor)
{
    TestScene scene;
    Transform& root = scene.Make("Root");
    Transform& middle = scene.Make("Middle", &root);
    Transform& leaf = scene.Make("Leaf", &middle);
    Transform& sibling = scene.Make("Sibling", &middle);
    root.SetLocalPosition(Vector3f(1, 0, 0));
    middle.SetLocalPosition(Vector3f(0, 1, 0));
    leaf.SetLocalPosition(Vector3f(0, 0, 1));

    // Asking for the leaf fills the cache of each transform on the way up, but not that of the
    // sibling, which is off that path.
    leaf.GetLocalToWorldMatrix();
    EXPECT_TRUE(root.IsMatrixCacheValid());
    EXPECT_TRUE(middle.IsMatrixCacheValid());
    EXPECT_FALSE(sibling.IsMatrixCacheValid());

    // Moving the middle transform invalidates it and what hangs below it; the root above does not
    // depend on it and stays valid.
    middle.SetLocalPosition(Vector3f(0, 2, 0));
    EXPECT_TRUE(root.IsMatrixCacheValid());
    EXPECT_FALSE(middle.IsMatrixCacheValid());
    EXPECT_FALSE(leaf.IsMatrixCacheValid());

    // The root adds x = 1, the middle its new y = 2 and the leaf z = 1. A stale middle matrix
    // would give y = 1.
    EXPECT_EQ(leaf.GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 2, 1));
    EXPECT_TRUE(middle.IsMatrixCacheValid());
    EXPECT_EQ(sibling.GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 2, 0));
}

TEST(TransformMatrixCache, DeepChainMatchesStepwiseProduct)
{
    TestScene scene;
    std::vector<Transform*> chain;
    for (int i = 0; i < 40; ++i)
    {
        Transform& t = scene.Make("Link", chain.empty() ? nullptr : chain.back());
        t.SetLocalTRS(Vector3f(0.1f * float(i), 1, -0.5f),
                      EulerToQuaternion(Vector3f(0.05f, 0.1f * float(i % 3), 0.02f)),
                      i % 5 == 0 ? Vector3f(1.1f, 1, 0.9f) : Vector3f(1, 1, 1));
        chain.push_back(&t);
    }
    // Nothing has asked for a world matrix yet. The check on cache validity at the end means
    // something only if the whole chain starts invalid.
    for (Transform* t : chain)
    {
        ASSERT_FALSE(t->IsMatrixCacheValid());
    }

    Matrix4x4f cached;
    const uint8_t kind = chain.back()->CalculateLocalToWorldMatrix(cached);

    Matrix4x4f stepwise;
    stepwise.SetIdentity();
    for (Transform* t : chain)
    {
        Matrix4x4f local;
        t->CalculateLocalMatrix(local);
        // The local matrix goes on the right, so each step appends one level below the product so
        // far. The result is written over the left operand.
        MultiplyMatrices4x4(&stepwise, &local, &stepwise);
    }
    ExpectMatrixNear(cached, stepwise, 2e-4f);
    // The last link has unit scale (39 % 5 is 4), so this kind can only come from links further
    // up.
    EXPECT_EQ(kind, kNonUniformScaleKind);

    // 31 are collected from the bottom, the next one is computed as their base, the rest stay invalid.
    for (size_t i = 0; i < chain.size(); ++i)
    {
        // With 40 links the bound is 40 - 32 = 8: links 8 to 39 are valid and 0 to 7 are not.
        EXPECT_EQ(chain[i]->IsMatrixCacheValid(), i >= chain.size() - 32) << "depth " << i;
    }
}

TEST(TransformMatrixCache, WorldScaleMatrix)
{
    TestScene scene;
    Transform& parent = scene.Make("Parent");
    Transform& child = scene.Make("Child", &parent);
    parent.SetLocalTRS(Vector3f(4, 5, 6), EulerToQuaternion(Vector3f(0.3f, 1.2f, -0.6f)), Vector3f(1, 1, 1));
    child.SetLocalTRS(Vector3f(-1, 2, 0), EulerToQuaternion(Vector3f(0.7f, 0.1f, 0.5f)), Vector3f(1, 1, 1));
    Matrix4x4f identity;
    identity.SetIdentity();
    // A tolerance of zero asks for an exact identity. Multiplying a rotation by its inverse would
    // leave rounding errors, so unit scales have to be answered without that.
    ExpectMatrixNear(child.GetWorldScaleMatrix(), identity, 0.0f);

    child.SetLocalScale(Vector3f(2, 3, 4));
    const Matrix4x4f scale = child.GetWorldScaleMatrix();
    EXPECT_NEAR(scale.Get(0, 0), 2.0f, 1e-4f);
    EXPECT_NEAR(scale.Get(1, 1), 3.0f, 1e-4f);
    EXPECT_NEAR(scale.Get(2, 2), 4.0f, 1e-4f);
    EXPECT_EQ(scale.GetPosition(), Vector3f(0, 0, 0));
}
