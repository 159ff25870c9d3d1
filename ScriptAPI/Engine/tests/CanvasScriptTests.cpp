// The script side of the UI canvas: rect transform layout over the stored values, and the canvas and
// rect utilities over the canvas module's internal calls.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace EngineAPITest
{
namespace
{
using namespace VorlaEngine;

// Allows 1e-4 of rounding on each component. The checks are non-fatal and report a line inside
// this helper, so callers that loop over cases add SCOPED_TRACE to say which case failed.
void ExpectVector(const Vector2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

void ExpectVector(const Vector3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
    EXPECT_NEAR(actual.z, z, 1e-4f);
}

// Runs the action and returns what it printed to standard output. Google Test allows one such
// capture at a time, so the action must not start another.
std::string Logged(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

TEST(RectTransformScript, OffsetsEdgesAndCornersFollowTheStoredValues)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    // NewObject supplies the managed object; Construct is what gives it its name and makes it
    // usable as a game object.
    GameObject::Construct(object, Managed::NewString("Rect"));
    auto* rect = object->AddComponent<RectTransform>();
    // When adding hands back null, the rect transform is fetched as the object's transform. The
    // type check below covers this cast.
    if (rect == nullptr)
    {
        rect = static_cast<RectTransform*>(object->get_transform());
    }
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(Managed::IsInstanceOf(rect->AsObject(), Managed::ClassOf<RectTransform>()));

    rect->set_anchoredPosition(Vector2(10.0f, 20.0f));
    rect->set_sizeDelta(Vector2(100.0f, 50.0f));
    rect->set_pivot(Vector2(0.5f, 0.5f));
    // The minimum corner is position minus size times pivot: 10 - 100 * 0.5 = -40 and 20 - 50 *
    // 0.5 = -5.
    ExpectVector(rect->get_offsetMin(), -40.0f, -5.0f);
    // The maximum corner uses the rest of the size: 10 + 100 * 0.5 = 60 and 20 + 50 * 0.5 = 45.
    ExpectVector(rect->get_offsetMax(), 60.0f, 45.0f);
    // Moves the left edge from -40 to -50. The width grows by those 10 to 110, and the position
    // moves by the half that the pivot leaves, from 10 to 5.
    rect->set_offsetMin(Vector2(-50.0f, -5.0f));
    ExpectVector(rect->get_sizeDelta(), 110.0f, 50.0f);
    ExpectVector(rect->get_anchoredPosition(), 5.0f, 20.0f);
    // The other corner stays where it was.
    ExpectVector(rect->get_offsetMax(), 60.0f, 45.0f);

    // Both x anchors go to the parent's right edge, at 1. The pivot then lies the inset plus half
    // the width to the left: -(10 + 100 * 0.5) = -60.
    rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10.0f, 100.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMin().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 100.0f);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, -60.0f);
    // From the bottom edge the anchors are 0 and the offset is positive: 4 + 20 * 0.5 = 14.
    rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 4.0f, 20.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMin().y, 0.0f);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().y, 14.0f);

    // Without a rect transform parent the parent size is zero, so the size delta is the size.
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 33.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 33.0f);

    // One element short of the four corners. Both calls have to leave such an array alone, so the
    // marker value 7 survives.
    auto* three = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 3));
    (*three)[0] = Vector3(7.0f, 7.0f, 7.0f);
    rect->GetLocalCorners(three);
    rect->GetWorldCorners(three);
    EXPECT_FLOAT_EQ((*three)[0].x, 7.0f);

    // The four checks fit the order bottom left, top left, top right, bottom right: element 1 has
    // the upper y, element 2 the right x, and element 3 is back at the lower y.
    auto* four = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
    rect->GetLocalCorners(four);
    const Rect r = rect->get_rect();
    EXPECT_FLOAT_EQ((*four)[0].x, r.m_XMin);
    EXPECT_FLOAT_EQ((*four)[1].y, r.m_YMin + r.m_Height);
    EXPECT_FLOAT_EQ((*four)[2].x, r.m_XMin + r.m_Width);
    EXPECT_FLOAT_EQ((*four)[3].y, r.m_YMin);

    // This test has no fixture to clean up after it, so it destroys its object here.
    VorlaEngine::Object::DestroyImmediate(object);
}

// Shared by the static listeners and kept from test to test, so each test sets it to 0 before it
// counts.
int g_WillRenderCalls = 0;

// A script listener of the will-render event.
struct WillRenderListener
{
    static void OnWillRender() { ++g_WillRenderCalls; }

    static void OnWillRenderThrows()
    {
        // Counted before the exception is raised, so a listener that throws still shows in the
        // total.
        ++g_WillRenderCalls;
        Managed::RaiseInvalidOperation("listener failed");
    }
};

// The order of the Method calls is relied on: methods[0] is the listener that counts and
// methods[1] the one that also throws. A method inserted before them would shift the indexes used
// below.
Managed::Class* const s_Listener =
    Managed::ClassBuilder<WillRenderListener>("Assembly-CSharp.dll", "", "CanvasWillRenderListener")
        .StaticClass()
        .Method<&WillRenderListener::OnWillRender>("OnWillRender")
        .Method<&WillRenderListener::OnWillRenderThrows>("OnWillRenderThrows")
        .Register();

// Takes an index into the registered methods, 0 for the plain listener and 1 for the throwing one.
// The delegate's target is null because both are static.
Canvas::WillRenderCanvases* WillRenderListenerOf(size_t method)
{
    return static_cast<Canvas::WillRenderCanvases*>(
        Managed::NewDelegate(Managed::ClassOf<Canvas::WillRenderCanvases>(), nullptr, s_Listener->methods[method]));
}

// Script game objects with rect transforms; the roots go with the fixture.
class CanvasScript : public testing::Test
{
protected:
    // Destroying a root takes its children along, so the list holds roots alone.
    void TearDown() override
    {
        for (GameObject* root : m_Roots)
        {
            VorlaEngine::Object::DestroyImmediate(root);
        }
    }

    // Makes a game object with a rect transform, either under the given parent or as a root that
    // TearDown will destroy. A child is not listed, since it goes with its parent.
    RectTransform* MakeRect(const char* name, RectTransform* parent = nullptr)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        auto* rect = object->AddComponent<RectTransform>();
        if (rect == nullptr)
        {
            rect = static_cast<RectTransform*>(object->get_transform());
        }
        EXPECT_TRUE(Managed::IsInstanceOf(rect->AsObject(), Managed::ClassOf<RectTransform>()));
        if (parent != nullptr)
        {
            // False keeps the child's local values as they are, so its layout does not get
            // recomputed to hold its old world position.
            rect->SetParent(parent, false);
        }
        else
        {
            m_Roots.push_back(object);
        }
        return rect;
    }

    static GameObject* ObjectOf(Component* component) { return component->get_gameObject(); }

    template <class T>
    static T* Add(Component* on)
    {
        return ObjectOf(on)->AddComponent<T>();
    }

    // Reaches past the script API to set or read the native canvas directly. The pointer is
    // dereferenced without a check, so the canvas has to be alive.
    static UI::Canvas& NativeOf(Canvas* canvas) { return *static_cast<UI::Canvas*>(canvas->m_CachedPtr); }

private:
    std::vector<GameObject*> m_Roots;
};

TEST_F(CanvasScript, ScreenPointsMeetTheRectsPlaneOrNot)
{
    // With no camera, the ray starts at the screen point 100 units in front of z = 0 and runs
    // straight along +z.
    const Ray free = RectTransformUtility::ScreenPointToRay(nullptr, Vector2(3.0f, 4.0f));
    ExpectVector(free.m_Origin, 3.0f, 4.0f, -100.0f);
    ExpectVector(free.m_Direction, 0.0f, 0.0f, 1.0f);

    RectTransform* rect = MakeRect("Panel");
    rect->set_position(Vector3(10.0f, 0.0f, 5.0f));
    Vector3 world;
    Vector2 local;
    // From z = -100 the ray reaches the panel's plane at z = 5 after 105 units and keeps its x and
    // y, so the hit is (3, 4, 5).
    EXPECT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(3.0f, 4.0f), nullptr, &world));
    ExpectVector(world, 3.0f, 4.0f, 5.0f);
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(3.0f, 4.0f), nullptr, &local));
    // The same hit relative to the panel at (10, 0): 3 - 10 = -7 and 4 - 0 = 4.
    ExpectVector(local, -7.0f, 4.0f);

    // Turned edge-on to the screen (a third of a turn about the diagonal, which takes the plane's
    // normal exactly onto -x), the rect's plane runs along the ray and is never met.
    rect->set_rotation(Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    // Filled with 9 so that the zeros checked below prove that a miss also writes its outputs; a
    // caller does not get its old value back.
    world = Vector3(9.0f, 9.0f, 9.0f);
    local = Vector2(9.0f, 9.0f);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(3.0f, 4.0f), nullptr, &world));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(3.0f, 4.0f), nullptr, &local));
    ExpectVector(world, 0.0f, 0.0f, 0.0f);
    ExpectVector(local, 0.0f, 0.0f);

    // Behind the ray's start the plane does not count either.
    rect->set_rotation(Quaternion::identity());
    // The ray starts at z = -100, so this plane lies 100 units behind it.
    rect->set_position(Vector3(0.0f, 0.0f, -200.0f));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(3.0f, 4.0f), nullptr, &world));

    // A null rect raises here, unlike in the hit test RectangleContainsScreenPoint, which accepts
    // one.
    EXPECT_NE(RaisedBy(
                  [&] {
                      RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, Vector2(1.0f, 1.0f), nullptr,
                                                                               &local);
                  })
                  .find("NullReferenceException"),
              std::string::npos);
}

TEST_F(CanvasScript, HitTestsAndSnappingGoThroughTheCanvasCalls)
{
    RectTransform* panel = MakeRect("Panel");
    panel->set_sizeDelta(Vector2(100.0f, 100.0f));
    // The panel reaches 50 units to each side, and a point exactly on the edge counts as inside;
    // 51 is outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2(50.0f, 0.0f), nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(panel, Vector2(51.0f, 0.0f), nullptr));
    // With no rect every point passes, even one this far away.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2(1e6f, 0.0f), nullptr));

    RectTransform* canvasRect = MakeRect("Overlay");
    Canvas* overlay = Add<Canvas>(canvasRect);
    ASSERT_NE(overlay, nullptr);
    overlay->set_renderMode(RenderMode::ScreenSpaceOverlay);
    overlay->set_scaleFactor(2.0f);
    // Puts the rect's minimum corner at the origin, so the snapping sums below carry no extra
    // offset. The assertion confirms this for x.
    canvasRect->set_pivot(Vector2(0.0f, 0.0f));
    ASSERT_FLOAT_EQ(canvasRect->get_rect().m_XMin, 0.0f);
    // Snapping is to whole pixels at scale 2: 10.3 * 2 = 20.6 rounds to 21 and goes back as 10.5,
    // and 0.2 * 2 = 0.4 rounds to 0.
    ExpectVector(RectTransformUtility::PixelAdjustPoint(Vector2(10.3f, 0.2f), canvasRect, overlay), 10.5f, 0.0f);

    RectTransform* child = MakeRect("Child", canvasRect);
    // With both anchors on the same point the size delta is the size itself, so the child measures
    // 10.3 by 4.1 whatever the canvas does.
    child->set_anchorMin(Vector2(0.0f, 0.0f));
    child->set_anchorMax(Vector2(0.0f, 0.0f));
    child->set_pivot(Vector2(0.0f, 0.0f));
    child->set_anchoredPosition(Vector2(0.0f, 0.0f));
    child->set_sizeDelta(Vector2(10.3f, 4.1f));
    const Rect snapped = RectTransformUtility::PixelAdjustRect(child, overlay);
    EXPECT_FLOAT_EQ(snapped.m_Width, 10.5f);
    // 4.1 * 2 = 8.2 rounds to 8 pixels, which is 4 units; the width rounds up to 10.5 as the point
    // did.
    EXPECT_FLOAT_EQ(snapped.m_Height, 4.0f);

    // A world canvas leaves points where they are.
    overlay->set_renderMode(RenderMode::WorldSpace);
    ExpectVector(RectTransformUtility::PixelAdjustPoint(Vector2(10.3f, 0.2f), canvasRect, overlay), 10.3f, 0.2f);
}

TEST_F(CanvasScript, FlipsMirrorOrTransposeTheLayoutAndItsChildren)
{
    // The values a flip can touch. The layouts below are filled by position, so the field order is
    // part of their meaning.
    struct Layout
    {
        Vector2 pivot, position, size, anchorMin, anchorMax;
    };

    // x and y differ in every pair and no anchor is centred, so a flip on the wrong axis or a
    // forgotten swap gives a visible difference.
    const Layout start{{0.25f, 0.75f}, {10.0f, 20.0f}, {30.0f, 40.0f}, {0.1f, 0.2f}, {0.3f, 0.6f}};
    auto apply = [](RectTransform* rect, const Layout& l)
    {
        rect->set_anchorMin(l.anchorMin);
        rect->set_anchorMax(l.anchorMax);
        rect->set_pivot(l.pivot);
        rect->set_anchoredPosition(l.position);
        rect->set_sizeDelta(l.size);
    };
    auto expect = [](RectTransform* rect, const Layout& l)
    {
        ExpectVector(rect->get_pivot(), l.pivot.x, l.pivot.y);
        ExpectVector(rect->get_anchoredPosition(), l.position.x, l.position.y);
        ExpectVector(rect->get_sizeDelta(), l.size.x, l.size.y);
        ExpectVector(rect->get_anchorMin(), l.anchorMin.x, l.anchorMin.y);
        ExpectVector(rect->get_anchorMax(), l.anchorMax.x, l.anchorMax.y);
    };
    // Mirroring on x turns the pivot into 1 - 0.25 = 0.75 and negates the position. The anchors
    // trade places as they mirror, so the minimum stays below the maximum: 1 - 0.3 = 0.7 and 1 -
    // 0.1 = 0.9. The size does not change.
    const Layout mirroredX{{0.75f, 0.75f}, {-10.0f, 20.0f}, {30.0f, 40.0f}, {0.7f, 0.2f}, {0.9f, 0.6f}};
    // The same on y: the pivot becomes 1 - 0.75 = 0.25, and the anchors 1 - 0.6 = 0.4 and 1 - 0.2
    // = 0.8.
    const Layout mirroredY{{0.25f, 0.25f}, {10.0f, -20.0f}, {30.0f, 40.0f}, {0.1f, 0.4f}, {0.3f, 0.8f}};
    // When the positioning is kept, the pivot alone is mirrored.
    const Layout pivotOnlyX{{0.75f, 0.75f}, {10.0f, 20.0f}, {30.0f, 40.0f}, {0.1f, 0.2f}, {0.3f, 0.6f}};
    // Flipping the axes swaps x and y in all five pairs.
    const Layout transposed{{0.75f, 0.25f}, {20.0f, 10.0f}, {40.0f, 30.0f}, {0.2f, 0.1f}, {0.6f, 0.3f}};
    // With the positioning kept, pivot and size swap while position and anchors stay.
    const Layout transposedKept{{0.75f, 0.25f}, {10.0f, 20.0f}, {40.0f, 30.0f}, {0.1f, 0.2f}, {0.3f, 0.6f}};

    // Holds its expected layouts by reference, so those have to outlive the table; they are locals
    // of the same test.
    struct Case
    {
        const char* name;
        std::function<void(RectTransform*)> flip;
        const Layout& parent;
        const Layout& child;
    };

    // The two flags are keep positioning and recursive. Without recursion the child keeps the
    // start layout. With it the child gets the full flip even where the parent keeps its
    // positioning, because that flag holds for the outermost rect alone: in the third case the
    // parent is pivotOnlyX and the child mirroredX.
    const Case cases[] = {
        {"axis x", [](RectTransform* r) { RectTransformUtility::FlipLayoutOnAxis(r, 0, false, false); }, mirroredX,
         start},
        {"axis y recursive", [](RectTransform* r) { RectTransformUtility::FlipLayoutOnAxis(r, 1, false, true); },
         mirroredY, mirroredY},
        {"axis x kept, recursive", [](RectTransform* r) { RectTransformUtility::FlipLayoutOnAxis(r, 0, true, true); },
         pivotOnlyX, mirroredX},
        {"axes", [](RectTransform* r) { RectTransformUtility::FlipLayoutAxes(r, false, false); }, transposed, start},
        {"axes kept, recursive", [](RectTransform* r) { RectTransformUtility::FlipLayoutAxes(r, true, true); },
         transposedKept, transposed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new pair for each case, because the flips change the rects in place.
        RectTransform* parent = MakeRect("Parent");
        RectTransform* child = MakeRect("Child", parent);
        apply(parent, start);
        apply(child, start);
        c.flip(parent);
        expect(parent, c.parent);
        expect(child, c.child);
    }
    // A null rect is accepted and ignored. There is nothing to compare; the calls simply have to
    // return.
    RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
    RectTransformUtility::FlipLayoutAxes(nullptr, false, true);
}

TEST_F(CanvasScript, CanvasPropertiesAndTheWillRenderEventReachTheCanvas)
{
    RectTransform* rect = MakeRect("Canvas");
    Canvas* canvas = Add<Canvas>(rect);
    ASSERT_NE(canvas, nullptr);
    // Set on the native canvas, because the sorting order below is to be read back through the
    // script property.
    NativeOf(canvas).SetOverrideSorting(true);
    NativeOf(canvas).SetSortingOrder(-5);
    EXPECT_EQ(canvas->get_sortingOrder(), -5);
    // No canvas lies above this one, which makes it the root.
    EXPECT_TRUE(canvas->get_isRootCanvas());
    canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
    // The script enum value is stored as the native number 1.
    EXPECT_EQ(NativeOf(canvas).GetRenderMode(), 1);

    // No listener: nothing happens; one listener: one call per request.
    Canvas::ForceUpdateCanvases();
    g_WillRenderCalls = 0;
    auto* listener = static_cast<Canvas::WillRenderCanvases*>(
        Managed::NewDelegate(Managed::ClassOf<Canvas::WillRenderCanvases>(), nullptr, s_Listener->methods.front()));
    Canvas::add_willRenderCanvases(listener);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g_WillRenderCalls, 1);
    // After the removal another update leaves the count at 1.
    Canvas::remove_willRenderCanvases(listener);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g_WillRenderCalls, 1);
    // Removing the last listener brings the event back to null. It is static, so a listener left
    // in it would also run in later tests.
    EXPECT_EQ(Canvas::willRenderCanvases, nullptr);
}

TEST_F(CanvasScript, AWillRenderListenerThatThrowsIsLoggedAndTheOthersStillRun)
{
    Canvas::WillRenderCanvases* first = WillRenderListenerOf(0);
    Canvas::WillRenderCanvases* throwing = WillRenderListenerOf(1);
    Canvas::WillRenderCanvases* last = WillRenderListenerOf(0);
    // The throwing listener sits in the middle, with one that must run before it and one after.
    for (Canvas::WillRenderCanvases* listener : {first, throwing, last})
    {
        Canvas::add_willRenderCanvases(listener);
    }
    g_WillRenderCalls = 0;
    const std::string reports = CaptureReports([] { Canvas::ForceUpdateCanvases(); });
    // All three count, the throwing one included. Had the exception ended the chain, the total
    // would be 2.
    EXPECT_EQ(g_WillRenderCalls, 3);
    EXPECT_NE(reports.find("listener failed"), std::string::npos) << reports;
    // The first and the last occurrence are at the same place, so the message is there exactly
    // once.
    EXPECT_EQ(reports.find("listener failed"), reports.rfind("listener failed")) << "logged once";
    // The event is static and outlives the test, so all three listeners have to be taken out
    // again.
    for (Canvas::WillRenderCanvases* listener : {first, throwing, last})
    {
        Canvas::remove_willRenderCanvases(listener);
    }
    EXPECT_EQ(Canvas::willRenderCanvases, nullptr);
}

TEST_F(CanvasScript, VertexListsOverTheLimitAreRefusedWithAWarning)
{
    RectTransform* rect = MakeRect("Image");
    CanvasRenderer* renderer = Add<CanvasRenderer>(rect);
    ASSERT_NE(renderer, nullptr);
    // The native renderer shows how many vertices really arrived.
    auto& native = *static_cast<UI::CanvasRenderer*>(renderer->m_CachedPtr);

    auto* tooMany = Managed::NewList<VorlaEngine::UIVertex>();
    // The condition is <=, so the list gets one vertex more than the limit.
    for (int32_t i = 0; i <= CanvasRenderer::kMaxVertices; ++i)
    {
        tooMany->Add(VorlaEngine::UIVertex{});
    }
    EXPECT_NE(Logged([&] { renderer->SetVertices(tooMany); }).find("65535"), std::string::npos);
    // A refused list is also emptied, so the caller does not keep its vertices, and the renderer
    // receives none.
    EXPECT_EQ(tooMany->Count(), 0);
    EXPECT_EQ(native.GetVertexCount(), 0);

    // A small list through the same call, to show that vertices do arrive when the limit is
    // respected.
    auto* four = Managed::NewList<VorlaEngine::UIVertex>();
    for (int32_t i = 0; i < 4; ++i)
    {
        four->Add(VorlaEngine::UIVertex{});
    }
    renderer->SetVertices(four);
    EXPECT_EQ(native.GetVertexCount(), 4);

    // A size past the array's end passes what the array holds; a size past the limit passes none.
    auto* ten = reinterpret_cast<Managed::ArrayOf<VorlaEngine::UIVertex>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::UIVertex>(), 10));
    renderer->SetVertices(ten, 20);
    EXPECT_EQ(native.GetVertexCount(), 10);
    // The requested size is held against the limit before the array's ten elements come into play.
    // The refusal also drops the 10 vertices set a moment ago and does not leave them in place.
    EXPECT_NE(Logged([&] { renderer->SetVertices(ten, CanvasRenderer::kMaxVertices + 1); }).find("65535"),
              std::string::npos);
    EXPECT_EQ(native.GetVertexCount(), 0);
}

TEST_F(CanvasScript, CallsOnADestroyedComponentRaiseTheNullReference)
{
    RectTransform* rect = MakeRect("Gone");
    Canvas* canvas = Add<Canvas>(rect);
    CanvasGroup* group = Add<CanvasGroup>(rect);
    CanvasRenderer* renderer = Add<CanvasRenderer>(rect);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(renderer, nullptr);
    // The components are destroyed while their game object stays for TearDown. The three script
    // pointers are still held and now have no native object behind them.
    VorlaEngine::Object::DestroyImmediate(renderer);
    VorlaEngine::Object::DestroyImmediate(group);
    VorlaEngine::Object::DestroyImmediate(canvas);

    // One row for each call, with a name for the failure message. The lambdas capture the three
    // pointers by reference, so they have to run within this test.
    const struct
    {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"renderMode",
         [&]
         {
             canvas->get_renderMode();
         }},
        {"set renderMode",
         [&]
         {
             canvas->set_renderMode(RenderMode::WorldSpace);
         }},
        {"isRootCanvas",
         [&]
         {
             canvas->get_isRootCanvas();
         }},
        {"worldCamera",
         [&]
         {
             canvas->get_worldCamera();
         }},
        {"scaleFactor",
         [&]
         {
             canvas->set_scaleFactor(2.0f);
         }},
        {"referencePixelsPerUnit",
         [&]
         {
             canvas->get_referencePixelsPerUnit();
         }},
        {"pixelPerfect",
         [&]
         {
             canvas->get_pixelPerfect();
         }},
        {"renderOrder",
         [&]
         {
             canvas->get_renderOrder();
         }},
        {"sortingOrder",
         [&]
         {
             canvas->get_sortingOrder();
         }},
        {"sortingLayerName",
         [&]
         {
             canvas->set_sortingLayerName(Managed::NewString("Default"));
         }},
        {"interactable",
         [&]
         {
             group->get_interactable();
         }},
        {"blocksRaycasts",
         [&]
         {
             group->IsRaycastLocationValid(Vector2(0.0f, 0.0f), nullptr);
         }},
        {"ignoreParentGroups",
         [&]
         {
             group->get_ignoreParentGroups();
         }},
        {"SetColor",
         [&]
         {
             renderer->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
         }},
        {"GetColor",
         [&]
         {
             renderer->GetColor();
         }},
        {"isMask",
         [&]
         {
             renderer->set_isMask(true);
         }},
        {"SetMaterial",
         [&]
         {
             renderer->SetMaterial(nullptr, nullptr);
         }},
        {"SetVertices",
         [&]
         {
             // An empty list is well below the vertex limit, so the exception comes from the
             // missing renderer and not from a refused size.
             renderer->SetVertices(Managed::NewList<VorlaEngine::UIVertex>());
         }},
        {"Clear",
         [&]
         {
             renderer->Clear();
         }},
        {"absoluteDepth",
         [&]
         {
             renderer->get_absoluteDepth();
         }},
    };

    for (const auto& c : calls)
    {
        // All rows fail at the same line, so the trace is what tells which call did not raise.
        SCOPED_TRACE(c.name);
        EXPECT_NE(RaisedBy(c.call).find("NullReferenceException"), std::string::npos);
    }
}
} // namespace
} // namespace EngineAPITest
