// Brings up the managed runtime, the engine's classes and managers and the scripting manager once,
// as start-up does, and the helpers the tests share.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace BindingsTest
{
namespace
{
using Managed::ClassBuilder;

// Registers the script-side classes and a native class for id 114 from namespace-scope
// initialisers, then gives the tests helpers that make native objects and pair them with script
// objects. NewGameObject records each object's instance id in a shared list, and
// DestroyMadeObjects walks that list backwards and empties it. The script helpers rely on both
// halves: the native component comes from the class 114 registration, the managed instance from a
// class registered here.
constexpr const char* kEngine = "VorlaEngine.dll";

// Initialisers in one source file run from top to bottom, so a parent declared here is registered
// before the classes that name it. Keep that order when adding a class.
Managed::Class* const s_Object = ClassBuilder<EngineObject>(kEngine, "VorlaEngine", "Object")
                                     .Field<&EngineObject::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
                                     .Field<&EngineObject::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
                                     .Register();
Managed::Class* const s_Component =
    ClassBuilder<Component>(kEngine, "VorlaEngine", "Component").Parent<EngineObject>().Register();
Managed::Class* const s_Behaviour =
    ClassBuilder<Behaviour>(kEngine, "VorlaEngine", "Behaviour").Parent<Component>().Register();
Managed::Class* const s_MonoBehaviour =
    ClassBuilder<MonoBehaviour>(kEngine, "VorlaEngine", "MonoBehaviour").Parent<Behaviour>().Register();
Managed::Class* const s_Transform =
    ClassBuilder<Transform>(kEngine, "VorlaEngine", "Transform").Parent<Component>().Register();
Managed::Class* const s_GameObject =
    ClassBuilder<GameObject>(kEngine, "VorlaEngine", "GameObject").Parent<EngineObject>().Register();
Managed::Class* const s_Collider =
    ClassBuilder<Collider>(kEngine, "VorlaEngine", "Collider").Parent<Component>().Register();
Managed::Class* const s_BoxCollider =
    ClassBuilder<BoxCollider>(kEngine, "VorlaEngine", "BoxCollider").Parent<Collider>().Register();
Managed::Class* const s_SphereCollider =
    ClassBuilder<SphereCollider>(kEngine, "VorlaEngine", "SphereCollider").Parent<Collider>().Register();
// The class and its parent share one C++ type, since the class adds no fields of its own.
Managed::Class* const s_VorlaException =
    ClassBuilder<Managed::ExceptionObject>(kEngine, "VorlaEngine", "VorlaException")
        .Parent<Managed::ExceptionObject>()
        .Register();
Managed::Class* const s_IDamageable =
    ClassBuilder<IDamageable>("Assembly-CSharp.dll", "Game", "IDamageable").Interface().Register();
// The C++ Enemy does not derive from IDamageable, so Implements is what links the two. Boss names
// just Enemy as its parent and is still found by an IDamageable query.
Managed::Class* const s_Enemy = ClassBuilder<Enemy>("Assembly-CSharp.dll", "Game", "Enemy")
                                    .Parent<MonoBehaviour>()
                                    .Implements<IDamageable>()
                                    .Register();
Managed::Class* const s_Boss = ClassBuilder<Boss>("Assembly-CSharp.dll", "Game", "Boss").Parent<Enemy>().Register();
Managed::Class* const s_Pickup =
    ClassBuilder<Pickup>("Assembly-CSharp.dll", "Game", "Pickup").Parent<MonoBehaviour>().Register();
// Lookups by name must use "Gradient"; the C++ name NativeRecordHolder is not registered.
Managed::Class* const s_Holder = ClassBuilder<NativeRecordHolder>(kEngine, "VorlaEngine", "Gradient")
                                     .Field<&NativeRecordHolder::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
                                     .Register();

// The script behaviour class of this executable: the module that owns it is not linked here.
class ScriptBehaviour final : public ::Behaviour
{
public:
    explicit ScriptBehaviour(MemLabelIdentifier label)
        : ::Behaviour(label)
    {
    }

    // Must equal the id in the registration below and the one AddScript asks for.
    int32_t ClassIDOfInstance() const override { return 114; }

    // Empty, as is its counterpart, so these behaviours join no update list when they become
    // active.
    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

protected:
    ~ScriptBehaviour() override = default;
};

// The bool exists to run the registration during static initialisation; its value carries no
// information.
const bool g_ScriptBehaviourProvided = []
{
    RegisterClassImplementation(114, ClassImplementation{&ProduceObject<ScriptBehaviour>,
                                                         int32_t(sizeof(ScriptBehaviour)), nullptr, nullptr, nullptr});
    return true;
}();

// Ids rather than pointers, so an object that a test has already destroyed is looked up and
// skipped instead of being reached through a stale address.
std::vector<InstanceID> g_Made;

// The managers the internal calls reach, made from code as a new project's would be.
struct ProjectManagers
{
    ProjectManagers()
    {
        for (int32_t slot : {kTagManagerSlot, kTimeManagerSlot})
        {
            SetManagerBySlot(slot, CreateManagerFromCode(slot));
        }
        // Has to follow the loop, which puts the tag manager in its slot.
        GetTagManager()->ResetToDefaults();
    }
};
} // namespace

// ProjectManagers stands last because its constructor fills slots of the manager table.
VORLA_TEST_SETUP(TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks, TestSetup::EngineClasses,
                 TestSetup::ManagerTable, TestSetup::ScriptingManager, ProjectManagers);

Managed::Class* ClassOfName(const char* namespaze, const char* name)
{
    return reinterpret_cast<Managed::Class*>(GetScriptingClassByAssembly("", namespaze, name));
}

ScriptingObjectPtr SystemTypeOf(const char* namespaze, const char* name)
{
    return GetScriptingSystemType(GetScriptingClassByAssembly("", namespaze, name));
}

std::string RaisedBy(const std::function<void()>& action)
{
    // Only managed exceptions become text; any other C++ exception passes through to the caller.
    // An exception with an empty message still gives "NullReferenceException: ", which differs
    // from the empty result for no exception.
    try
    {
        action();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::GetObjectClass(e.GetObject())->name + ": " + Managed::GetExceptionMessage(e.GetObject());
    }
    return "";
}

Vorla::GameObject& NewGameObject(const char* name)
{
    // The null pointer ends the variable list of component names.
    Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    g_Made.push_back(gameObject.GetInstanceID());
    return gameObject;
}

void AddChild(Vorla::GameObject& parent, Vorla::GameObject& child)
{
    // The hierarchy is held by transforms, so both objects need one; NewGameObject provides it.
    GetTransformOf(child)->SetParent(GetTransformOf(parent));
}

Object& AddScript(Vorla::GameObject& gameObject, Managed::Class* scriptClass)
{
    EngineString error;
    Vorla::Component* behaviour = CreateComponentOnGameObject(gameObject, 114, nullptr, &error);
    EXPECT_NE(behaviour, nullptr) << error.c_str();
    // Binding the new instance here lets a later Wrap of the component return this object, of the
    // class the test chose.
    ConnectScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(Managed::NewObject(scriptClass)), *behaviour);
    return *behaviour;
}

Object& AddEngineComponent(Vorla::GameObject& gameObject, const char* className)
{
    EngineString error;
    Vorla::Component* component = AddComponentWithRequirements(gameObject, NameToClassID(className), nullptr, error);
    EXPECT_NE(component, nullptr) << className << ": " << error.c_str();
    return *component;
}

ScriptingObjectPtr Wrap(Object* object)
{
    return GetOrCreateScriptingWrapper(object);
}

// Reverse creation order puts children first as long as a test makes parents before their
// children: root, a, a1 are destroyed as a1, a, root.
void DestroyMadeObjects()
{
    // Children first, so no destroyed game object's subtree is visited again.
    for (auto it = g_Made.rbegin(); it != g_Made.rend(); ++it)
    {
        if (Object* object = FindLoadedObject(*it))
        {
            // The unchecked cast holds because NewGameObject alone adds ids to the list.
            DestroyGameObject(*static_cast<Vorla::GameObject*>(object));
        }
    }
    // A test may call this itself before TearDown does; the second call then finds an empty list.
    g_Made.clear();
}
} // namespace BindingsTest
