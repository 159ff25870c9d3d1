// Script attributes and the queries native code runs over them when it adds a script component;
// the class library's attribute reads and stacks they rely on; the state-machine behaviour base.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/SystemReflection.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/StateMachineBehaviour.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineAPITest
{
namespace
{
using Managed::TypeObject;
using VorlaEngine::AttributeHelperEngine;
using VorlaEngine::MonoBehaviour;

// Three small inheritance chains of script classes carry the attributes that the queries below are
// asked about: AttrRequirer, AttrPlain and AttrSingleBase, each with one child. The bodies stay
// empty because the answers come from the class registrations, not from the C++ types. Tests turn
// a registered class into its type object, pass that to the attribute queries and compare type
// names or pointers, so a child's answer shows what is inherited and what must be declared. The
// later tests cover adding such a component, attribute values, the class library's stacks and the
// state-machine base in the same way.
class AttrRequirer : public MonoBehaviour
{
};

class AttrRequirerChild : public AttrRequirer
{
};

class AttrPlain : public MonoBehaviour
{
};

class AttrPlainChild : public AttrPlain
{
};

class AttrSingleBase : public MonoBehaviour
{
};

class AttrSingleChild : public AttrSingleBase
{
};

// Statics in one source file are initialised in the order of their definition, so a base placed
// above its child is registered before the child names it as parent. Keep that order when adding
// classes.
Managed::Class* const s_AttrRequirer = Managed::ClassBuilder<AttrRequirer>("Assembly-CSharp.dll", "", "AttrRequirer")
                                           .Parent<MonoBehaviour>()
                                           .Attribute<VorlaEngine::RequireComponent>("VorlaEngine.Camera")
                                           .Attribute<VorlaEngine::ExecuteInEditMode>()
                                           .Register();
// The child declares a requirement of its own but not ExecuteInEditMode, so an editor-script
// answer for it can come only from the base.
Managed::Class* const s_AttrRequirerChild =
    Managed::ClassBuilder<AttrRequirerChild>("Assembly-CSharp.dll", "", "AttrRequirerChild")
        .Parent<AttrRequirer>()
        .Attribute<VorlaEngine::RequireComponent>("VorlaEngine.Transform")
        .Register();
// Neither class of this pair has an attribute of its own, which makes them the negative case for
// the queries.
Managed::Class* const s_AttrPlain =
    Managed::ClassBuilder<AttrPlain>("Assembly-CSharp.dll", "", "AttrPlain").Parent<MonoBehaviour>().Register();
Managed::Class* const s_AttrPlainChild =
    Managed::ClassBuilder<AttrPlainChild>("Assembly-CSharp.dll", "", "AttrPlainChild").Parent<AttrPlain>().Register();
Managed::Class* const s_AttrSingleBase =
    Managed::ClassBuilder<AttrSingleBase>("Assembly-CSharp.dll", "", "AttrSingleBase")
        .Parent<MonoBehaviour>()
        .Attribute<VorlaEngine::DisallowMultipleComponent>()
        .Register();
// Base and child both forbid multiple inclusion, so a search that stopped at the nearest match
// would return the child and fail the test.
Managed::Class* const s_AttrSingleChild =
    Managed::ClassBuilder<AttrSingleChild>("Assembly-CSharp.dll", "", "AttrSingleChild")
        .Parent<AttrSingleBase>()
        .Attribute<VorlaEngine::DisallowMultipleComponent>()
        .Register();

TypeObject* TypeOfClass(Managed::Class* klass)
{
    return VorlaEngine::Object::TypeOf(klass);
}

// The names of the array's types, "null" for a null entry; "<none>" for a null array.
std::string TypeNames(Managed::ArrayOf<TypeObject*>* types)
{
    // A null array gets a marker of its own because an empty array already yields "", and the
    // tests must tell the two apart.
    if (types == nullptr)
    {
        return "<none>";
    }
    std::string names;
    for (int32_t i = 0; i < Managed::GetArrayLength(types); ++i)
    {
        TypeObject* type = types->Elements()[i];
        // The comma goes before each entry except the first, and null entries still take a place:
        // a Camera followed by two empty slots becomes "VorlaEngine.Camera,null,null".
        names += (i > 0 ? "," : "") +
                 (type != nullptr ? Managed::GetClassFullName(Managed::GetClassFromSystemType(type)) : "null");
    }
    return names;
}

TEST(ScriptAttributes, RequiredComponentsKeepTheirSlotsOnlyDirectlyBelowMonoBehaviour)
{
    // With one attribute directly below MonoBehaviour, the three slots of that attribute come back
    // as they are, unused ones included. Callers therefore have to skip null entries.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass(s_AttrRequirer))),
              "VorlaEngine.Camera,null,null");
    // One level further down, the requirements of both classes are merged: the child's Transform
    // comes first, then the base's Camera, and the unused slots are gone, which leaves two entries
    // instead of six.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass(s_AttrRequirerChild))),
              "VorlaEngine.Transform,VorlaEngine.Camera");
    // Finding no requirement gives a null array rather than an empty one, and so does a null
    // class.
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOfClass(s_AttrPlainChild))), "<none>");
    EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(nullptr)), "<none>");
}

TEST(ScriptAttributes, TheMostBasicClassDisallowingMultipleInclusionIsReturned)
{
    // Both classes match, and the answer is the base: the search goes on past the first hit and
    // keeps the one nearest the root.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass(s_AttrSingleChild)),
              TypeOfClass(s_AttrSingleBase));
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass(s_AttrPlainChild)), nullptr);
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOfClass(s_AttrRequirerChild)));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOfClass(s_AttrPlainChild)));
}

TEST(ScriptAttributes, InheritedReadsReachTheBasesAndMatchDerivedAttributeClasses)
{
    TypeObject* child = TypeOfClass(s_AttrRequirerChild);
    // With inheritance off, just the Transform requirement counts. The base has an attribute of
    // the same class, which must not appear.
    Managed::Array* declared = Managed::GetCustomAttributesOfType(
        child, TypeOfClass(Managed::ClassOf<VorlaEngine::RequireComponent>()), false);
    // Asking for the attribute root class with inheritance on matches derived attribute classes
    // too: the child's RequireComponent, the base's RequireComponent and the base's
    // ExecuteInEditMode make three.
    Managed::Array* inherited =
        Managed::GetCustomAttributesOfType(child, TypeOfClass(Managed::GetCorlib().attribute), true);
    EXPECT_EQ(Managed::GetArrayLength(declared), 1);
    EXPECT_EQ(Managed::GetArrayLength(inherited), 3);
    // A null attribute class is an error, not a request for attributes of any class.
    EXPECT_EQ(RaisedBy([&] { Managed::GetCustomAttributesOfType(child, nullptr, true); }),
              "System.ArgumentNullException: Argument cannot be null.");
}

TEST(ScriptAttributes, AddingABehaviourAddsWhatItRequiresFirst)
{
    InstallScriptBehaviourCallServices();
    // The object starts with just a Transform, so a Camera found later can only have come from the
    // requirement.
    Vorla::GameObject& gameObject = NewGameObjectWithComponents("Requirer", true, 0, "Transform", nullptr);
    EngineString error;
    // The leading :: picks the native component class; without it the name would mean the
    // script-side MonoBehaviour brought in by the using declaration.
    Vorla::Component* added = AddComponentWithRequirements(gameObject, ::MonoBehaviour::kClassID,
                                                           reinterpret_cast<ScriptingClassPtr>(s_AttrRequirer), error);
    ASSERT_NE(added, nullptr) << error.c_str();
    std::vector<std::string> classes;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Script components share one native class ID, so they are named by their managed class.
        // The cast gives null for other components, which are named by class ID.
        auto* behaviour = dynamic_cast<::MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        classes.push_back(behaviour != nullptr
                              ? Managed::GetClassFullName(reinterpret_cast<Managed::Class*>(behaviour->GetClass()))
                              : ClassIDToName(gameObject.GetComponentAtIndex(i)->GetClassID()));
    }
    // Camera stands before AttrRequirer because a requirement is added ahead of the script that
    // asks for it. The required component therefore already exists when the script is added.
    EXPECT_EQ(classes, (std::vector<std::string>{"Transform", "Camera", "AttrRequirer"}));
    DestroyGameObject(gameObject);
}

TEST(ScriptAttributes, DefaultValuesCompareByValueAndRulesStoreTheirNames)
{
    // A null value is passed on as a null managed string, not as an empty one, so the test can
    // compare a missing value with a present one.
    auto make = [](const char* value)
    {
        auto* attribute = reinterpret_cast<VorlaEngine::DefaultValueAttribute*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::DefaultValueAttribute>()));
        VorlaEngine::DefaultValueAttribute::Construct(attribute,
                                                      value != nullptr ? Managed::NewString(value) : nullptr);
        return attribute;
    };
    auto* x = make("x");
    // Each call to make creates a new attribute and a new string, so equality here must look at
    // the contents and not at the pointers. Equal attributes must also give equal hash codes.
    EXPECT_TRUE(x->Equals(make("x")));
    EXPECT_EQ(x->GetHashCode(), make("x")->GetHashCode());
    EXPECT_FALSE(x->Equals(make(nullptr)));
    EXPECT_TRUE(make(nullptr)->Equals(make(nullptr)));
    // The bare string holds the same text as the attribute, yet it is not a DefaultValueAttribute
    // and so does not compare equal.
    EXPECT_FALSE(x->Equals(Managed::NewString("x")));

    auto* rule = reinterpret_cast<VorlaEngine::TypeInferenceRuleAttribute*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::TypeInferenceRuleAttribute>()));
    VorlaEngine::TypeInferenceRuleAttribute::ConstructFromRule(
        rule, VorlaEngine::TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument);
    // The attribute was built from an enumerator but keeps text, and that text is the enumerator's
    // exact spelling. Renaming the enumerator would change it.
    EXPECT_EQ(Text(rule->ToString()), "ArrayOfTypeReferencedByFirstArgument");
}

TEST(ClassLibraryStacks, PopsInReverseOrderAndRefusesAnEmptyStack)
{
    Managed::Stack<Managed::String*>* stack = Managed::NewStack<Managed::String*>();
    stack->Push(Managed::NewString("a"));
    stack->Push(Managed::NewString("b"));
    EXPECT_EQ(Text(stack->Pop()), "b");
    EXPECT_EQ(Text(stack->Pop()), "a");
    const Managed::Method* pop = nullptr;
    for (const Managed::Method* method : Managed::GetObjectClass(stack)->methods)
    {
        // The conditional keeps the earlier match when a name differs, so the loop ends with the
        // Pop record, or with null if the class has none.
        pop = method->name == "Pop" ? method : pop;
    }
    ASSERT_NE(pop, nullptr);
    // Two pushes and two pops have left the stack empty, so this third Pop has nothing to return
    // and must raise.
    EXPECT_EQ(RaisedBy([&] { Managed::CallMethod(pop, stack, nullptr); }),
              "System.InvalidOperationException: Stack empty.");

    // A list's array copy holds its items in order, a stack's top first.
    Managed::List<Managed::String*>* list = Managed::NewList<Managed::String*>();
    list->Add(Managed::NewString("x"));
    list->Add(Managed::NewString("y"));
    stack->Push(Managed::NewString("p"));
    stack->Push(Managed::NewString("q"));
    // Looks up ToArray by name on the object's own class, so one helper serves both collections.
    // It returns the copy's length and first item, such as "2 x"; callers must pass a collection
    // that isn't empty.
    auto firstOfCopy = [](Managed::Object* collection)
    {
        for (const Managed::Method* method : Managed::GetObjectClass(collection)->methods)
        {
            if (method->name == "ToArray")
            {
                auto* copy = reinterpret_cast<Managed::Array*>(Managed::CallMethod(method, collection, nullptr));
                return std::to_string(Managed::GetArrayLength(copy)) + " " +
                       Text(Managed::ArrayAt<Managed::String*>(copy, 0));
            }
        }
        return std::string("<no ToArray>");
    };
    EXPECT_EQ(firstOfCopy(list), "2 x");
    // "q" was pushed last, so it is on top and leads the copy, whereas the list's copy begins with
    // "x", the item added first.
    EXPECT_EQ(firstOfCopy(stack), "2 q");

    auto* generic =
        reinterpret_cast<Managed::ObjectStack*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GenericStack>()));
    ASSERT_NE(generic, nullptr);
    // The same object is viewed through two types: Push goes through the stack of objects, and the
    // size is then read through ObjectStack. The layouts must agree for m_Size to become 1.
    EXPECT_TRUE(reinterpret_cast<Managed::Stack<Managed::Object*>*>(generic)->Push(Managed::NewString("c")));
    EXPECT_EQ(generic->m_Size, 1);
}

// Overrides nothing, so a callback invoked on an instance runs the base's body.
class AttrStates : public VorlaEngine::StateMachineBehaviour
{
};

Managed::Class* const s_AttrStates = Managed::ClassBuilder<AttrStates>("Assembly-CSharp.dll", "", "AttrStates")
                                         .Parent<VorlaEngine::StateMachineBehaviour>()
                                         .Register();

TEST(ScriptStateMachineBehaviour, TheBaseCallbacksDoNothing)
{
    Managed::Object* states = Managed::NewObject(s_AttrStates);
    int32_t layer = 2;
    // A zeroed buffer stands in for the state info. Like the layer, it is passed by address, while
    // the leading null is a null object reference.
    int32_t stateInfo[8] = {};
    void* stateArgs[] = {nullptr, stateInfo, &layer};
    void* machineArgs[] = {nullptr, &layer};
    int called = 0;
    for (const Managed::Method* method : Managed::ClassOf<VorlaEngine::StateMachineBehaviour>()->methods)
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (method->name.rfind("OnState", 0) == 0)
        {
            EXPECT_EQ(
                RaisedBy(
                    [&]
                    { Managed::CallMethod(method, states, method->GetParamCount() == 3 ? stateArgs : machineArgs); }),
                "");
            ++called;
        }
    }
    // Without the count, the test would pass even if the prefix matched no method at all.
    EXPECT_EQ(called, 7);
}
} // namespace
} // namespace EngineAPITest
