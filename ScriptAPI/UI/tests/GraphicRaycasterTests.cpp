// The canvas raycaster over graphics of the test scene: front-most first, drawn graphics only,
// reversed graphics, the viewport border, the event camera per render mode, and 3D blocking
// through stand-ins for the 3D module and its ray query.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using VorlaEngine::EventSystems::PointerEventData;
using VorlaEngine::EventSystems::RaycastResult;

// Only the presence of this object matters to the tests: its own query always reports no hit, and
// the distances come from StandInRaycast below. SetIPhysXRaycast receives its address, so it lives
// at file scope and outlasts each test.
class StandInModule : public IRaycast
{
public:
    ::Object* RaycastFirstHitObject(const ::Ray&, float, uint32_t) override { return nullptr; }
};

StandInModule g_Module;

// The 3D query's answer: a hit at this distance, or none when negative.
float g_BlockerDistance = -1.0f;

// Ignores the ray and the layer mask, so the answer depends only on g_BlockerDistance and
// maxDistance. The parameter list has to match what the caller of the registered internal call
// passes: the reinterpret_cast in SetUp hides a mismatch from the compiler.
bool StandInRaycast(Vector3*, Vector3*, VorlaEngine::RaycastHit* hit, float maxDistance, int32_t)
{
    // A hit exactly at maxDistance still counts; only one beyond it is dropped.
    if (g_BlockerDistance < 0 || g_BlockerDistance > maxDistance)
    {
        return false;
    }
    // Only the distance is filled in; the other fields of the hit stay as the caller left them.
    hit->m_Distance = g_BlockerDistance;
    return true;
}

class UIGraphicRaycaster : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        // The distance is a global that outlives a test, so a value left by an earlier one would
        // otherwise act as a blocker in the next.
        g_BlockerDistance = -1.0f;
        Managed::RegisterInternalCall("VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                                      reinterpret_cast<Managed::InternalCallFunction>(&StandInRaycast));
    }

    void TearDown() override
    {
        // The module pointer is global too. Clearing it here rather than in the tests also covers
        // a test that stopped early at a failed ASSERT.
        SetIPhysXRaycast(nullptr);
        UITestScene::TearDown();
    }

    // The cast is unchecked, so the component must sit on an object made with a RectTransform, as
    // NewGraphic's are.
    static RectTransform* RectOf(Component* component)
    {
        return static_cast<RectTransform*>(component->get_transform());
    }

    // Adds the graphic as the canvas's last child, so it draws over the ones made before it. It
    // has no depth until a Frame() has drawn it, so tests call Frame() before they expect a
    // raycast to find it.
    PlainGraphic* NewGraphic(Canvas* canvas, float width, float height)
    {
        GameObject* object = NewRectObject("Graphic", canvas->get_gameObject());
        Add<VorlaEngine::CanvasRenderer>(object);
        PlainGraphic* graphic = Add<PlainGraphic>(object);
        RectOf(graphic)->set_sizeDelta(Vector2(width, height));
        return graphic;
    }

    // The raycaster's results after `already` entries of other raycasters.
    static std::vector<RaycastResult> Cast(GraphicRaycaster* raycaster, Vector2 position, int32_t already = 0)
    {
        // The list starts with `already` blank entries standing for hits of other raycasters. The
        // raycaster appends after them, and only its own entries are copied out. The returned
        // vector therefore counts from 0 while each result's index field still counts from
        // `already`.
        Managed::List<RaycastResult>* list = Managed::NewList<RaycastResult>();
        for (int32_t i = 0; i < already; ++i)
        {
            list->Add(RaycastResult());
        }
        PointerEventData* data = PointerEventData::New(nullptr);
        data->set_position(position);
        raycaster->Raycast(data, list);
        std::vector<RaycastResult> results;
        for (int32_t i = already; i < list->Count(); ++i)
        {
            results.push_back((*list)[i]);
        }
        return results;
    }

    static Vector2 Centre() { return Vector2(kScreenWidth / 2.0f, kScreenHeight / 2.0f); }
};

TEST_F(UIGraphicRaycaster, AnOverlayCanvasReportsDrawnGraphicsFrontMostFirst)
{
    Canvas* canvas = NewOverlayCanvas("Canvas");
    GraphicRaycaster* raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
    PlainGraphic* back = NewGraphic(canvas, 100, 100);
    PlainGraphic* front = NewGraphic(canvas, 100, 100);
    Frame();
    ASSERT_GE(back->get_depth(), 0);
    ASSERT_GT(front->get_depth(), back->get_depth());
    // Made after Frame() and never drawn, so its depth stays -1. It covers the centre like the
    // other two, and the result count of 2 below shows that it is left out. A Frame() before the
    // raycast would defeat this check.
    PlainGraphic* undrawn = NewGraphic(canvas, 100, 100);
    ASSERT_EQ(undrawn->get_depth(), -1);

    EXPECT_EQ(raycaster->get_eventCamera(), nullptr);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), canvas->get_sortingOrder());
    EXPECT_EQ(raycaster->get_renderOrderPriority(), canvas->get_renderOrder());
    const std::vector<RaycastResult> results = Cast(raycaster, Centre(), 3);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].m_GameObject, front->get_gameObject());
    EXPECT_EQ(results[1].m_GameObject, back->get_gameObject());
    // With 3 entries already in the list, the first hit gets index 3 and the second 4.
    EXPECT_FLOAT_EQ(results[0].index, 3);
    EXPECT_FLOAT_EQ(results[1].index, 4);
    EXPECT_EQ(results[0].depth, front->get_depth());
    EXPECT_FLOAT_EQ(results[0].distance, 0);
    EXPECT_EQ(results[0].module, raycaster);

    // A graphic 100 wide reaches 50 to either side of the centre, so a point 80 to the right
    // misses both.
    EXPECT_TRUE(Cast(raycaster, Centre() + Vector2(80, 0)).empty());
}

TEST_F(UIGraphicRaycaster, AGraphicFacingAwayIsSkippedUnlessAskedFor)
{
    Canvas* canvas = NewOverlayCanvas("Canvas");
    GraphicRaycaster* raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
    PlainGraphic* graphic = NewGraphic(canvas, 100, 100);
    // Half a turn about the vertical axis leaves the rectangle covering the same points, so only
    // the facing can make the raycast miss it.
    graphic->get_transform()->set_localRotation(Quaternion::Euler(0, 180, 0));
    Frame();
    EXPECT_TRUE(raycaster->get_ignoreReversedGraphics());
    EXPECT_TRUE(Cast(raycaster, Centre()).empty());
    // No Frame() follows, so the flag has to take effect on the very next raycast.
    raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(Cast(raycaster, Centre()).size(), 1u);
}

// A raycast keeps what it read of the graphics for the next; each change here must reach it.
TEST_F(UIGraphicRaycaster, RepeatedRaycastsSeeGraphicsMovedResizedReorderedTurnedOrOff)
{
    struct Case
    {
        const char* what;
        // Changes the scene between two raycasts at the centre.
        void (*change)(PlainGraphic* back, PlainGraphic* front, GameObject* group);
        // The second raycast's graphics, front-most first: 0 back, 1 front.
        std::vector<int> expected;
    };

    // The lambdas capture nothing, as conversion to a plain function pointer requires; they reach
    // the scene through their arguments alone.
    const Case cases[] = {
        {"the front one moves away",
         [](PlainGraphic*, PlainGraphic* front, GameObject*) { RectOf(front)->set_anchoredPosition(Vector2(300, 0)); },
         {0}},
        {"the back one narrows to a strip left of the point",
         [](PlainGraphic* back, PlainGraphic*, GameObject*)
         {
             // With a pivot of 1.5 the strip spans -1.5 * 10 = -15 to -0.5 * 10 = -5 from the
             // centre. Narrowing alone would leave it at -5 to 5, still under the pointer.
             RectOf(back)->set_sizeDelta(Vector2(10, 100));
             RectOf(back)->set_pivot(Vector2(1.5f, 0.5f));
         },
         {1}},
        {"the front one's parent moves",
         [](PlainGraphic*, PlainGraphic*, GameObject* group)
         { group->get_transform()->set_localPosition(Vector3(0, 300, 0)); },
         {0}},
        {"the back one comes to the front",
         [](PlainGraphic*, PlainGraphic*, GameObject* group) { group->get_transform()->SetAsFirstSibling(); },
         {0, 1}},
        {"the front one turns away",
         [](PlainGraphic*, PlainGraphic* front, GameObject*)
         { front->get_transform()->set_localRotation(Quaternion::Euler(0, 180, 0)); },
         {0}},
        {"the front one is turned off",
         [](PlainGraphic*, PlainGraphic* front, GameObject*) { front->set_enabled(false); },
         {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case builds its own canvas and destroys it at the end, so no change carries over
        // into the next case.
        Canvas* canvas = NewOverlayCanvas("Canvas");
        GraphicRaycaster* raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
        PlainGraphic* back = NewGraphic(canvas, 100, 100);
        // The group comes after the back graphic among the canvas's children, so what it holds is
        // drawn in front. Moving or reordering the group changes where the front graphic is
        // without touching that graphic itself.
        GameObject* group = NewRectObject("Group", canvas->get_gameObject());
        PlainGraphic* front = NewGraphic(canvas, 100, 100);
        front->get_transform()->SetParent(group->get_transform(), false);
        Frame();
        // This first raycast is what gives the raycaster something to keep; without it the second
        // could not show stale data.
        std::vector<RaycastResult> results = Cast(raycaster, Centre());
        ASSERT_EQ(results.size(), 2u);
        ASSERT_EQ(results[0].m_GameObject, front->get_gameObject());
        c.change(back, front, group);
        Frame();
        results = Cast(raycaster, Centre());
        PlainGraphic* graphics[] = {back, front};
        // Has to stop the test on a mismatch, since the loop below indexes the expected list by
        // result.
        ASSERT_EQ(results.size(), c.expected.size());
        for (size_t i = 0; i < results.size(); ++i)
        {
            EXPECT_EQ(results[i].m_GameObject, graphics[c.expected[i]]->get_gameObject());
            // Compares with the depth the graphic has now, so an outdated depth fails even when
            // the order happens to be right.
            EXPECT_EQ(results[i].depth, graphics[c.expected[i]]->get_depth());
        }
        VorlaEngine::Object::DestroyImmediate(canvas->get_gameObject());
    }
}

TEST_F(UIGraphicRaycaster, APointerOnTheViewportBorderIsStillTested)
{
    Canvas* canvas = NewOverlayCanvas("Canvas");
    GraphicRaycaster* raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
    // Reaches 2000 to each side of the centre, well past the screen's edges, so the misses below
    // come from the viewport check and not from the rectangle.
    NewGraphic(canvas, 4000, 4000);
    Frame();
    // Both ends of the range count as inside: x = 0 and x = kScreenWidth hit, while -1 and
    // kScreenHeight + 1 do not.
    EXPECT_EQ(Cast(raycaster, Vector2(0, 100)).size(), 1u);
    EXPECT_EQ(Cast(raycaster, Vector2(float(kScreenWidth), 100)).size(), 1u);
    EXPECT_TRUE(Cast(raycaster, Vector2(-1, 100)).empty());
    EXPECT_TRUE(Cast(raycaster, Vector2(100, float(kScreenHeight) + 1)).empty());
}

TEST_F(UIGraphicRaycaster, TheEventCameraFollowsTheRenderMode)
{
    // A main camera already in the scene is reused; otherwise the tag is what makes the new one
    // main.
    Camera* main = Camera::get_main();
    if (main == nullptr)
    {
        main = NewCamera("Main", 0);
        main->get_gameObject()->set_tag(Managed::NewString("MainCamera"));
    }
    Canvas* world = NewOverlayCanvas("World");
    world->set_renderMode(RenderMode::WorldSpace);
    GraphicRaycaster* raycaster = Add<GraphicRaycaster>(world->get_gameObject());
    EXPECT_EQ(raycaster->get_eventCamera(), main);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), INT32_MIN);

    // A main camera exists at this point, so the null result shows that a camera canvas without a
    // camera does not fall back to it, unlike the world-space canvas above.
    Canvas* cameraless = NewCameraCanvas("Cameraless", nullptr);
    EXPECT_EQ(Add<GraphicRaycaster>(cameraless->get_gameObject())->get_eventCamera(), nullptr);

    Camera* own = NewCamera("Own", 1);
    Canvas* withCamera = NewCameraCanvas("WithCamera", own);
    EXPECT_EQ(Add<GraphicRaycaster>(withCamera->get_gameObject())->get_eventCamera(), own);
}

TEST_F(UIGraphicRaycaster, ANearer3DObjectHidesTheGraphicsBehindIt)
{
    SetIPhysXRaycast(&g_Module);
    Camera* camera = NewCamera("Eye", 1);
    Canvas* canvas = NewCameraCanvas("Canvas", camera);
    GraphicRaycaster* raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
    NewGraphic(canvas, 4000, 4000);
    Frame();
    // The blocker distance is still -1, so nothing can block yet. This measures the distance to
    // the canvas plane, from which the blocker distances below are derived.
    std::vector<RaycastResult> results = Cast(raycaster, Centre());
    ASSERT_EQ(results.size(), 1u);
    const float planeDistance = results[0].distance;
    EXPECT_GT(planeDistance, 0);

    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::ThreeD);
    // For a plane at 100, the blocker sits at 50 and hides the graphic; at 200 it is behind the
    // graphic and changes nothing.
    g_BlockerDistance = planeDistance / 2;
    EXPECT_TRUE(Cast(raycaster, Centre()).empty());
    g_BlockerDistance = planeDistance * 2;
    EXPECT_EQ(Cast(raycaster, Centre()).size(), 1u);

    // Without the 3D module nothing blocks.
    g_BlockerDistance = planeDistance / 2;
    SetIPhysXRaycast(nullptr);
    EXPECT_EQ(Cast(raycaster, Centre()).size(), 1u);
}

TEST_F(UIGraphicRaycaster, A2DObjectAlongThePointersLineHidesTheGraphicsAndDecidesUnderAll)
{
    if (GetIPhysics2D() == nullptr)
    {
        CreatePhysics2DManager();
    }
    ASSERT_NE(GetIPhysics2D(), nullptr);
    // A camera at the origin looking along z: a pointer right of the screen's centre casts the 2D
    // line along +x from the camera.
    Camera* camera = NewCamera("Eye", 1);
    Canvas* canvas = NewCameraCanvas("Canvas", camera);
    GraphicRaycaster* raycaster = Add<GraphicRaycaster>(canvas->get_gameObject());
    NewGraphic(canvas, 4000, 4000);
    // Places a 1 by 1 box on the x axis, centred at x: box(3) covers 2.5 to 3.5, across the line
    // cast from the camera.
    auto box = [&](float x)
    {
        GameObject* object = NewObject("Box");
        object->get_transform()->set_position(Vector3(x, 0.0f, 0.0f));
        object->AddComponent<BoxCollider2D>()->set_size(Vector2(1.0f, 1.0f));
        return object;
    };
    Frame();
    const Vector2 right(kScreenWidth - 10.0f, kScreenHeight / 2.0f);
    const Vector2 left(10.0f, kScreenHeight / 2.0f);
    ASSERT_EQ(Cast(raycaster, right).size(), 1u);
    const float planeDistance = Cast(raycaster, right)[0].distance;

    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::TwoD);
    // No Frame() separates creating the box from the raycast, so the query has to find the
    // collider straight away.
    GameObject* nearBox = box(3.0f);
    EXPECT_TRUE(Cast(raycaster, right).empty());
    // A pointer left of the centre casts towards -x, away from the box.
    EXPECT_EQ(Cast(raycaster, left).size(), 1u);
    // Left in place, this near box would be hit before the far one below and keep the graphic
    // hidden.
    VorlaEngine::Object::DestroyImmediate(nearBox);

    // Under All a 2D hit beyond the graphic replaces a nearer 3D one.
    SetIPhysXRaycast(&g_Module);
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::All);
    g_BlockerDistance = planeDistance / 4;
    // No 2D box is left, so the 3D hit at a quarter of the plane's distance decides.
    EXPECT_TRUE(Cast(raycaster, right).empty());
    // For a plane at 100, the 3D hit is at 25 and this box begins at 199.5. The graphic shows
    // again although the 3D hit is still in front of it.
    box(planeDistance * 2);
    EXPECT_EQ(Cast(raycaster, right).size(), 1u);
}
} // namespace
} // namespace UITesting
