// Rect transform layout computed on the script side over the stored values.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

namespace EngineAPITest
{
namespace
{
using namespace VorlaEngine;

// Places one rect transform by stored anchored position, size delta and pivot, then checks what
// the offsets, edge insets and corner queries derive from them. The steps build on each other:
// each setter works on the values the previous one left, so changing an early number shifts the
// later expectations.
void ExpectVector(const Vector2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

TEST(RectTransformScript, OffsetsEdgesAndCornersFollowTheStoredValues)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString("Rect"));
    auto* rect = object->AddComponent<RectTransform>();
    // AddComponent may hand back null here; the object's own transform is then used. That static
    // cast checks nothing, which is why the class is confirmed before the first layout call.
    if (rect == nullptr)
    {
        rect = static_cast<RectTransform*>(object->get_transform());
    }
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(Managed::IsInstanceOf(rect->AsObject(), Managed::ClassOf<RectTransform>()));

    rect->set_anchoredPosition(Vector2(10.0f, 20.0f));
    rect->set_sizeDelta(Vector2(100.0f, 50.0f));
    rect->set_pivot(Vector2(0.5f, 0.5f));
    // Offsets are the anchored position less the pivot's share of the size, and plus the rest: 10
    // - 0.5 * 100 = -40 and 20 - 0.5 * 50 = -5, then 10 + 50 = 60 and 20 + 25 = 45.
    ExpectVector(rect->get_offsetMin(), -40.0f, -5.0f);
    ExpectVector(rect->get_offsetMax(), 60.0f, 45.0f);
    rect->set_offsetMin(Vector2(-50.0f, -5.0f));
    // Moving the left edge from -40 to -50 adds 10 to the width, and the pivot at 0.5 takes half
    // of that move: 10 - 5 = 5.
    ExpectVector(rect->get_sizeDelta(), 110.0f, 50.0f);
    ExpectVector(rect->get_anchoredPosition(), 5.0f, 20.0f);
    // The other corner stays where it was.
    ExpectVector(rect->get_offsetMax(), 60.0f, 45.0f);

    rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10.0f, 100.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMin().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 100.0f);
    // Both x anchors now sit on the right edge, so positions run inwards as negatives: -(10 + 0.5
    // * 100) = -60.
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, -60.0f);
    rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 4.0f, 20.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMin().y, 0.0f);
    // From the bottom edge the inset counts upwards: 4 + 0.5 * 20 = 14.
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().y, 14.0f);

    // Without a rect transform parent the parent size is zero, so the size delta is the size.
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 33.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 33.0f);

    auto* three = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 3));
    (*three)[0] = Vector3(7.0f, 7.0f, 7.0f);
    // An array shorter than four is left unwritten, so the marker value 7 must survive both calls.
    rect->GetLocalCorners(three);
    rect->GetWorldCorners(three);
    EXPECT_FLOAT_EQ((*three)[0].x, 7.0f);

    auto* four = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
    rect->GetLocalCorners(four);
    const Rect r = rect->get_rect();
    // One coordinate per corner is enough to pin the order: bottom left, top left, top right,
    // bottom right.
    EXPECT_FLOAT_EQ((*four)[0].x, r.m_XMin);
    EXPECT_FLOAT_EQ((*four)[1].y, r.m_YMin + r.m_Height);
    EXPECT_FLOAT_EQ((*four)[2].x, r.m_XMin + r.m_Width);
    EXPECT_FLOAT_EQ((*four)[3].y, r.m_YMin);

    Object::DestroyImmediate(object);
}
} // namespace
} // namespace EngineAPITest
