// The physics raycasters: the camera they see through, their depth and mask, and the 3D hits
// through a stand-in for the 3D module and its ray query.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

// The 3D module's slot filled: the raycasters only ask whether it is there.
class StandInRaycast : public IRaycast
{
public:
    ::Object* RaycastFirstHitObject(const ::Ray&, float, uint32_t) override { return nullptr; }
};

// Works in both directions: a test fills in the hits to be returned, and the query notes how often
// and with what it was called.
struct QueryRecord
{
    int32_t calls = 0;
    float distance = 0.0f;
    int32_t mask = 0;
    std::vector<VorlaEngine::RaycastHit> hits;
};

// Global because the query is registered as a plain function pointer and has no fixture to reach.
QueryRecord g_Query;

// Replaces the 3D query. It does no geometry and leaves the hits in the order the test gave them,
// so any sorting seen in the results is the raycaster's own work.
Managed::ArrayOf<VorlaEngine::RaycastHit>* RecordRaycastAll(Vector3*, Vector3*, float distance, int32_t mask)
{
    ++g_Query.calls;
    g_Query.distance = distance;
    g_Query.mask = mask;
    auto* array = reinterpret_cast<Managed::ArrayOf<VorlaEngine::RaycastHit>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::RaycastHit>(), static_cast<int32_t>(g_Query.hits.size())));
    for (size_t i = 0; i < g_Query.hits.size(); ++i)
    {
        Managed::ArrayAt<VorlaEngine::RaycastHit>(array, static_cast<int32_t>(i)) = g_Query.hits[i];
    }
    return array;
}

class UIRaycasters : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        // The record outlives a test, so calls and hits from the one before are cleared here.
        g_Query = QueryRecord();
        // Registered under the name by which the physics class looks up its native query, so that
        // the raycaster's calls end in the recorder.
        Managed::RegisterInternalCall("VorlaEngine.Physics::INTERNAL_CALL_RaycastAll",
                                      reinterpret_cast<Managed::InternalCallFunction>(&RecordRaycastAll));
    }

    void TearDown() override
    {
        // The slot may point at m_Module, which dies with the fixture, so it is emptied before
        // that.
        SetIPhysXRaycast(nullptr);
        UITestScene::TearDown();
    }

    // A hit whose collider is the object's transform: the raycaster asks the collider only for its
    // game object, which any component answers.
    VorlaEngine::RaycastHit Hit(GameObject* object, float distance)
    {
        VorlaEngine::RaycastHit hit;
        hit.m_Collider = reinterpret_cast<Collider*>(object->get_transform());
        hit.m_Distance = distance;
        // X repeats the distance, so a world position read later tells which hit it was taken
        // from.
        hit.m_Point = Vector3(distance, 1.0f, 2.0f);
        hit.m_Normal = Vector3(0.0f, 0.0f, -1.0f);
        return hit;
    }

    // Puts as many blank results into the list as asked for before casting, in the way earlier
    // raycasters would have left some, and returns only those added after them.
    std::vector<RaycastResult> Cast(PhysicsRaycaster* raycaster, int32_t already = 0)
    {
        Managed::List<RaycastResult>* list = Managed::NewList<RaycastResult>();
        for (int32_t i = 0; i < already; ++i)
        {
            list->Add(RaycastResult());
        }
        PointerEventData* data = PointerEventData::New(nullptr);
        data->set_position(Vector2(640, 360));
        raycaster->Raycast(data, list);
        // The event data is local to this call, so the position the raycaster wrote into it is
        // saved for the test.
        m_WorldPosition = data->get_worldPosition();
        std::vector<RaycastResult> results;
        for (int32_t i = already; i < list->Count(); ++i)
        {
            results.push_back((*list)[i]);
        }
        return results;
    }

    StandInRaycast m_Module;
    Vector3 m_WorldPosition;
};

TEST_F(UIRaycasters, APhysicsRaycasterSeesThroughItsOwnCameraElseTheMainOneElseNothing)
{
    // The scene's own main camera steps aside for the test.
    Camera* sceneMain = Camera::get_main();
    if (sceneMain != nullptr)
    {
        // The main camera is found by its tag, so taking the tag away hides it without destroying
        // it. It is given back at the end.
        sceneMain->get_gameObject()->set_tag(Managed::NewString("Untagged"));
    }
    PhysicsRaycaster* raycaster = Add<PhysicsRaycaster>(NewObject("Raycaster"));
    // All bits set: unless told otherwise, the raycaster listens to each layer.
    EXPECT_EQ(raycaster->get_eventMask().m_Mask, -1);
    EXPECT_EQ(raycaster->get_eventCamera(), nullptr);
    EXPECT_EQ(raycaster->get_depth(), 16777215);
    EXPECT_EQ(raycaster->get_finalEventMask(), -1);
    SetIPhysXRaycast(&m_Module);
    EXPECT_TRUE(Cast(raycaster).empty());
    // The module is there by now, so it is the lack of a camera that keeps the query from being
    // made.
    EXPECT_EQ(g_Query.calls, 0);

    Camera* main = NewCamera("Main", 3.7f);
    main->get_gameObject()->set_tag(Managed::NewString("MainCamera"));
    EXPECT_EQ(raycaster->get_eventCamera(), main);
    // The camera's depth is cut to a whole number towards zero: 3.7 gives 3, and the -2.5 below
    // gives -2, where rounding down would give -3.
    EXPECT_EQ(raycaster->get_depth(), 3);

    Camera* own = raycaster->get_gameObject()->AddComponent<Camera>();
    own->set_depth(-2.5f);
    EXPECT_EQ(raycaster->get_eventCamera(), own);
    EXPECT_EQ(raycaster->get_depth(), -2);

    // Any camera remembered from the calls above is now dead. The raycaster has to notice this,
    // fall back to the main one, and find a camera added later.
    VorlaEngine::Object::DestroyImmediate(own);
    EXPECT_EQ(raycaster->get_eventCamera(), main);
    Camera* later = raycaster->get_gameObject()->AddComponent<Camera>();
    EXPECT_EQ(raycaster->get_eventCamera(), later);
    if (sceneMain != nullptr)
    {
        sceneMain->get_gameObject()->set_tag(Managed::NewString("MainCamera"));
    }
}

TEST_F(UIRaycasters, TheFinalMaskIsTheCamerasCullingMaskAndTheEventMask)
{
    PhysicsRaycaster* raycaster = Add<PhysicsRaycaster>(NewObject("Raycaster"));
    Camera* camera = raycaster->get_gameObject()->AddComponent<Camera>();
    // Every layer but 8 is seen, and only layer 8 is listened to. The two masks share no bit, so
    // their combination is 0.
    camera->set_cullingMask(~(1 << 8));
    LayerMask onlyLayer8;
    onlyLayer8.m_Mask = 1 << 8;
    raycaster->set_eventMask(onlyLayer8);
    EXPECT_EQ(raycaster->get_finalEventMask(), 0);
    SetIPhysXRaycast(&m_Module);
    EXPECT_TRUE(Cast(raycaster).empty());
    EXPECT_EQ(g_Query.mask, 0);
    // The ray covers just the span between the clip planes. The record starts with distance 0, so
    // this also shows that the query ran despite the empty mask.
    EXPECT_FLOAT_EQ(g_Query.distance, camera->get_farClipPlane() - camera->get_nearClipPlane());
}

TEST_F(UIRaycasters, ThreeDimensionalHitsComeNearestFirstIndexedFromTheListsCount)
{
    PhysicsRaycaster* raycaster = Add<PhysicsRaycaster>(NewObject("Raycaster"));
    raycaster->get_gameObject()->AddComponent<Camera>();
    GameObject* far = NewObject("Far");
    GameObject* near = NewObject("Near");
    // Given farthest first, so that the order of the results cannot come from the query.
    g_Query.hits = {Hit(far, 9.0f), Hit(near, 4.0f)};

    // With a camera but no module, the raycaster gives up silently: no result, no log entry and no
    // query.
    const std::string logged = Logged([&] { EXPECT_TRUE(Cast(raycaster).empty()); });
    EXPECT_EQ(logged, "") << "the 3D module is not running";
    EXPECT_EQ(g_Query.calls, 0);

    SetIPhysXRaycast(&m_Module);
    // Four results are already in the list, so the new ones are numbered 4 and 5, not 0 and 1.
    const std::vector<RaycastResult> results = Cast(raycaster, 4);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].m_GameObject, near);
    EXPECT_EQ(results[0].index, 4.0f);
    EXPECT_EQ(results[0].distance, 4.0f);
    EXPECT_EQ(results[1].m_GameObject, far);
    EXPECT_EQ(results[1].index, 5.0f);
    EXPECT_EQ(results[0].module, raycaster);
    // The event's world position is that of the nearest hit, at x 4, and not of the last one
    // added, at 9.
    EXPECT_EQ(m_WorldPosition.x, 4.0f);
}

TEST_F(UIRaycasters, TwoDimensionalHitsTakeTheirSpritesSortingAndTheEventSystemSortsByIt)
{
    // Another test in the same process may have created the manager already, so it is made only if
    // absent.
    if (GetIPhysics2D() == nullptr)
    {
        CreatePhysics2DManager();
    }
    ASSERT_NE(GetIPhysics2D(), nullptr);
    // A camera at the origin looking along z: the pointer right of the screen's centre casts the
    // 2D line along +x.
    Physics2DRaycaster* raycaster = Add<Physics2DRaycaster>(NewObject("Raycaster2D"));
    raycaster->get_gameObject()->AddComponent<Camera>();
    // Makes a box of side 1 centred at x, so its near face lies at x - 0.5. The order is used only
    // with a sprite, as the bare box has no renderer to carry it.
    auto box = [&](const char* name, float x, int32_t order, bool sprite)
    {
        GameObject* object = NewObject(name);
        object->get_transform()->set_position(Vector3(x, 0.0f, 0.0f));
        object->AddComponent<BoxCollider2D>()->set_size(Vector2(1.0f, 1.0f));
        if (sprite)
        {
            object->AddComponent<SpriteRenderer>()->set_sortingOrder(order);
        }
        return object;
    };
    GameObject* nearLow = box("NearOrder1", 3.0f, 1, true);
    GameObject* farHigh = box("FarOrder5", 6.0f, 5, true);
    GameObject* bare = box("Bare", 9.0f, 0, false);

    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    Managed::List<RaycastResult>* list = Managed::NewList<RaycastResult>();
    PointerEventData* data = PointerEventData::New(system);
    data->set_position(Vector2(1270, 360));
    // Goes through the event system, which gathers from its raycasters and then sorts. The box at
    // 6 comes before the one at 3 because its sorting order of 5 beats 1; the bare box counts as
    // order 0 and is last.
    system->RaycastAll(data, list);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ((*list)[0].m_GameObject, farHigh);
    EXPECT_EQ((*list)[0].sortingOrder, 5);
    EXPECT_EQ((*list)[1].m_GameObject, nearLow);
    EXPECT_EQ((*list)[2].m_GameObject, bare);
    EXPECT_EQ((*list)[2].sortingOrder, 0);
    EXPECT_EQ((*list)[2].sortingLayer, 0);
    // Measured to the object's position at 3, not to the face at 2.5 where the line enters the
    // box.
    EXPECT_FLOAT_EQ((*list)[1].distance, 3.0f);

    // Asked directly, the raycaster appends to the same list and does not sort by sprite order.
    // Three results are there already, so its first has index 3.
    raycaster->Raycast(data, list);
    EXPECT_EQ((*list)[3].m_GameObject, nearLow) << "the query's order, nearest first along the line";
    EXPECT_EQ((*list)[3].index, 3.0f);
    // The world position, unlike the distance, is the point of contact: the near box's face at 3 -
    // 0.5 = 2.5.
    EXPECT_NEAR(data->get_worldPosition().x, 2.5f, 1e-3f);
    EXPECT_EQ(data->get_worldPosition().z, 0.0f);
}
} // namespace
} // namespace UITesting
