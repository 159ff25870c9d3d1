// The animation binding cache: how clip bindings resolve to native fields, script fields, the active
// state of a game object and registered handlers; the property tables it keeps per class; and the
// reads and writes of a bound property.
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The hash covers the characters without the terminating zero. Bindings carry this number instead
// of a field name, so a nested field is hashed by its whole dotted path, as in "m_Nested.value".
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// A native behaviour with one field of each animatable shape (class 111 has no class of its own
// in this program).
class AnimatedThing final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 111;

    // The memory label has to reach the base constructor, which is why a plain default constructor
    // would not do.
    explicit AnimatedThing(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    VORLA_DECLARE_OBJECT_TRANSFERS

    struct Nested
    {
        float value = 0.0f;

        static const char* GetTypeString() { return "Nested"; }

        template <class TransferT>
        void Transfer(TransferT& transfer)
        {
            transfer.Transfer(value, "value");
        }
    };

    // Starts at 1, so the write of 2.5 in the threshold test is a real change and is reported as
    // one.
    float m_Speed = 1.0f;
    bool m_Loop = false;
    // One byte wide like m_Loop but not a bool. The case that binds it expects -1, which shows
    // that width alone does not make a byte field animatable.
    uint8_t m_Flag = 0;
    // An ordinary float that differs from m_Speed in the flag it is transferred with, and that
    // flag is what makes its binding resolve to -1.
    float m_Locked = 0.0f;
    Nested m_Nested;

protected:
    // Protected, so an instance cannot live on the stack or be deleted directly. It goes away with
    // its game object when the fixture destroys that.
    ~AnimatedThing() override = default;
};

template <class TransferT>
void AnimatedThing::Transfer(TransferT& transfer)
{
    // The base fields go first. m_Enabled, which one case binds under class 111, is not named
    // below, so it enters this class's property table through this call.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Transfer(m_Locked, "m_Locked", 0x800000);
    // The two single bytes shift what follows them in the stream, and this pads it so that the
    // nested record starts on a boundary again.
    transfer.Align();
    transfer.Transfer(m_Nested, "m_Nested");
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(AnimatedThing, "Animation")

const bool g_ThingRegistered = []
{
    // Runs during static initialisation, before any test body, so that adding a component by class
    // id 111 finds a factory and an instance size. The bool exists to give the lambda a reason to
    // run.
    RegisterClassImplementation(
        AnimatedThing::kClassID,
        ClassImplementation{&ProduceObject<AnimatedThing>, int32_t(sizeof(AnimatedThing)), nullptr, nullptr, nullptr});
    return true;
}();

// A script class with one field for each answer a script binding can get: the float and the bool
// bind as floats, the Transform reference binds as a reference, and the references to Object and
// to another script are refused.
class Mover : public VorlaEngine::MonoBehaviour
{
public:
    float speed = 0.0f;
    bool flying = false;
    VorlaEngine::Transform* target = nullptr;
    VorlaEngine::Object* anything = nullptr;
    Mover* partner = nullptr;
};

// A second script class whose field has the same name and type as Mover's. The two share a field
// hash, so a table kept per class is what tells them apart.
class Glider : public VorlaEngine::MonoBehaviour
{
public:
    float speed = 0.0f;
};

// The strings given here are the field names that end up in the type tree, so the binding cases
// must hash exactly these. Renaming a member without its string leaves the bindings working;
// changing the string breaks them.
Managed::Class* const s_Mover = Managed::ClassBuilder<Mover>("Assembly-CSharp.dll", "Game", "Mover")
                                    .Parent<VorlaEngine::MonoBehaviour>()
                                    .Field<&Mover::speed>("speed")
                                    .Field<&Mover::flying>("flying")
                                    .Field<&Mover::target>("target")
                                    .Field<&Mover::anything>("anything")
                                    .Field<&Mover::partner>("partner")
                                    .Register();

Managed::Class* const s_Glider = Managed::ClassBuilder<Glider>("Assembly-CSharp.dll", "Game", "Glider")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .Field<&Glider::speed>("speed")
                                     .Register();

// A handler for custom type 22 that leaves its own word in the record it is given.
class WordHandler final : public IAnimationBinding
{
public:
    // Returns the word kept in the record, so a read proves that the record still holds what
    // BindValue put there: attribute 77 reads back as 77.0.
    float GetFloatValue(const BoundProperty& bound) const override { return float(bound.GetHandlerWord()); }

    // The interface makes writes const, so the value goes to a mutable member where the test can
    // look at it.
    void SetFloatValue(const BoundProperty&, float value) const override { written = value; }

    void SetPPtrValue(const BoundProperty&, InstanceID) const override {}

    InstanceID GetPPtrValue(const BoundProperty&) const override { return 0; }

    bool GenerateBinding(const char*, bool, GenericBinding&) const override { return true; }

    // Attribute 0 stands for a binding the handler refuses. For others it keeps the attribute in
    // the record and answers 42, a number unlike the built-in results, so the test can see that
    // the cache passes the handler's own answer through.
    int32_t BindValue(Object&, const GenericBinding& binding, BoundProperty& bound) const override
    {
        if (binding.attribute == 0)
        {
            return -1;
        }
        bound.SetHandlerWord(binding.attribute);
        return 42;
    }

    mutable float written = 0.0f;
};

// Stands in for the animation module: a registration that arrives through the module interface is
// handed straight to the cache, with its class, kind and handler unchanged.
class ForwardingAnimation final : public IAnimation
{
public:
    void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        AnimationBindingCache::Get()->RegisterCustomBinding(classID, bindingKind, binding);
    }
};

class AnimationBindingCacheTest : public ::testing::Test
{
protected:
    // Script tables are built from the behaviours' type trees with their script fields.
    void SetUp() override
    {
        // Both process-wide settings are copied before the calls below touch them, because
        // TearDown has to put back exactly what was there for the tests that follow.
        services = GetMonoBehaviourServices();
        serializationClasses = GetScriptSerializationClasses();
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
        InstallScriptFieldSerialization();
    }

    void TearDown() override
    {
        // Script assets are kept as raw pointers and deleted here without a lookup, so a test must
        // not delete one itself.
        for (Object* script : scripts)
        {
            DeleteObjectNow(script);
        }
        SetMonoBehaviourServices(services);
        SetScriptSerializationClasses(serializationClasses);
        for (InstanceID id : objects)
        {
            // A test may already have destroyed an object. The lookup then yields null, the cast
            // of null is null, and the id is skipped.
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*gameObject);
            }
        }
    }

    // Creates a game object with just a Transform and remembers its id for TearDown. The reference
    // is good until the object is destroyed, which a test may do early.
    Vorla::GameObject& MakeObject(const char* name)
    {
        Vorla::GameObject& gameObject = NewGameObjectWithComponents(name, true, 0, "Transform", nullptr);
        objects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Adds the general script component and names the managed class it should run. AddThing below
    // passes null in that place, since a native class has no script class behind it.
    static ::MonoBehaviour& AddScript(Vorla::GameObject& gameObject, Managed::Class* klass)
    {
        EngineString error;
        auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
            gameObject, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(klass), error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return *behaviour;
    }

    static AnimatedThing& AddThing(Vorla::GameObject& gameObject)
    {
        EngineString error;
        auto* thing = static_cast<AnimatedThing*>(
            AddComponentWithRequirements(gameObject, AnimatedThing::kClassID, nullptr, error));
        EXPECT_NE(thing, nullptr) << error.c_str();
        return *thing;
    }

    // The cache is one object for the whole process. Handlers and tables outlive a test, so tests
    // here take their handlers out again and clear the script tables before counting them.
    static AnimationBindingCache& Cache() { return *AnimationBindingCache::Get(); }

    // The script asset of the class, as a clip's binding names it.
    InstanceID ScriptOf(Managed::Class* klass)
    {
        // Makes a new asset on each call, so two calls for the same class give two ids. The table
        // test relies on this to show that script tables go by class and not by asset.
        MonoScript* script = CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass));
        EXPECT_NE(script, nullptr);
        scripts.push_back(script);
        return script->GetInstanceID();
    }

    // Held by id so that TearDown can tell which objects still exist.
    std::vector<InstanceID> objects;
    std::vector<Object*> scripts;
    MonoBehaviourServices services;
    ScriptSerializationClasses serializationClasses;
};
} // namespace

TEST_F(AnimationBindingCacheTest, BindingsResolveByClassKindAndCurveType)
{
    Vorla::GameObject& child = MakeObject("child");
    AnimatedThing& thing = AddThing(child);
    ::MonoBehaviour& mover = AddScript(child, s_Mover);
    WordHandler handler;
    // The slot is chosen by custom type. The cases reach this handler by putting 22 in the
    // binding's custom type and leave the built-in lookup in charge by putting 0.
    Cache().RegisterCustomBinding(AnimatedThing::kClassID, 22, &handler);
    const InstanceID script = ScriptOf(s_Mover);

    // The number the bind call returns, and the kind and target it must leave in the record. A
    // refusal is -1 with kind 0 and no target.
    struct Case
    {
        const char* what;
        GenericBinding binding;
        int32_t expected;
        int32_t kind;
        Object* target;
    };

    // A binding is written as path, attribute hash, script asset, class, custom type and
    // reference-curve flag. Floats answer 100002, bools and the active state 100001, and the
    // Transform reference 4. The component is handed in by the caller, so path 5 need not be the
    // hash of a real name; it only has to differ from 0, the root, whose active state is refused.
    // The animator case is the odd one out: it gets a result of 100002 but no kind and no target.
    const Case cases[] = {
        {"active state of a child", {5, Crc("m_IsActive"), 0, 1, 0, 0}, 100001, 7, &child},
        {"active state of the root", {0, Crc("m_IsActive"), 0, 1, 0, 0}, -1, 0, nullptr},
        {"a curve on the animator", {5, Crc("m_Speed"), 0, 95, 0, 0}, 100002, 0, nullptr},
        {"native float", {5, Crc("m_Speed"), 0, 111, 0, 0}, 100002, 5, &thing},
        {"native bool", {5, Crc("m_Loop"), 0, 111, 0, 0}, 100001, 6, &thing},
        {"UInt8 without the bool flag", {5, Crc("m_Flag"), 0, 111, 0, 0}, -1, 0, nullptr},
        {"the behaviour's enabled byte", {5, Crc("m_Enabled"), 0, 111, 0, 0}, 100001, 6, &thing},
        {"not animatable", {5, Crc("m_Locked"), 0, 111, 0, 0}, -1, 0, nullptr},
        {"nested float", {5, Crc("m_Nested.value"), 0, 111, 0, 0}, 100002, 5, &thing},
        {"no such component", {5, Crc("m_Speed"), 0, 20, 0, 0}, -1, 0, nullptr},
        {"class past the tables", {5, Crc("m_Speed"), 0, 301, 0, 0}, -1, 0, nullptr},
        {"custom type past the handlers", {5, Crc("m_Speed"), 0, 111, 25, 0}, -1, 0, nullptr},
        {"script float", {5, Crc("speed"), script, 114, 0, 0}, 100002, 5, &mover},
        {"script bool", {5, Crc("flying"), script, 114, 0, 0}, 100001, 6, &mover},
        {"script reference to a transform", {5, Crc("target"), script, 114, 0, 1}, 4, 9, &mover},
        {"script reference to a script", {5, Crc("partner"), script, 114, 0, 1}, -1, 0, nullptr},
        {"script reference to Object", {5, Crc("anything"), script, 114, 0, 1}, -1, 0, nullptr},
        {"float curve on a reference field", {5, Crc("target"), script, 114, 0, 0}, -1, 0, nullptr},
        {"reference curve on a float field", {5, Crc("speed"), script, 114, 0, 1}, -1, 0, nullptr},
        {"script without a script asset", {5, Crc("speed"), 0, 114, 0, 0}, -1, 0, nullptr},
        {"native reference", {5, Crc("m_Speed"), 0, 111, 0, 1}, -1, 0, nullptr},
        {"handler", {5, 77, 0, 111, 22, 0}, 42, 22, &thing},
        {"handler refusing", {5, 0, 0, 111, 22, 0}, -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new record for each case, so a refused binding cannot appear to have a target left
        // over from the case before.
        BoundProperty record;
        Vorla::Component& transform = *child.GetTransform();
        // The flag picks the entry point. A float curve on "target" therefore goes to BindFloat
        // and a reference curve on "speed" to BindObjectReference, and each must refuse a field of
        // the other sort.
        const int32_t result = c.binding.isPPtrCurve != 0 ? Cache().BindObjectReference(c.binding, transform, record)
                                                          : Cache().BindFloat(c.binding, transform, record);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.target, c.target);
    }
    BoundProperty handled;
    // Binds the handler once more with attribute 77, because the record of the loop is gone and
    // the checks below need one to read and write through.
    ASSERT_EQ(Cache().BindFloat({5, 77, 0, 111, 22, 0}, *child.GetTransform(), handled), 42);
    EXPECT_EQ(handled.handler, &handler);
    EXPECT_EQ(handled.GetHandlerWord(), 77u) << "the prepared record as the handler left it";
    EXPECT_EQ(handled.GetFloat(), 77.0f);
    EXPECT_FALSE(handled.SetFloat(3.0f)) << "handler writes are never reported";
    EXPECT_EQ(handler.written, 3.0f);
    // The handler is a local and the cache holds its address, so the slot is emptied before the
    // handler goes out of scope.
    Cache().RegisterCustomBinding(AnimatedThing::kClassID, 22, nullptr);
}

TEST_F(AnimationBindingCacheTest, WritesStoreBoolsByThresholdAndReportOnlyChanges)
{
    Vorla::GameObject& root = MakeObject("root");
    Vorla::GameObject& child = MakeObject("child");
    AnimatedThing& thing = AddThing(child);
    ::MonoBehaviour& mover = AddScript(child, s_Mover);
    Vorla::Component& transform = *child.GetTransform();

    // Bound once and then written several times; the record keeps pointing at the field of this
    // one component.
    BoundProperty loop;
    ASSERT_EQ(Cache().BindFloat({5, Crc("m_Loop"), 0, 111, 0, 0}, transform, loop), 100001);

    struct Case
    {
        float value;
        bool stored;
        bool changed;
    };

    // The order matters, as each write starts from the value the last one stored. The field begins
    // false: 0.0005 keeps it false, -0.002 makes it true, 5 leaves it true and so is no change,
    // and -0.001 turns it off again. The test is on the magnitude, and 0.001 itself still counts
    // as false.
    for (const Case& c :
         {Case{0.0005f, false, false}, Case{-0.002f, true, true}, Case{5.0f, true, false}, Case{-0.001f, false, true}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(loop.SetFloat(c.value), c.changed);
        EXPECT_EQ(thing.m_Loop, c.stored);
        // Reading gives exactly 1 or 0 and not the number written: after a write of 5 the answer
        // is 1.
        EXPECT_EQ(loop.GetFloat(), c.stored ? 1.0f : 0.0f);
    }

    BoundProperty speed;
    ASSERT_EQ(Cache().BindFloat({5, Crc("m_Speed"), 0, 111, 0, 0}, transform, speed), 100002);
    EXPECT_TRUE(speed.SetFloat(2.5f));
    EXPECT_FALSE(speed.SetFloat(2.5f)) << "an unchanged value";
    EXPECT_EQ(thing.m_Speed, 2.5f);

    BoundProperty active;
    ASSERT_EQ(Cache().BindFloat({5, Crc("m_IsActive"), 0, 1, 0, 0}, transform, active), 100001);
    // Switching the object off does take effect, as the next check shows. The return value is
    // false all the same, so a caller cannot use it to learn that the active state changed.
    EXPECT_FALSE(active.SetFloat(0.0f));
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(active.GetFloat(), 0.0f);
    EXPECT_FALSE(active.SetFloat(1.0f)) << "never reported";
    EXPECT_TRUE(child.IsActive());

    BoundProperty target;
    // The second object exists just to supply a Transform for this field to point at.
    ASSERT_EQ(Cache().BindObjectReference({5, Crc("target"), ScriptOf(s_Mover), 114, 0, 1}, transform, target), 4);
    Vorla::Component& rootTransform = *root.GetTransform();
    EXPECT_TRUE(target.SetObjectReference(rootTransform.GetInstanceID()));
    EXPECT_EQ(target.GetObjectReference(), rootTransform.GetInstanceID());
    // The script field holds the managed wrapper and not an instance id, so the write has to turn
    // the id into the wrapper of that Transform.
    EXPECT_EQ(static_cast<Mover*>(reinterpret_cast<VorlaEngine::MonoBehaviour*>(mover.GetInstance()))->target,
              reinterpret_cast<VorlaEngine::Transform*>(GetOrCreateScriptingWrapper(&rootTransform)));
    EXPECT_FALSE(target.SetObjectReference(rootTransform.GetInstanceID()));
    // The id is read before the object is destroyed, because root may not be touched afterwards.
    // TearDown will find nothing under it and move on.
    const InstanceID gone = root.GetInstanceID();
    DestroyGameObject(root);
    // The field goes from a live Transform to null, which is a change, hence true.
    EXPECT_TRUE(target.SetObjectReference(gone)) << "a destroyed object is stored as null";
    EXPECT_EQ(target.GetObjectReference(), 0);
}

TEST_F(AnimationBindingCacheTest, NativeClassesShareATableAndScriptTablesAreRebuiltAfterAClear)
{
    Vorla::GameObject& first = MakeObject("first");
    Vorla::GameObject& second = MakeObject("second");
    AddThing(first);
    AnimatedThing& other = AddThing(second);
    AddScript(first, s_Mover);
    AddScript(second, s_Glider);
    // Earlier tests in the same process may have left script tables behind. Without this the
    // counts below would depend on which tests ran first.
    AnimationBindingCache::ClearScriptTables();

    BoundProperty record;
    // Binding comes before the lookup so that the table for class 111 has been built by the time
    // it is asked for.
    Cache().BindFloat({5, Crc("m_Speed"), 0, 111, 0, 0}, *first.GetTransform(), record);
    const PropertyTable* table = Cache().GetClassTable(AnimatedThing::kClassID);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->classID, 111);
    EXPECT_EQ(table->scriptClass, nullptr);
    EXPECT_EQ(Cache().BindFloat({5, Crc("m_Speed"), 0, 111, 0, 0}, *second.GetTransform(), record), 100002);
    EXPECT_EQ(Cache().GetClassTable(AnimatedThing::kClassID), table) << "one table per class";
    // The table was first used for the other object, yet the record points into this one. The
    // table is shared and the address is worked out for each component bound.
    EXPECT_EQ(record.value, &other.m_Speed);

    Cache().BindFloat({5, Crc("speed"), ScriptOf(s_Mover), 114, 0, 0}, *first.GetTransform(), record);
    // The same binding again but with a second asset for the same class, and the count below stays
    // at 1.
    Cache().BindFloat({5, Crc("speed"), ScriptOf(s_Mover), 114, 0, 0}, *first.GetTransform(), record);
    EXPECT_EQ(Cache().GetScriptTableCount(), 1u);
    EXPECT_EQ(Cache().BindFloat({5, Crc("speed"), ScriptOf(s_Glider), 114, 0, 0}, *second.GetTransform(), record),
              100002);
    ASSERT_EQ(Cache().GetScriptTableCount(), 2u) << "a second script class gets its own table";
    // Script classes share the class number 114, so that number cannot tell their tables apart;
    // the script class does.
    EXPECT_EQ(Cache().GetScriptTable(1)->classID, 114);

    // The script manager replacing its classes runs the clear.
    GetGlobalCallbacks().scriptClassesReplaced.Invoke();
    EXPECT_EQ(Cache().GetScriptTableCount(), 0u);
    // Binding works right after the clear, and it brings back the one table it needs, not both.
    EXPECT_EQ(Cache().BindFloat({5, Crc("speed"), ScriptOf(s_Mover), 114, 0, 0}, *first.GetTransform(), record),
              100002);
    EXPECT_EQ(Cache().GetScriptTableCount(), 1u);
}

TEST_F(AnimationBindingCacheTest, ScriptTablesKeepOnlyFieldsWhollyInsideTheInstance)
{
    // Holds addresses instead of values, so that the tree can be built over floats placed at
    // chosen spots in and around the instance.
    struct Described
    {
        float* inside;
        float* straddling;
        float* outside;
    };

    alignas(16) float instance[4] = {};
    float elsewhere = 0.0f;
    // The first float covers bytes 0 to 4 and fits into the 10 bytes. The second covers 8 to 12:
    // it starts inside and ends outside. The third is not in the array at all.
    Described described{&instance[0], &instance[2], &elsewhere};
    TypeTree tree;
    // The instance is 10 bytes: the float at 8 runs past it, the one elsewhere has offset -1.
    GenerateTypeTree(
        tree, 0, &described, sizeof(described),
        [](void* object, TypeTreeTransfer& transfer)
        {
            auto& d = *static_cast<Described*>(object);
            // Opens the root node that the three floats hang under, and EndField closes it again.
            transfer.BeginField("Base", "Script", object, 0);
            transfer.Transfer(*d.inside, "inside");
            transfer.Transfer(*d.straddling, "straddling");
            transfer.Transfer(*d.outside, "outside");
            transfer.EndField();
        },
        instance, 10, true);
    // The instance size is passed again as 10, the same as for the tree, since it is the limit the
    // field ends are measured against.
    PropertyTable* table = AnimationBindingCache::BuildPropertyTableFromTree(
        114, reinterpret_cast<ScriptingClassPtr>(s_Mover), tree, sizeof(described), 10);
    ASSERT_NE(table, nullptr);
    // One entry is left. A field that merely starts inside is dropped as well, because a write
    // through it would touch bytes past the instance.
    ASSERT_EQ(table->count, 1u);
    EXPECT_EQ(table->entries[0].hash, Crc("inside"));
    EXPECT_EQ(table->Find(Crc("outside")), nullptr);
    EXPECT_EQ(table->Find(Crc("straddling")), nullptr);
    // This table was built directly and not through a bind, so the test owns it and has to free
    // it.
    AnimationBindingCache::FreePropertyTable(table);
}

// The renderers' handlers (20 to 23) take the same route; their own tests check what they register.
TEST_F(AnimationBindingCacheTest, AHandlerRegisteredThroughTheModuleReachesItsSlotAndBindsThroughTheCache)
{
    // Clears the result of any earlier initialisation, so that the registration looked at below is
    // the one made here.
    CleanupMonoBehaviourAnimationBinding();
    ForwardingAnimation animation;
    // The module pointer is set just for the length of the initialisation and then reset, since it
    // refers to a local.
    SetIAnimation(&animation);
    InitializeMonoBehaviourAnimationBinding();
    SetIAnimation(nullptr);
    EXPECT_EQ(Cache().GetHandler(24), GetMonoBehaviourAnimationBinding());
    ASSERT_NE(Cache().GetHandler(24), nullptr);
    // A registration is one 64-bit word with the class in the low half and the binding kind in the
    // high half: here 114 below and 24 above.
    const uint64_t last = Cache().GetRegistrations().back();
    EXPECT_EQ(uint32_t(last), 114u);
    EXPECT_EQ(uint32_t(last >> 32), 24u);

    // The script behaviour's handler binds its enabled flag through the cache and writes it.
    Vorla::GameObject& child = MakeObject("child");
    ::MonoBehaviour& mover = AddScript(child, s_Mover);
    // The attribute is left at 0 and is filled in by GenerateBinding from the field name, so the
    // binding is not ready for the cache until that call has succeeded.
    GenericBinding enabled{5, 0, ScriptOf(s_Mover), 114, 24, 0};
    ASSERT_TRUE(GetMonoBehaviourAnimationBinding()->GenerateBinding("m_Enabled", false, enabled));
    BoundProperty record;
    EXPECT_EQ(Cache().BindFloat(enabled, *child.GetTransform(), record), 100001);
    // The result is 100001 as for any bool, but the kind is the custom type. Reads and writes of
    // this record therefore go through the handler.
    EXPECT_EQ(record.kind, 24);
    EXPECT_EQ(record.target, &mover);
    // False is what a handler write returns even when it worked, so success is read from the
    // behaviour itself.
    EXPECT_FALSE(record.SetFloat(0.0f));
    EXPECT_FALSE(mover.GetEnabled());
    EXPECT_EQ(record.GetFloat(), 0.0f);

    // The module gives up its handler first, and then its slot in the cache is emptied.
    CleanupMonoBehaviourAnimationBinding();
    Cache().RegisterCustomBinding(114, 24, nullptr);
}
