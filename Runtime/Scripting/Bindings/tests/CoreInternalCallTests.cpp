// The internal calls of the core engine classes, resolved by their script-side names.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace BindingsTest
{
namespace
{
using Str = ScriptingStringPtr;
using Obj = ScriptingObjectPtr;

// The std::string is built from the character pointer before the return statement ends, so the
// caller owns its own copy for comparisons. The pointer carries no length, so an embedded zero
// character would cut the text short.
std::string Text(Str string)
{
    return ScriptingStringToEngineString(string).c_str();
}

Str NewText(const char* text)
{
    return NewScriptingString(text);
}

// Each name is asked for with a void() signature and the resulting function is dropped without
// being called, so the signature need not match the real one. The loop checks no result itself, so
// an unresolved name can show only through what Icall does with it.
TEST(CoreInternalCalls, EveryNameResolvesThroughTheRuntime)
{
    const char* const names[] = {
        "LayerMask::LayerToName",
        "LayerMask::NameToLayer",
        "SystemInfo::get_processorCount",
        "SystemInfo::get_graphicsShaderLevel",
        "SystemInfo::get_supportsRenderTextures",
        "SystemInfo::get_supportsImageEffects",
        "SystemInfo::get_supports3DTextures",
        "SystemInfo::get_supportsComputeShaders",
        "SystemInfo::SupportsRenderTextureFormat",
        "Coroutine::ReleaseCoroutine",
        "ScriptableObject::Internal_CreateScriptableObject",
        "ScriptableObject::CreateInstance",
        "ScriptableObject::CreateInstanceFromType",
        "Gradient::Init",
        "Gradient::Cleanup",
        "Quaternion::INTERNAL_CALL_LookRotation",
        "Quaternion::INTERNAL_CALL_Inverse",
        "Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
        "Matrix4x4::INTERNAL_CALL_Inverse",
        "Matrix4x4::INTERNAL_CALL_Transpose",
        "Matrix4x4::INTERNAL_CALL_Invert",
        "Matrix4x4::get_isIdentity",
        "Matrix4x4::INTERNAL_CALL_TRS",
        "Matrix4x4::Ortho",
        "Matrix4x4::Perspective",
        "Bounds::INTERNAL_CALL_Internal_Contains",
        "Bounds::INTERNAL_CALL_Internal_SqrDistance",
        "Bounds::INTERNAL_CALL_Internal_IntersectRay",
        "Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
        "RectTransform::INTERNAL_get_rect",
        "RectTransform::INTERNAL_get_anchorMin",
        "RectTransform::INTERNAL_set_anchorMin",
        "RectTransform::INTERNAL_get_anchorMax",
        "RectTransform::INTERNAL_set_anchorMax",
        "RectTransform::INTERNAL_get_anchoredPosition",
        "RectTransform::INTERNAL_set_anchoredPosition",
        "RectTransform::INTERNAL_get_sizeDelta",
        "RectTransform::INTERNAL_set_sizeDelta",
        "RectTransform::INTERNAL_get_pivot",
        "RectTransform::INTERNAL_set_pivot",
        "Behaviour::get_enabled",
        "Behaviour::set_enabled",
        "Behaviour::get_isActiveAndEnabled",
        "Debug::Internal_Log",
        "Debug::Internal_LogException",
        "MonoBehaviour::Invoke",
        "MonoBehaviour::CancelInvoke",
        "MonoBehaviour::StartCoroutine_Auto",
        "MonoBehaviour::StartCoroutine",
        "MonoBehaviour::StopCoroutine",
        "MonoBehaviour::StopCoroutineViaEnumerator_Auto",
        "MonoBehaviour::StopCoroutine_Auto",
        "Object::Internal_CloneSingle",
        "Object::INTERNAL_CALL_Internal_InstantiateSingle",
        "Object::Destroy",
        "Object::DestroyImmediate",
        "Object::FindObjectsOfType",
        "Object::get_name",
        "Object::set_name",
        "Object::DontDestroyOnLoad",
        "Object::set_hideFlags",
        "Object::ToString",
        "Component::get_transform",
        "Component::get_gameObject",
        "Component::GetComponentFastPath",
        "Component::GetComponent",
        "Component::GetComponentsForListInternal",
        "Component::SendMessage",
        "GameObject::GetComponent",
        "GameObject::GetComponentFastPath",
        "GameObject::GetComponentsInternal",
        "GameObject::get_transform",
        "GameObject::get_layer",
        "GameObject::set_layer",
        "GameObject::SetActive",
        "GameObject::get_activeInHierarchy",
        "GameObject::get_tag",
        "GameObject::set_tag",
        "GameObject::SendMessage",
        "GameObject::BroadcastMessage",
        "GameObject::Internal_AddComponentWithType",
        "GameObject::Internal_CreateGameObject",
        "GameObject::Find",
        "Transform::INTERNAL_get_position",
        "Transform::INTERNAL_set_position",
        "Transform::INTERNAL_get_localPosition",
        "Transform::INTERNAL_set_localPosition",
        "Transform::INTERNAL_get_localScale",
        "Transform::INTERNAL_set_localScale",
        "Transform::INTERNAL_get_rotation",
        "Transform::INTERNAL_set_rotation",
        "Transform::INTERNAL_get_localRotation",
        "Transform::INTERNAL_set_localRotation",
        "Transform::get_parentInternal",
        "Transform::set_parentInternal",
        "Transform::SetParent",
        "Transform::INTERNAL_get_worldToLocalMatrix",
        "Transform::INTERNAL_CALL_RotateAroundInternal",
        "Transform::INTERNAL_CALL_TransformDirection",
        "Transform::INTERNAL_CALL_TransformPoint",
        "Transform::INTERNAL_CALL_InverseTransformPoint",
        "Transform::get_childCount",
        "Transform::SetAsFirstSibling",
        "Transform::SetSiblingIndex",
        "Transform::GetSiblingIndex",
        "Transform::Find",
        "Transform::GetChild",
        "Time::get_time",
        "Time::get_deltaTime",
        "Time::get_unscaledTime",
        "Time::get_unscaledDeltaTime",
        "Time::get_fixedDeltaTime",
        "Time::get_timeScale",
        "Time::get_realtimeSinceStartup",
        "Time::get_frameCount",
        "Random::Range",
        "Random::RandomRangeInt",
        "Random::get_value",
    };
    // The count is written out so that an entry dropped from the table is noticed, since the loop
    // alone would pass with fewer names. Adding or removing a name means changing this number too.
    EXPECT_EQ(std::size(names), 118u);
    for (const char* name : names)
    {
        Icall<void()>(name);
    }
}

// A dead, null or foreign self never reaches the engine: a null-reference exception with no text.
TEST_F(BindingsTest, DeadNullAndForeignSelfRaiseAnEmptyNullReference)
{
    // The order matters here. The wrappers are taken while the native objects still exist, then
    // the objects are destroyed, which leaves script objects with nothing behind them. The live
    // object is made only afterwards, so that the destruction does not take it as well.
    Vorla::GameObject& gone = NewGameObject("gone");
    Obj goneObject = Wrap(&gone);
    Obj goneTransform = Wrap(GetTransformOf(gone));
    DestroyMadeObjects();
    Vorla::GameObject& live = NewGameObject("live");
    Obj liveObject = Wrap(&live);
    // A class whose module is not built: it answers the Light id but is no native behaviour.
    Obj standInLight = Wrap(&AddEngineComponent(live, "Light"));

    struct Case
    {
        // Put into the failure trace, because the rows share one expectation and could not be told
        // apart otherwise.
        const char* what;
        // Hides the differing signatures of the internal calls behind one type. A returned value
        // is dropped; the row only cares about the exception.
        std::function<void()> call;
    };

    // A self can be unusable in three ways: null, a wrapper whose native object is gone, or a
    // wrapper of a live object of another class. The first three rows put one call through all
    // three, and the rest repeat the dead and foreign cases on other classes.
    const Case cases[] = {
        {"null transform",
         []
         {
             Icall<int32_t(Obj)>("Transform::get_childCount")(nullptr);
         }},
        {"dead transform",
         [&]
         {
             Icall<int32_t(Obj)>("Transform::get_childCount")(goneTransform);
         }},
        {"game object as transform",
         [&]
         {
             Icall<int32_t(Obj)>("Transform::get_childCount")(liveObject);
         }},
        {"dead game object",
         [&]
         {
             Icall<int32_t(Obj)>("GameObject::get_layer")(goneObject);
         }},
        {"dead object name",
         [&]
         {
             Icall<Str(Obj)>("Object::get_name")(goneObject);
         }},
        {"game object as behaviour",
         [&]
         {
             Icall<bool(Obj)>("Behaviour::get_enabled")(liveObject);
         }},
        {"stand-in as behaviour",
         [&]
         {
             // The component is alive, so only the type check can refuse it. Without that check
             // the call would write an enabled flag into an object that is no Behaviour.
             Icall<void(Obj, bool)>("Behaviour::set_enabled")(standInLight, false);
         }},
        {"dead component",
         [&]
         {
             Icall<Obj(Obj)>("Component::get_gameObject")(goneTransform);
         }},
        {"dead start coroutine",
         [&]
         {
             // The routine is null here as well. With a live self a null routine raises
             // "NullReferenceException: (null)", as the pending services test expects, so the
             // empty message wanted here shows that self is checked before the routine.
             Icall<Obj(Obj, Obj)>("MonoBehaviour::StartCoroutine_Auto")(goneObject, nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // RaisedBy gives the exception class, a colon and a space, then the message, so the
        // expected text ends right after the space.
        EXPECT_EQ(RaisedBy(c.call), "NullReferenceException: ");
    }
    // The calls that take no self resolution let a dead object through quietly.
    EXPECT_EQ(Text(Icall<Str(Obj)>("Object::ToString")(goneObject)), "null");
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj)>("Object::DontDestroyOnLoad")(goneObject); }), "");
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj, bool)>("Object::DestroyImmediate")(goneObject, false); }), "");
}

// Each wanted type keeps the derived C++ types its cast has accepted: a second look-up of the same
// object, answered without the cast, must give the same answer, and a type accepted for one wanted
// type must not be taken for another.
TEST_F(BindingsTest, ResolvedTypesAnswerAsTheCastDidForEachWantedType)
{
    Vorla::GameObject& holder = NewGameObject("holder");
    ::Object& behaviour = AddScript(holder, ClassOfName("Game", "Enemy"));
    ::Object& light = AddEngineComponent(holder, "Light");
    ::Transform* transform = GetTransformOf(holder);

    struct Case
    {
        const char* what;
        // Returns the common base pointer so that results for different wanted types can be
        // compared with one expected object. Wrapping and resolving happen inside the call, so
        // every round does a fresh look-up.
        std::function<::Object*()> resolve;
        ::Object* expected;
    };

    const Case cases[] = {
        {"behaviour as component", [&] { return ResolveOrNullAs<Vorla::Component>(Wrap(&behaviour)); }, &behaviour},
        {"behaviour as behaviour", [&] { return ResolveOrNullAs<::Behaviour>(Wrap(&behaviour)); }, &behaviour},
        {"behaviour as transform", [&] { return ResolveOrNullAs<::Transform>(Wrap(&behaviour)); }, nullptr},
        {"transform as component", [&] { return ResolveOrNullAs<Vorla::Component>(Wrap(transform)); }, transform},
        {"transform as behaviour", [&] { return ResolveOrNullAs<::Behaviour>(Wrap(transform)); }, nullptr},
        {"stand-in as component", [&] { return ResolveOrNullAs<Vorla::Component>(Wrap(&light)); }, &light},
        {"stand-in as behaviour", [&] { return ResolveOrNullAs<::Behaviour>(Wrap(&light)); }, nullptr},
    };
    // The whole table is run before any row is repeated, so in the second round each look-up comes
    // after the acceptances for the other wanted types too.
    for (int round = 0; round < 2; ++round)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (round == 0 ? ", first" : ", again"));
            EXPECT_EQ(c.resolve(), c.expected);
        }
    }
    // The wrapper is made before the destruction and used after it. The behaviour's type has
    // already been accepted as a component by then, and the answer must still be null: a
    // remembered type says nothing about whether the object is alive.
    Obj goneBehaviour = Wrap(&behaviour);
    DestroyMadeObjects();
    EXPECT_EQ(ResolveOrNullAs<Vorla::Component>(goneBehaviour), nullptr);
}

TEST_F(BindingsTest, TransformChildrenAndSiblings)
{
    Vorla::GameObject& parent = NewGameObject("parent");
    Vorla::GameObject& first = NewGameObject("first");
    Vorla::GameObject& second = NewGameObject("second");
    // The order of these two calls fixes the sibling indices used below: first gets 0 and second
    // gets 1.
    AddChild(parent, first);
    AddChild(parent, second);
    Obj transform = Wrap(GetTransformOf(parent));
    auto getChild = Icall<Obj(Obj, int32_t)>("Transform::GetChild");

    EXPECT_EQ(getChild(transform, 1), Wrap(GetTransformOf(second)));
    // With two children the valid indices are 0 and 1, so 2 is one past the end and -1 lies below
    // the start. Both raise the same exception instead of returning null.
    for (int32_t index : {2, -1})
    {
        EXPECT_EQ(RaisedBy([&] { getChild(transform, index); }), "VorlaException: Transform child out of bounds");
    }
    // Moving second to the front pushes first from index 0 to 1, which the next two checks read
    // back from both sides.
    Icall<void(Obj)>("Transform::SetAsFirstSibling")(Wrap(GetTransformOf(second)));
    EXPECT_EQ(getChild(transform, 0), Wrap(GetTransformOf(second)));
    EXPECT_EQ(Icall<int32_t(Obj)>("Transform::GetSiblingIndex")(Wrap(GetTransformOf(first))), 1);
    EXPECT_EQ(Icall<Obj(Obj, Str)>("Transform::Find")(transform, NewText("first")), Wrap(GetTransformOf(first)));
    // Having no parent is an ordinary state, answered with null and no exception.
    EXPECT_EQ(Icall<Obj(Obj)>("Transform::get_parentInternal")(transform), nullptr);

    // A dead parent argument is no error: it unparents.
    Vorla::GameObject& doomed = NewGameObject("doomed");
    // Has to be wrapped before the object is destroyed; afterwards there is no transform left to
    // take.
    Obj doomedTransform = Wrap(GetTransformOf(doomed));
    DestroyGameObject(doomed);
    // At this point first is still a child of parent, so a null parent afterwards proves that the
    // dead argument was acted on and not just ignored.
    Icall<void(Obj, Obj, bool)>("Transform::SetParent")(Wrap(GetTransformOf(first)), doomedTransform, true);
    EXPECT_EQ(GetTransformOf(first)->GetParent(), nullptr);
}

TEST_F(BindingsTest, TransformValuesThroughRefArguments)
{
    // The object has no parent, so its world and local positions coincide. That is why a value
    // written as position can be read back as localPosition.
    Obj transform = Wrap(GetTransformOf(NewGameObject("mover")));
    Vector3f position(1.0f, 2.0f, 3.0f);
    Icall<void(Obj, const Vector3f*)>("Transform::INTERNAL_set_position")(transform, &position);
    Vector3f read;
    Icall<void(Obj, Vector3f*)>("Transform::INTERNAL_get_localPosition")(transform, &read);
    EXPECT_EQ(read, position);
    Vector3f point(1.0f, 0.0f, 0.0f);
    // With no rotation and unit scale the transform only adds its position: (1, 0, 0) + (1, 2, 3)
    // = (2, 2, 3). These small whole numbers are exact in a float, so no tolerance is needed.
    EXPECT_EQ(Icall<Vector3f(Obj, const Vector3f*)>("Transform::INTERNAL_CALL_TransformPoint")(transform, &point),
              Vector3f(2.0f, 2.0f, 3.0f));

    // An axis too short to name a direction leaves the rotation alone.
    Vector3f tinyAxis(1e-3f, 0.0f, 0.0f);
    Icall<void(Obj, const Vector3f*, float)>("Transform::INTERNAL_CALL_RotateAroundInternal")(transform, &tinyAxis,
                                                                                              1.0f);
    Quaternionf rotation;
    Icall<void(Obj, Quaternionf*)>("Transform::INTERNAL_get_rotation")(transform, &rotation);
    // For a rotation, w is the cosine of half the angle. A turn of 1 radian would leave about
    // 0.878 and even 1 degree about 0.99996, so exactly 1 means that no turn was applied.
    EXPECT_EQ(rotation.w, 1.0f);
}

TEST_F(BindingsTest, RectTransformSettersIgnoreChangesWithinTolerance)
{
    Vorla::GameObject& panel = CreateGameObjectWithComponents("panel", "RectTransform", nullptr);
    Obj rect = Wrap(panel.GetComponentAtIndex(0));
    auto set = Icall<void(Obj, const Vector2f*)>("RectTransform::INTERNAL_set_anchoredPosition");
    auto get = Icall<void(Obj, Vector2f*)>("RectTransform::INTERNAL_get_anchoredPosition");
    const Vector2f start(10.0f, 20.0f);
    set(rect, &start);
    // Each axis is off by 0.00005, which is well above the float spacing near 10 and 20. The nudge
    // is therefore a different value that the setter has to drop on purpose, not one that rounds
    // back to the start.
    const Vector2f nudge(10.00005f, 19.99995f);
    set(rect, &nudge);
    Vector2f read;
    get(rect, &read);
    EXPECT_EQ(read, start);
    // A change of 0.001 on x alone is enough to be stored, so the tolerance lies between 0.00005
    // and 0.001 and one axis beyond it suffices.
    const Vector2f moved(10.001f, 20.0f);
    set(rect, &moved);
    get(rect, &read);
    EXPECT_EQ(read, moved);
    // The panel did not come from NewGameObject, so the test destroys it itself.
    DestroyGameObject(panel);
}

TEST(CoreInternalCalls, LookRotation)
{
    auto look = Icall<Quaternionf(const Vector3f*, const Vector3f*)>("Quaternion::INTERNAL_CALL_LookRotation");
    const Vector3f up(0.0f, 1.0f, 0.0f);
    const Vector3f zero;
    Quaternionf q;
    // A zero viewing direction is not an exception: the call reports it and returns the identity
    // rotation. The result is assigned inside the captured call so that one call yields both the
    // report and the value.
    const std::string reports = CaptureReports([&] { q = look(&zero, &up); });
    EXPECT_NE(reports.find("Look rotation viewing vector is zero"), std::string::npos);
    EXPECT_EQ(q, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));

    // Forward parallel to upwards still looks along forward.
    const Vector3f forward(0.0f, 3.0f, 0.0f);
    // The cross product of the two directions is zero here, so upwards cannot settle the roll. The
    // checks below look only at where the z axis ends up and leave the roll open. The forward
    // vector has length 3, yet the expected axis has length 1, so its length must not leak into
    // the rotation.
    q = look(&forward, &up);
    Matrix4x4f m;
    QuaternionToMatrix4x4(q, m);
    const Vector3f z = m.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(z.x, 0.0f, 1e-5f);
    EXPECT_NEAR(z.y, 1.0f, 1e-5f);
    EXPECT_NEAR(z.z, 0.0f, 1e-5f);
}

TEST(CoreInternalCalls, QuaternionMatrixAndBounds)
{
    // The call only negates x, y and z and does not divide by the squared length. For (0, 2, 0, 2)
    // that length is 8 and a full inverse would be (0, -0.25, 0, 0.25), while the expected value
    // is (0, -2, 0, 2). The result is the inverse only for unit quaternions.
    const Quaternionf twice(0.0f, 2.0f, 0.0f, 2.0f);
    EXPECT_EQ(Icall<Quaternionf(const Quaternionf*)>("Quaternion::INTERNAL_CALL_Inverse")(&twice),
              Quaternionf(0.0f, -2.0f, 0.0f, 2.0f));

    // A single non-zero element gives a determinant of 0. Such a matrix has no inverse, and the
    // call answers with all zeros, which callers can tell from any real inverse.
    Matrix4x4f singular;
    singular.SetZero();
    singular.Get(0, 0) = 1.0f;
    Matrix4x4f inverse = Icall<Matrix4x4f(const Matrix4x4f*)>("Matrix4x4::INTERNAL_CALL_Inverse")(&singular);
    for (float value : inverse.m_Data)
    {
        EXPECT_EQ(value, 0.0f);
    }
    Matrix4x4f nearIdentity;
    nearIdentity.SetIdentity();
    // Identity is judged with a tolerance: an element off by 0.000005 still passes, and one off by
    // 0.00005 does not.
    nearIdentity.Get(1, 2) = 5e-6f;
    auto isIdentity = Icall<bool(const Matrix4x4f*)>("Matrix4x4::get_isIdentity");
    EXPECT_TRUE(isIdentity(&nearIdentity));
    nearIdentity.Get(1, 2) = 5e-5f;
    EXPECT_FALSE(isIdentity(&nearIdentity));

    // The arguments are centre and extents, so the box runs from -1 to 1 on each axis. Read as
    // minimum and maximum, it would not hold the edge point tested below.
    const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    const Ray inside(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    const Ray away(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    auto intersect = Icall<bool(const Ray*, const AABB*, float*)>("Bounds::INTERNAL_CALL_Internal_IntersectRay");
    // An impossible distance is set beforehand, so that a call which leaves the output alone can
    // be told from one that writes it.
    float distance = 99.0f;
    EXPECT_TRUE(intersect(&inside, &box, &distance));
    // From the centre along x the ray's line enters the box at -1 and leaves it at 1. The entry is
    // what gets reported, so a ray starting inside yields a negative distance.
    EXPECT_EQ(distance, -1.0f);
    distance = 99.0f;
    EXPECT_FALSE(intersect(&away, &box, &distance));
    // Starting at x = 3 and heading further out, the line meets the box only at -4 to -2, all
    // behind the origin. That is a miss, and on a miss the caller's distance keeps its old value.
    EXPECT_EQ(distance, 99.0f);
    // Lies exactly on the x = 1 and z = -1 faces, so the borders count as inside.
    const Vector3f edge(1.0f, 0.0f, -1.0f);
    EXPECT_TRUE(Icall<bool(const AABB*, const Vector3f*)>("Bounds::INTERNAL_CALL_Internal_Contains")(&box, &edge));
}

TEST(CoreInternalCalls, RandomRanges)
{
    // This is a reference to the generator shared by the whole process. The copy below serves
    // twice: to show that a call drew nothing, and to put the state back at the end so that later
    // draws are not affected.
    RandomGenerator& generator = GetGlobalRandomGenerator();
    const RandomGenerator saved = generator;
    auto rangeInt = Icall<int32_t(int32_t, int32_t)>("Random::RandomRangeInt");

    EXPECT_EQ(rangeInt(5, 5), 5);
    // An empty range returns its bound without drawing a number. If it did draw, scripts would see
    // a different sequence after such a call.
    EXPECT_EQ(std::memcmp(&generator, &saved, sizeof(saved)), 0);
    for (int i = 0; i < 200; ++i)
    {
        // With the bounds reversed the first one stays inclusive and the second exclusive, so (10,
        // 0) gives 1 to 10 and never 0.
        const int32_t value = rangeInt(10, 0);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 10);
    }
    // With x = 0 the step gives w ^ (w >> 19): 0x7FFFF0 becomes 0x7FFFFF, the largest value.
    generator.x = 0;
    // 0x7FFFF0 >> 19 is 0xF, which fills exactly the four low bits that are zero. With all 23 bits
    // set the value is exactly 1, so the upper end of get_value is included in its range.
    generator.w = 0x7FFFF0;
    EXPECT_EQ(Icall<float()>("Random::get_value")(), 1.0f);
    generator = saved;
}

class TestCaps final : public GraphicsCapsSource
{
public:
    // Hands out a reference to the member and not a copy, so a test can go on changing the
    // capabilities after the source is installed.
    const ScriptGraphicsCaps& GetCaps() const override { return caps; }

    ScriptGraphicsCaps caps;
};

TEST(CoreInternalCalls, SystemInfoReadsTheInstalledCaps)
{
    TestCaps source;
    source.caps.shaderLevel = 30;
    source.caps.hasRenderToTexture = true;
    source.caps.nonPowerOfTwoRenderTextureSupport = 1;
    source.caps.supportsRenderTextureFormat[3] = true;
    // Installs a pointer to a local object, so it has to be taken out again before the test
    // returns; the call with nullptr further down does that.
    SetGraphicsCapsSource(&source);
    auto supportsFormat = Icall<bool(int32_t)>("SystemInfo::SupportsRenderTextureFormat");

    EXPECT_EQ(Icall<int32_t()>("SystemInfo::get_graphicsShaderLevel")(), 30);
    EXPECT_TRUE(Icall<bool()>("SystemInfo::get_supportsImageEffects")());
    EXPECT_TRUE(supportsFormat(3));
    EXPECT_FALSE(supportsFormat(4));
    // These indices are refused with an exception, unlike 4 above, which is a valid format that is
    // merely unsupported and answers false.
    for (int32_t format : {-1, 22})
    {
        EXPECT_EQ(RaisedBy([&] { supportsFormat(format); }),
                  "ArgumentException: Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    }
    // The flag for format 3 is still set. The answer turns false because render-to-texture support
    // gates every format, and because the calls read the source afresh each time.
    source.caps.hasRenderToTexture = false;
    EXPECT_FALSE(supportsFormat(3));
    EXPECT_FALSE(Icall<bool()>("SystemInfo::get_supportsImageEffects")());
    SetGraphicsCapsSource(nullptr);
    EXPECT_GT(Icall<int32_t()>("SystemInfo::get_processorCount")(), 0);
}

TEST(CoreInternalCalls, LayersAndTime)
{
    auto layerToName = Icall<Str(int32_t)>("LayerMask::LayerToName");
    EXPECT_EQ(Text(layerToName(4)), "Water");
    // Starts with other text so that the check below proves the failing call returned a string of
    // its own.
    Str name = NewText("x");
    const std::string reports = CaptureReports([&] { name = layerToName(32); });
    EXPECT_NE(reports.find("Layer index out of bounds"), std::string::npos);
    EXPECT_EQ(Text(name), "");
    auto nameToLayer = Icall<int32_t(Str)>("LayerMask::NameToLayer");
    EXPECT_EQ(nameToLayer(NewText("UI")), 5);
    // An unknown layer name is answered with -1, without an exception, so callers must test for it
    // before using the result as an index.
    EXPECT_EQ(nameToLayer(NewText("Nowhere")), -1);

    GetTimeManager()->SetTimeScale(0.25f);
    EXPECT_EQ(Icall<float()>("Time::get_timeScale")(), 0.25f);
    // The time manager is shared, so the scale goes back to 1 for whatever runs next.
    GetTimeManager()->SetTimeScale(1.0f);
}

TEST_F(BindingsTest, GameObjectTagsNamesAndDisplayText)
{
    Vorla::GameObject& hero = NewGameObject("hero");
    Obj self = Wrap(&hero);
    auto setTag = Icall<void(Obj, Str)>("GameObject::set_tag");
    EXPECT_EQ(RaisedBy([&] { setTag(self, nullptr); }), "NullReferenceException: Tag: tag name is null.");
    EXPECT_EQ(RaisedBy([&] { setTag(self, NewText("Nope")); }), "VorlaException: Tag: Nope is not defined.");
    setTag(self, NewText("Player"));
    EXPECT_EQ(Text(Icall<Str(Obj)>("GameObject::get_tag")(self)), "Player");
    // Setting the tag by number bypasses the name check that set_tag makes, which leaves the
    // object with a tag that has no name. The problem surfaces only when the name is asked for.
    hero.SetTag(12345);
    EXPECT_EQ(RaisedBy([&] { Icall<Str(Obj)>("GameObject::get_tag")(self); }),
              "VorlaException: GameObject has undefined tag!");

    Icall<void(Obj, Str)>("Object::set_name")(self, NewText("Hero"));
    EXPECT_EQ(Text(Icall<Str(Obj)>("Object::get_name")(self)), "Hero");
    EXPECT_EQ(Text(Icall<Str(Obj)>("Object::ToString")(self)), "Hero (VorlaEngine.GameObject)");
    // Finding the object by its new name shows that the rename reached the native object, and
    // comparing with self shows that the same script object comes back.
    EXPECT_EQ(Icall<Obj(Str)>("GameObject::Find")(NewText("Hero")), self);
    EXPECT_EQ(Icall<Obj(Obj)>("GameObject::get_transform")(self), Wrap(GetTransformOf(hero)));
}

TEST_F(BindingsTest, MainCameraIsNullWithoutOne)
{
    // Gives the search a game object to pass over, so the null answer does not merely come from an
    // empty scene.
    NewGameObject("no camera here");
    EXPECT_EQ(Icall<Obj()>("Camera::get_main")(), nullptr);
}

TEST_F(BindingsTest, ScriptObjectServicesServeTheirCallsOnceInstalled)
{
    auto create = Icall<Obj(Str)>("ScriptableObject::CreateInstance");
    EXPECT_NE(CaptureReports([&] { create(NewText("NoSuchSettings")); }).find("not available"), std::string::npos);
    InstallScriptObjectServices();
    // The class does not exist either way, so creation fails both times; the report tells the two
    // apart. Before installation it says that the service is missing, afterwards it names the
    // class, which shows that the call reached the service.
    const std::string reports = CaptureReports([&] { EXPECT_EQ(create(NewText("NoSuchSettings")), nullptr); });
    EXPECT_EQ(reports.find("not available"), std::string::npos);
    EXPECT_NE(reports.find("NoSuchSettings"), std::string::npos) << reports;
    // The services are shared state. A default-constructed table takes them out again, so tests
    // that expect the "not available" reports still get them.
    SetPendingScriptServices(PendingScriptServices());
}

TEST_F(BindingsTest, CreatedGameObjectIsBoundToTheScriptObject)
{
    // The script object comes first and has no native object yet. The internal call creates one
    // and stores it in the script object, which is where the next lines fetch it from. The null
    // name makes it fall back to the default name.
    Obj mono = reinterpret_cast<Obj>(Managed::NewObject(ClassOfName("VorlaEngine", "GameObject")));
    Icall<void(Obj, Str)>("GameObject::Internal_CreateGameObject")(mono, nullptr);
    auto* made = static_cast<Vorla::GameObject*>(GetScriptingObjectCachedPtr(mono));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), kDefaultGameObjectName);
    EXPECT_NE(GetTransformOf(*made), nullptr);
    // The link must hold in both directions: wrapping the native object gives back this very
    // script object, not a second one.
    EXPECT_EQ(Wrap(made), mono);

    Obj added = Icall<Obj(Obj, Obj)>("GameObject::Internal_AddComponentWithType")(
        mono, SystemTypeOf("VorlaEngine", "BoxCollider"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Icall<Obj(Obj)>("Component::get_gameObject")(added), mono);

    // No type, or a type that is neither an engine class nor a script behaviour: reported, null.
    auto add = Icall<Obj(Obj, Obj)>("GameObject::Internal_AddComponentWithType");
    Obj refused = nullptr;
    EXPECT_NE(CaptureReports([&] { refused = add(mono, nullptr); }).find("AddComponent asking for invalid type"),
              std::string::npos);
    EXPECT_EQ(refused, nullptr);
    // Set to a non-null object first, so the null found afterwards must have come from the refused
    // call.
    refused = mono;
    EXPECT_NE(CaptureReports([&] { refused = add(mono, SystemTypeOf("System", "String")); })
                  .find("AddComponent asking for \"String\" which is not a Vorla engine type."),
              std::string::npos);
    EXPECT_EQ(refused, nullptr);
    DestroyGameObject(*made);
}

TEST_F(BindingsTest, BehaviourEnabledState)
{
    Vorla::GameObject& owner = NewGameObject("owner");
    Obj behaviour = Wrap(&AddScript(owner, ClassOfName("Game", "Pickup")));
    auto enabled = Icall<bool(Obj)>("Behaviour::get_enabled");
    auto activeAndEnabled = Icall<bool(Obj)>("Behaviour::get_isActiveAndEnabled");
    EXPECT_TRUE(enabled(behaviour));
    EXPECT_TRUE(activeAndEnabled(behaviour));
    // Deactivating the owner leaves the behaviour's own flag alone; only the combined answer turns
    // false.
    owner.SetActive(false);
    EXPECT_TRUE(enabled(behaviour));
    EXPECT_FALSE(activeAndEnabled(behaviour));
    // The owner is made active again first, so that the combined answer below can be false only
    // because of the behaviour's own flag.
    owner.SetActive(true);
    Icall<void(Obj, bool)>("Behaviour::set_enabled")(behaviour, false);
    EXPECT_FALSE(enabled(behaviour));
    EXPECT_FALSE(activeAndEnabled(behaviour));
}

struct DebugLogCase
{
    int32_t level;
    int32_t logType;
};

// Global because the callback is a plain function whose parameters carry no context of the caller.
std::vector<int32_t> g_LogTypes;

void CaptureLogType(const char*, const char*, int32_t logType)
{
    g_LogTypes.push_back(logType);
}

TEST(CoreInternalCalls, DebugLogLevelsPickTheReportMode)
{
    // Levels 0, 1 and 2 map to log, warning and error. 9 stands for a level outside that range,
    // which is treated as an error and not dropped.
    const DebugLogCase cases[] = {{0, kLogTypeLog}, {1, kLogTypeWarning}, {2, kLogTypeError}, {9, kLogTypeError}};
    auto log = Icall<void(int32_t, Str, Obj)>("Debug::Internal_Log");
    for (const DebugLogCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        g_LogTypes.clear();
        SetManagedLogCallback(&CaptureLogType, true);
        const std::string reports = CaptureReports([&] { log(c.level, NewText("hello"), nullptr); });
        SetManagedLogCallback(nullptr, false);
        EXPECT_NE(reports.find("hello"), std::string::npos);
        // Compares the whole list, which was cleared for this case, so one log call must reach the
        // callback exactly once as well as appear in the reports.
        EXPECT_EQ(g_LogTypes, std::vector<int32_t>{c.logType});
    }
}

// Stand-ins for the services installed by the modules that own them.
struct ServiceLog
{
    std::vector<std::string> calls;
};

ServiceLog g_ServiceLog;

TEST_F(BindingsTest, PendingServicesAreReportedUntilInstalledThenCalled)
{
    g_ServiceLog.calls.clear();
    Vorla::GameObject& holder = NewGameObject("holder");
    Obj script = Wrap(&AddScript(holder, ClassOfName("Game", "Pickup")));
    // Only a non-null script object is needed here. The services below never run it, they just
    // pass it back.
    Obj routine = reinterpret_cast<Obj>(Managed::NewObject(ClassOfName("Game", "Pickup")));
    auto start = Icall<Obj(Obj, Obj)>("MonoBehaviour::StartCoroutine_Auto");
    auto destroy = Icall<void(Obj, float)>("Object::Destroy");

    EXPECT_NE(CaptureReports([&] { start(script, routine); }).find("MonoBehaviour.StartCoroutine: not available"),
              std::string::npos);
    EXPECT_NE(CaptureReports([&] { destroy(script, 1.0f); }).find("Object.Destroy: not available"), std::string::npos);

    // No service is installed yet, but an exception is still raised and not the "not available"
    // report. The arguments are therefore checked before the service is looked up.
    EXPECT_EQ(RaisedBy([&] { start(script, nullptr); }), "NullReferenceException: (null)");
    // A live game object is not treated like a dead self: it raises an ArgumentException that
    // names the rule, where a dead one raises the empty null reference.
    EXPECT_EQ(RaisedBy([&] { start(Wrap(&holder), routine); }),
              "ArgumentException: Coroutines can only be started from a MonoBehaviour");

    PendingScriptServices services;
    services.startCoroutineFromEnumerator = [](Object& behaviour, Obj r) -> Obj
    {
        g_ServiceLog.calls.push_back("start " + std::to_string(behaviour.GetInstanceID()));
        return r;
    };
    // The delayed destroy gets an instance ID and not the object. The delay is cut to a whole
    // number only to keep the record readable, so 2.0 is logged as "2".
    services.destroyObjectDelayed = [](const InstanceID* id, float delay)
    {
        g_ServiceLog.calls.push_back("destroy " + std::to_string(*id) + " " + std::to_string(int(delay)));
    };
    SetPendingScriptServices(services);
    EXPECT_EQ(start(script, routine), routine);
    destroy(script, 2.0f);
    // A null object is not refused. It reaches the service with instance ID 0 and is recorded as
    // "destroy 0 0".
    destroy(nullptr, 0.0f);
    SetPendingScriptServices(PendingScriptServices());

    // The ID is read from the script object, while the start service took it from the native one,
    // so a match shows that the right behaviour was handed over. Comparing the full list also
    // fixes the order and number of calls.
    const std::string id = std::to_string(GetScriptingObjectInstanceID(script));
    EXPECT_EQ(g_ServiceLog.calls, (std::vector<std::string>{"start " + id, "destroy " + id + " 2", "destroy 0 0"}));
}

TEST(CoreInternalCalls, GradientLivesInTheFirstField)
{
    // Views the managed object as a NativeRecordHolder, so m_Ptr must fall on the script class's
    // first field. Moving another field in front of it would make these checks read the wrong
    // memory.
    auto* holder = reinterpret_cast<NativeRecordHolder*>(Managed::NewObject(ClassOfName("VorlaEngine", "Gradient")));
    Obj self = reinterpret_cast<Obj>(holder);
    Icall<void(Obj)>("Gradient::Init")(self);
    EXPECT_NE(holder->m_Ptr, nullptr);
    Icall<void(Obj)>("Gradient::Cleanup")(self);
    // Cleanup must clear the pointer as well as free the record. The null is what lets the
    // repeated cleanup below find nothing left to free.
    EXPECT_EQ(holder->m_Ptr, nullptr);
    // A second cleanup, and one of a null script object, free nothing.
    Icall<void(Obj)>("Gradient::Cleanup")(self);
    Icall<void(Obj)>("Gradient::Cleanup")(nullptr);
}
} // namespace
} // namespace BindingsTest
