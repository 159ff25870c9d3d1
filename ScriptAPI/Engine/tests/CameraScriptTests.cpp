// The script-side Camera over the camera module's calls: properties, conversions, the main camera,
// copying, rendering from script code and the render events' listeners.
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using ScriptCamera = VorlaEngine::Camera;

// The listeners are static and have no object to write to, so they share this log. The fixture's
// constructor empties it for each test.
std::vector<std::string> g_CameraEvents;
// The wrapper the listeners should receive. On any other camera they log their name with a
// question mark, so comparing the log checks the argument as well as the order. Not owned.
ScriptCamera* g_ExpectedCamera = nullptr;

// Script listeners of the camera events.
struct CameraListener : Managed::Object
{
    static void First(ScriptCamera* cam) { g_CameraEvents.push_back(cam == g_ExpectedCamera ? "first" : "first?"); }

    static void Second(ScriptCamera* cam) { g_CameraEvents.push_back(cam == g_ExpectedCamera ? "second" : "second?"); }

    // Renders the camera again while it renders.
    static void RenderAgain(ScriptCamera* cam)
    {
        // Logged before the inner render, so anything that render fired would come after this
        // entry.
        g_CameraEvents.push_back("render again");
        cam->Render();
    }
};

// Registered during static initialisation, before any test runs. The strings given here are the
// names Listener searches for.
Managed::Class* const s_CameraListener =
    Managed::ClassBuilder<CameraListener>("Assembly-CSharp.dll", "", "CameraListener")
        .Method<&CameraListener::First>("First")
        .Method<&CameraListener::Second>("Second")
        .Method<&CameraListener::RenderAgain>("RenderAgain")
        .Register();

// Finds a registered method by name and wraps it in a new callback delegate. The target is null
// because the methods are static. An unknown name fails the test and gives null.
VorlaEngine::CameraCallback* Listener(const char* name)
{
    for (const Managed::Method* method : s_CameraListener->methods)
    {
        if (method->name == name)
        {
            return VorlaEngine::CameraCallback::New(nullptr, method);
        }
    }
    ADD_FAILURE() << name;
    return nullptr;
}

// Cameras on the recording device, with quality settings and a job queue for their culling.
class ScriptCameras : public testing::Test
{
protected:
    // The device and its capabilities are members and already exist when this body runs. The body
    // then marks render textures and every render texture format as supported, so no camera path
    // is turned down for lack of a format.
    ScriptCameras()
    {
        GfxDeviceCaps& profile = caps.Get();
        profile.hasRenderToTexture = 1;
        for (uint8_t& supported : profile.supportsRenderTextureFormat)
        {
            supported = 1;
        }
        // The slot takes a plain pointer while the quality member holds the object, which is why
        // the destructor clears the slot before the members go.
        SetManagerBySlot(kQualitySettingsSlot, quality.get());
        CreateJobQueue(0);
        g_CameraEvents.clear();
    }

    // The order matters. The static callbacks go first, so destroying cameras cannot reach a
    // test's listener. The cameras go while the job queue, render buffers and quality settings
    // still exist, and the services follow. The device and the capabilities are members, so they
    // outlive this whole body.
    ~ScriptCameras() override
    {
        ScriptCamera::onPreCull = nullptr;
        ScriptCamera::onPreRender = nullptr;
        ScriptCamera::onPostRender = nullptr;
        g_ExpectedCamera = nullptr;
        for (Vorla::GameObject* object : objects)
        {
            DestroyGameObject(*object);
        }
        DestroyJobQueue();
        DestroyRenderBufferManager();
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
    }

    // Appends to objects, so objects.back() is the game object of the camera made last; the copy
    // test uses that to destroy one.
    Camera& Make(const char* name, float depth)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
        objects.push_back(&object);
        Camera& camera = *dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
        camera.SetDepth(depth);
        return camera;
    }

    // Repeated calls for one camera give the same wrapper, which is why tests can compare these
    // pointers for identity.
    static ScriptCamera* Script(Camera& camera)
    {
        return reinterpret_cast<ScriptCamera*>(GetOrCreateScriptingWrapper(&camera));
    }

    // Members are destroyed in reverse order of declaration: the quality settings go before the
    // device, and the device before the capabilities.
    ScopedGfxDeviceCaps caps;
    ScopedCurrentTestDevice device;
    ObjectPtr<QualitySettings> quality = MakeObject<QualitySettings>();
    std::vector<Vorla::GameObject*> objects;
};
} // namespace

TEST_F(ScriptCameras, PropertiesReachTheNativeCamera)
{
    Camera& native = Make("Camera", 0.0f);
    ScriptCamera* camera = Script(native);
    camera->set_orthographicSize(3.5f);
    // -1 has all 32 bits set, so it arrives in the unsigned native mask as 0xFFFFFFFF, every
    // layer.
    camera->set_cullingMask(-1);
    camera->set_backgroundColor(VorlaEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    camera->set_clearFlags(static_cast<VorlaEngine::CameraClearFlags>(9));
    camera->set_depthTextureMode(static_cast<VorlaEngine::DepthTextureMode>(7));
    // Set on the native side and read from script, the opposite direction to the setters above.
    native.SetFieldOfView(50.0f);

    EXPECT_EQ(camera->get_orthographicSize(), 3.5f);
    EXPECT_EQ(native.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(native.GetBackgroundColor().g, 0.5f);
    EXPECT_EQ(native.GetClearFlags(), 9u) << "stored without a range check";
    EXPECT_EQ(static_cast<int32_t>(camera->get_depthTextureMode()), 7) << "stored without a check";
    EXPECT_EQ(camera->get_fieldOfView(), 50.0f);
    EXPECT_EQ(camera->get_aspect(), native.GetAspect());

    const VorlaEngine::Matrix4x4 view = camera->get_worldToCameraMatrix();
    const VorlaEngine::Matrix4x4 projection = camera->get_projectionMatrix();
    EXPECT_EQ(view.m22, native.GetWorldToCameraMatrix().Get(2, 2));
    EXPECT_EQ(projection.m00, native.GetProjectionMatrix().Get(0, 0));
    // An element off the diagonal: m22 and m00 would agree even if rows and columns were swapped,
    // and this one shows that the first digit is the row.
    EXPECT_EQ(projection.m32, native.GetProjectionMatrix().Get(3, 2));

    // World to viewport and back lands where it started; the ray ignores the point's z.
    const VorlaEngine::Vector3 world(0.5f, -0.25f, 10.0f);
    const VorlaEngine::Vector3 viewport = camera->WorldToViewportPoint(world);
    // The viewport point's z carries the depth, without which the way back could not recover the
    // 10 units in front.
    const VorlaEngine::Vector3 back = camera->ViewportToWorldPoint(viewport);
    EXPECT_NEAR(back.x, world.x, 1e-4f);
    EXPECT_NEAR(back.z, world.z, 1e-4f);
    const VorlaEngine::Vector3 screen = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(camera->ScreenToViewportPoint(screen).x, viewport.x, 1e-5f);
    EXPECT_NEAR(camera->ScreenToWorldPoint(screen).y, world.y, 1e-4f);
    // The mouse-message tests put fakes in the ray's script call, so the native one is asked here.
    using RayCall = Ray(ScriptingObjectPtr, const Vector3f*);
    RayCall* ray = nullptr;
    // The loop runs to the end of the list, so if a name were registered more than once the last
    // entry would be used.
    for (const InternalCallRegistration* r = GetFirstInternalCallRegistration(); r != nullptr; r = r->GetNext())
    {
        if (std::strcmp(r->GetName(), "VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay") == 0)
        {
            ray = reinterpret_cast<RayCall*>(const_cast<void*>(r->GetFunction()));
        }
    }
    ASSERT_NE(ray, nullptr);
    const Vector3f onScreen(10.0f, 20.0f, 0.0f);
    // The same pixel as above with z 500 in place of 0. Both rays have to be exactly equal, not
    // merely close.
    const Vector3f deep(10.0f, 20.0f, 500.0f);
    const Ray near = ray(reinterpret_cast<ScriptingObjectPtr>(camera), &onScreen);
    const Ray far = ray(reinterpret_cast<ScriptingObjectPtr>(camera), &deep);
    EXPECT_EQ(near.origin, far.origin);
    EXPECT_EQ(near.direction, far.direction);

    // A null texture is a valid value and leaves the camera without a target.
    camera->set_targetTexture(nullptr);
    EXPECT_EQ(native.GetTargetTexture(), nullptr);
}

TEST_F(ScriptCameras, HdrIsWhatTheCameraReallyUses)
{
    Camera& native = Make("Camera", 0.0f);
    // The HDR flag stays on for the whole test. With rendering path 1 the script property still
    // says false at 4 samples of anti-aliasing and true at 0, so it reports the effective state
    // and not the stored flag.
    native.SetHDR(true);
    native.SetRenderingPath(1);
    quality->GetCurrentForEditing().antiAliasing = 4;
    EXPECT_FALSE(Script(native)->get_hdr()) << "forward with anti-aliasing";
    quality->GetCurrentForEditing().antiAliasing = 0;
    EXPECT_TRUE(Script(native)->get_hdr());
}

TEST_F(ScriptCameras, ADisabledCameraKeepsItsDepthAndIsSortedWhenEnabled)
{
    Camera& first = Make("First", 0.0f);
    Camera& second = Make("Second", 1.0f);
    second.SetEnabled(false);
    // The depth is changed while the camera is out of the render manager's list. The value has to
    // be kept on the camera and take effect when it is enabled again.
    Script(second)->set_depth(-5.0f);
    EXPECT_EQ(Script(second)->get_depth(), -5.0f);
    std::vector<Camera*> onscreen;
    std::vector<Camera*> offscreen;
    GetRenderManagerCameras(onscreen, offscreen);
    ASSERT_EQ(onscreen, std::vector<Camera*>{&first});

    second.SetEnabled(true);
    // Emptied so that the comparison below sees the second query's cameras and none from the
    // first.
    onscreen.clear();
    GetRenderManagerCameras(onscreen, offscreen);
    // Depth -5 comes before depth 0, although this camera was created later and joined the list
    // last.
    EXPECT_EQ(onscreen, (std::vector<Camera*>{&second, &first}));
}

TEST_F(ScriptCameras, TheMainCameraIsTheFirstEnabledTaggedOne)
{
    constexpr uint16_t kMainCameraTag = 5;
    Camera& tagged = Make("Tagged", 0.0f);
    // Enabled and untagged throughout, so the null at the end does not come from a lack of enabled
    // cameras.
    Make("Other", 1.0f);
    tagged.GetGameObjectPtr()->SetTag(kMainCameraTag);
    // Compared by identity: the property returns the camera's one wrapper.
    EXPECT_EQ(ScriptCamera::get_main(), Script(tagged));
    tagged.SetEnabled(false);
    EXPECT_EQ(ScriptCamera::get_main(), nullptr) << "other enabled cameras are not tagged";
}

TEST_F(ScriptCameras, CopyFromANullOrDestroyedCameraReportsAndChangesNothing)
{
    Camera& native = Make("Camera", 0.0f);
    Camera& doomed = Make("Doomed", 0.0f);
    native.SetNear(0.5f);
    // Taken before the destruction. Afterwards it is a non-null reference with no native camera
    // behind it, the second case of the loop.
    ScriptCamera* doomedScript = Script(doomed);
    // Differs from the 0.5 of the target, so an unwanted copy would show in the near plane.
    doomed.SetNear(4.0f);
    // Doomed was made last, so it is the back of the list. It is popped as well, because the
    // destructor destroys whatever is still listed.
    DestroyGameObject(*objects.back());
    objects.pop_back();
    for (ScriptCamera* other : {static_cast<ScriptCamera*>(nullptr), doomedScript})
    {
        // The mistake is reported in the log and the call returns normally, so the test reads the
        // captured reports and expects no exception.
        const std::string reports = CaptureReports([&] { Script(native)->CopyFrom(other); });
        EXPECT_NE(reports.find("Camera to copy from must not be null"), std::string::npos) << reports;
        EXPECT_EQ(native.GetNear(), 0.5f);
    }

    // The counterpart with a live source: the same call now does change the near plane, from 0.5
    // to 2.
    Camera& source = Make("Source", 3.0f);
    source.SetNear(2.0f);
    Script(native)->CopyFrom(Script(source));
    EXPECT_EQ(native.GetNear(), 2.0f);
}

TEST_F(ScriptCameras, CombinedPreCullListenersRunInOrderDuringACull)
{
    Camera& native = Make("Camera", 0.0f);
    g_ExpectedCamera = Script(native);
    // Combining gives the general delegate type, so the result is cast back. Its invocation list
    // keeps the order of the arguments, First and then Second.
    ScriptCamera::onPreCull =
        static_cast<VorlaEngine::CameraCallback*>(Managed::CombineDelegates(Listener("First"), Listener("Second")));
    CullResults results;
    // Culling is started from native code, with no script call around it, and still has to reach
    // the script listeners. Entries without a question mark show that each got the camera's own
    // wrapper.
    native.CullDefault(results);
    EXPECT_EQ(g_CameraEvents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ScriptCameras, RenderingACameraThatRendersWarnsAndDrawsNothingMore)
{
    Camera& native = Make("Camera", 0.0f);
    g_ExpectedCamera = Script(native);
    // Fires inside the outer Render. The listener logs "render again" and calls Render on the same
    // camera, which warns and returns. The outer render then finishes and onPostRender logs
    // "first", which makes two entries. An inner render that went ahead would raise onPreRender
    // again and lengthen the log.
    ScriptCamera::onPreRender = Listener("RenderAgain");
    ScriptCamera::onPostRender = Listener("First");
    const std::string reports = CaptureReports([&] { Script(native)->Render(); });
    EXPECT_NE(reports.find("Attempting to render from a camera that is currently rendering."), std::string::npos)
        << reports;
    EXPECT_EQ(g_CameraEvents, (std::vector<std::string>{"render again", "first"}))
        << "the inner render fires no events";
}

namespace
{
// Returns the first method with that name, without looking at parameters, so it does not tell
// overloads apart. The method belongs to the class; an unknown name fails the test and gives null.
const Managed::Method* MethodOf(const Managed::Class* klass, const char* name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    ADD_FAILURE() << name;
    return nullptr;
}
} // namespace

TEST_F(ScriptCameras, BeginInvokeRunsTheListenersAtOnceAndEndInvokeCompletesIt)
{
    Camera& native = Make("Camera", 0.0f);
    g_ExpectedCamera = Script(native);
    auto* callback =
        static_cast<VorlaEngine::CameraCallback*>(Managed::CombineDelegates(Listener("First"), Listener("Second")));
    const Managed::Class* klass = Managed::GetObjectClass(callback);
    Managed::Object* exception = nullptr;
    // The callback's own parameter comes first, followed by the two that BeginInvoke adds: a
    // completion callback and a state object, both left null.
    void* beginArgs[] = {Script(native), nullptr, nullptr};
    Managed::Object* handle = Managed::Invoke(MethodOf(klass, "BeginInvoke"), callback, beginArgs, 3, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(handle, nullptr);
    // Checked before EndInvoke is called, so the listeners must have run inside BeginInvoke and
    // not on a later wait.
    EXPECT_EQ(g_CameraEvents, (std::vector<std::string>{"first", "second"}));
    void* endArgs[] = {handle};
    Managed::Invoke(MethodOf(klass, "EndInvoke"), callback, endArgs, 1, &exception);
    EXPECT_EQ(exception, nullptr);

    // The native members do the same.
    g_CameraEvents.clear();
    // The handle from BeginInvoke goes straight into EndInvoke. The log was emptied first, so
    // these two entries belong to this round alone.
    callback->EndInvoke(callback->BeginInvoke(Script(native), nullptr, nullptr));
    EXPECT_EQ(g_CameraEvents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ScriptCameras, ACameraCallbackCannotBecomeANativeFunctionPointer)
{
    const Managed::Class* marshal =
        Managed::FindClass(Managed::GetCorlibImage(), "System.Runtime.InteropServices", "Marshal");
    ASSERT_NE(marshal, nullptr);
    Managed::Object* exception = nullptr;
    void* args[] = {Listener("First")};
    // The method is static, hence the null target. A managed exception comes back through the last
    // argument, with null as the result.
    EXPECT_EQ(Managed::Invoke(MethodOf(marshal, "GetFunctionPointerForDelegate"), nullptr, args, 1, &exception),
              nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Managed::GetClassFullName(Managed::GetObjectClass(exception)),
              "System.Runtime.InteropServices.MarshalDirectiveException");
    // The message names the callback's parameter type, the script Camera, and not the delegate
    // type itself.
    EXPECT_EQ(Managed::GetExceptionMessage(exception), "Cannot marshal type 'VorlaEngine.Camera'.");
}
