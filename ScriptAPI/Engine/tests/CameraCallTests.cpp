// The camera module's native calls behind the script-side mouse messages, on real cameras in the
// render manager. The mouse-message tests put fakes in the registry; these call the module's own
// registrations directly.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Walks the linked list of registrations and compares full names such as
// "VorlaEngine.Camera::get_cullingMask". The match is cast to whatever signature the caller names,
// and nothing checks that cast, so Function has to agree with the registered function in return
// type and parameters.
template <class Function>
Function* CameraCall(const char* name)
{
    for (const InternalCallRegistration* r = GetFirstInternalCallRegistration(); r != nullptr; r = r->GetNext())
    {
        if (std::strcmp(r->GetName(), name) == 0)
        {
            // GetFunction hands out a const void*, and reinterpret_cast may not drop const, so
            // const_cast comes first.
            return reinterpret_cast<Function*>(const_cast<void*>(r->GetFunction()));
        }
    }
    // ADD_FAILURE marks the test failed but lets it run on with the null; it takes an ASSERT_NE in
    // the caller to end it.
    ADD_FAILURE() << name << " is not registered";
    return nullptr;
}

// Hits one object and records what it was asked.
class CameraCallRaycast final : public IRaycast
{
public:
    // Each call overwrites the record, so the fields describe the latest question. The answer is
    // the same for every ray, which lets a test tell a refusal by the native call from a miss.
    Object* RaycastFirstHitObject(const Ray& ray, float distance, uint32_t layerMask) override
    {
        asked = ray;
        askedDistance = distance;
        askedMask = layerMask;
        return hit;
    }

    // Not owned. Null stands for a ray that meets nothing.
    Object* hit = nullptr;
    Ray asked;
    float askedDistance = 0.0f;
    uint32_t askedMask = 0;
};

class CameraCalls : public testing::Test
{
protected:
    // The component names form a variadic list that ends with nullptr. The object is noted in
    // m_Objects so that TearDown destroys it, and the returned reference is good until then.
    Camera& Make(const char* name, float depth)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        Camera& camera = *dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
        camera.SetDepth(depth);
        return camera;
    }

    // Cameras left behind would be counted by the next test, which expects exact numbers. A test
    // that destroys an object itself has to take it out of m_Objects first, or it would be
    // destroyed twice.
    void TearDown() override
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            DestroyGameObject(*object);
        }
        // The installed module is a local of the test body and is already gone here, so the global
        // pointer to it has to be cleared. The ray-cast test also relies on starting with no
        // module.
        SetIPhysXRaycast(nullptr);
    }

    // The elements are references to script cameras, hence the pointer size.
    static ScriptingArrayPtr CameraArray(int32_t length)
    {
        return NewScriptingArray(GetScriptingManager().GetCommonClasses().camera, int32_t(sizeof(void*)), length);
    }

    std::vector<Vorla::GameObject*> m_Objects;
};
} // namespace

TEST_F(CameraCalls, AllCamerasFillTheArrayInDepthOrder)
{
    using Count = int32_t();
    using All = int32_t(ScriptingArrayPtr);
    Count* count = CameraCall<Count>("VorlaEngine.Camera::get_allCamerasCount");
    All* all = CameraCall<All>("VorlaEngine.Camera::GetAllCameras");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(all, nullptr);
    // Created in the reverse of their depth order, so a result in creation order would fail the
    // checks below.
    Camera& late = Make("Late", 2.0f);
    Camera& early = Make("Early", -1.0f);
    ASSERT_EQ(count(), 2);

    ScriptingArrayPtr exact = CameraArray(2);
    EXPECT_EQ(all(exact), 2);
    EXPECT_EQ(GetScriptingArrayElement(exact, 0), GetOrCreateScriptingWrapper(&early));
    EXPECT_EQ(GetScriptingArrayElement(exact, 1), GetOrCreateScriptingWrapper(&late));

    ScriptingArrayPtr wide = CameraArray(4);
    // Every slot starts out filled, so the nulls found in slots 2 and 3 were written by the call
    // and are not what a new array holds.
    for (int32_t i = 0; i < 4; ++i)
    {
        SetScriptingArrayElement(wide, i, GetOrCreateScriptingWrapper(&early));
    }
    EXPECT_EQ(all(wide), 2);
    EXPECT_EQ(GetScriptingArrayElement(wide, 2), nullptr);
    EXPECT_EQ(GetScriptingArrayElement(wide, 3), nullptr);

    // One slot for two cameras: the call raises and does not settle for a partial fill.
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { all(CameraArray(1)); }),
              "System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of "
              "cameras. Use Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { all(nullptr); }), "System.NullReferenceException: (null)");
}

TEST_F(CameraCalls, MembersReadTheCameraAndADeadOneRaises)
{
    Camera& camera = Make("Camera", 0.0f);
    camera.SetNear(2.0f);
    camera.SetCullingMask(0x0Fu);
    camera.SetClearFlags(2);
    // The wrapper has to be fetched while the camera lives; the last check uses it after the
    // native object is gone.
    ScriptingObjectPtr script = GetOrCreateScriptingWrapper(&camera);
    EXPECT_EQ(CameraCall<float(ScriptingObjectPtr)>("VorlaEngine.Camera::get_nearClipPlane")(script), 2.0f);
    EXPECT_EQ(CameraCall<int32_t(ScriptingObjectPtr)>("VorlaEngine.Camera::get_cullingMask")(script), 0x0F);
    EXPECT_EQ(CameraCall<int32_t(ScriptingObjectPtr)>("VorlaEngine.Camera::get_clearFlags")(script), 2);
    EXPECT_EQ(CameraCall<ScriptingObjectPtr(ScriptingObjectPtr)>("VorlaEngine.Camera::get_targetTexture")(script),
              nullptr);
    // The rectangle comes back through an out pointer and is compared with the camera's own
    // answer, so the test depends on no screen size.
    Rectf rect;
    CameraCall<void(ScriptingObjectPtr, Rectf*)>("VorlaEngine.Camera::INTERNAL_get_pixelRect")(script, &rect);
    EXPECT_EQ(rect, camera.GetPixelRect(true));

    // Looked up once and called twice: with a null reference, and with a wrapper whose camera was
    // destroyed. Both have to give the same exception.
    auto* far = CameraCall<float(ScriptingObjectPtr)>("VorlaEngine.Camera::get_farClipPlane");
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { far(nullptr); }), "System.NullReferenceException: ");
    DestroyGameObject(*m_Objects.back());
    // Removed from the list because TearDown would otherwise destroy the object a second time.
    m_Objects.pop_back();
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { far(script); }), "System.NullReferenceException: ");
}

TEST_F(CameraCalls, MouseRaycastsUseTheCameraMasksAndTheModule)
{
    using Cast = ScriptingObjectPtr(ScriptingObjectPtr, const Ray*, float, int32_t);
    Cast* cast = CameraCall<Cast>("VorlaEngine.Camera::INTERNAL_CALL_RaycastTry");
    Cast* cast2D = CameraCall<Cast>("VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D");
    ASSERT_NE(cast, nullptr);
    Camera& camera = Make("Camera", 0.0f);
    camera.SetCullingMask(0xFFu);
    camera.SetEventMask(0x0Fu);
    ScriptingObjectPtr script = GetOrCreateScriptingWrapper(&camera);
    // The direction has length 4 on purpose; the module must be asked with the unit vector (0, 0,
    // 1).
    const Ray ray(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(cast(script, &ray, 10.0f, -1), nullptr) << "no ray-cast module";
    EXPECT_EQ(cast2D(script, &ray, 10.0f, -1), nullptr) << "no 2D physics module";

    CameraCallRaycast raycast;
    // The camera's own game object serves as the hit; the fake returns it whatever the ray is.
    raycast.hit = camera.GetGameObjectPtr();
    SetIPhysXRaycast(&raycast);
    EXPECT_EQ(cast(script, &ray, 10.0f, 0), GetOrCreateScriptingWrapper(camera.GetGameObjectPtr()));
    // 0xFF & 0x0F is 0x0F, and taking out bit 2 (0x04) leaves 0x0B. The 0 passed as the mask would
    // have left no layers at all.
    EXPECT_EQ(raycast.askedMask, 0x0Bu) << "culling AND event mask, without layer 2; the argument is unused";
    EXPECT_EQ(raycast.asked.direction, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(raycast.askedDistance, 10.0f);
    // The fake would report its hit for any question, so a null here comes from the call's own
    // check of the distance.
    EXPECT_EQ(cast(script, &ray, 1e-8f, -1), nullptr) << "below the float epsilon";
    // A direction of length 0.000001 is too short to be normalised, and the call gives null
    // although a hit is set.
    const Ray still(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.000001f, 0.0f));
    EXPECT_EQ(cast(script, &still, 10.0f, -1), nullptr) << "no direction";
}
