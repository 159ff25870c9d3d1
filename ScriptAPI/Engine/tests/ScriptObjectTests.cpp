// Engine objects, tracked references and the engine exception.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/TrackedReference.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/VorlaException.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Object;
using VorlaEngine::Quaternion;
using VorlaEngine::TrackedReference;
using VorlaEngine::Vector3;
namespace ScriptTexts = VorlaEngine::ScriptTexts;
using VorlaEngine::VorlaException;

// Makes a handle without running a constructor and writes the address straight into the field. The
// address is only a number to compare and hash; nothing here reads the memory behind it.
TrackedReference* NewHandle(uintptr_t address)
{
    auto* handle = reinterpret_cast<TrackedReference*>(Managed::NewObject(Managed::ClassOf<TrackedReference>()));
    handle->m_Ptr = reinterpret_cast<void*>(address);
    return handle;
}

TEST(TrackedReference, EqualByAddressAndNullWithoutOne)
{
    TrackedReference* a = NewHandle(0x1000);
    // A second object with the same address, so that equality by object identity would give a
    // different answer from equality by address.
    TrackedReference* b = NewHandle(0x1000);
    TrackedReference* empty = NewHandle(0);

    struct Case
    {
        const char* what;
        const TrackedReference* x;
        const TrackedReference* y;
        bool equal;
    };

    // A handle whose address is zero counts as null, which is why `empty` equals nullptr although
    // the object itself exists.
    const Case cases[] = {
        {"two nulls", nullptr, nullptr, true},          {"same address, different objects", a, b, true},
        {"different addresses", a, empty, false},       {"no address against null", empty, nullptr, true},
        {"null against an address", nullptr, a, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrackedReference::op_Equality(c.x, c.y), c.equal);
        // Inequality is checked as the exact negation for each pair, so the two operators cannot
        // drift apart.
        EXPECT_EQ(TrackedReference::op_Inequality(c.x, c.y), !c.equal);
    }
    EXPECT_TRUE(a->Equals(b->AsObject()));
    // The address sits right after the object header, where native code reads it.
    EXPECT_EQ(Managed::ClassOf<TrackedReference>()->fields[0]->offset, 16);
    // The class record's offset and the C++ layout are checked separately, because either could
    // change without the other.
    EXPECT_EQ(reinterpret_cast<char*>(&a->m_Ptr) - reinterpret_cast<char*>(a), 16);
    EXPECT_FALSE(a->Equals(Managed::NewString("not a handle")));
    // An argument of another type is treated like null. So `a`, which has an address, is unequal
    // to the string, while `empty` equals it.
    EXPECT_TRUE(empty->Equals(Managed::NewString("not a handle")));
    EXPECT_EQ(a->GetHashCode(), 0x1000);
    // The hash keeps the low 32 bits of the address: 0x123456789abc loses its upper 0x1234 and
    // leaves 0x56789abc.
    EXPECT_EQ(NewHandle(0x123456789abcull)->GetHashCode(), static_cast<int32_t>(0x56789abc));
}

TEST(VorlaException, ConstructorsStoreTheResultCode)
{
    Managed::Class* klass = Managed::ClassOf<VorlaException>();
    ASSERT_NE(klass, nullptr);
    EXPECT_TRUE(Managed::IsSubclassOf(klass, Managed::GetCorlib().exception));

    auto* plain = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    Managed::Object* exception = nullptr;
    // NewObject only allocates, so the parameterless constructor has to be run explicitly.
    // Anything it raises comes back through the second argument instead of leaving the call.
    Managed::RunConstructor(plain, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(plain->m_HResult, -2147467261);
    // No message was passed in, yet the exception must still have some text to show.
    EXPECT_FALSE(Managed::GetExceptionMessage(plain).empty());

    auto* inner = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    // Construct is the constructor body called directly on an allocated object. The inner
    // exception is completed first because the outer one stores a pointer to it.
    VorlaException::Construct(inner, Managed::NewString("inner"));
    auto* outer = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    VorlaException::Construct(outer, Managed::NewString("outer"), inner);
    EXPECT_EQ(outer->m_InnerException, inner);
    EXPECT_EQ(outer->m_HResult, VorlaException::Result);
    EXPECT_EQ(inner->m_HResult, VorlaException::Result);
    // The serialization constructor is the one that leaves the result code alone.
    auto* restored = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    VorlaException::Construct(restored, nullptr, Managed::StreamingContext{});
    // Zero is the value the field had after allocation, so this shows that the constructor did not
    // write the result code.
    EXPECT_EQ(restored->m_HResult, 0);
}

TEST(VorlaException, EngineErrorsRaiseIt)
{
    // RaisedBy gives the full type name, a colon and the message, so one comparison covers both
    // the exception type and the filled-in format.
    EXPECT_EQ(RaisedBy([] { RaiseVorlaException("Tag: %s is not defined.", "Nope"); }),
              "VorlaEngine.VorlaException: Tag: Nope is not defined.");
}

// Engine objects: the engine-aware equality over hand-made script objects, then script objects bound
// to native game objects.
Object* NewScriptObject(int32_t instanceID, uintptr_t address)
{
    // Builds only the script half: an instance id and an address with no native object behind
    // them. Address 0 stands for a destroyed object, so these objects suit comparisons but not
    // calls that reach native code.
    auto* object = reinterpret_cast<Object*>(Managed::NewObject(Managed::ClassOf<Object>()));
    object->FromMarshalled({instanceID, reinterpret_cast<void*>(address)});
    return object;
}

TEST(EngineObject, EqualityFollowsInstanceIDAndLiveness)
{
    Object* live = NewScriptObject(-4, 0x1000);
    Object* sameNative = NewScriptObject(-4, 0x1000);
    Object* dead = NewScriptObject(-6, 0);
    Object* deadTwin = NewScriptObject(-6, 0);

    struct Case
    {
        const char* what;
        const Object* x;
        const Object* y;
        bool equal;
    };

    // Two rules explain the table. An object with address 0 equals null, and two objects that are
    // not null references are compared by instance id. So the two -6 objects are equal although
    // both are dead, and -4 differs from -6.
    const Case cases[] = {
        {"two nulls", nullptr, nullptr, true},
        {"two script objects of one native object", live, sameNative, true},
        {"a destroyed object and null", dead, nullptr, true},
        {"null and a destroyed object", nullptr, dead, true},
        {"a live object and null", live, nullptr, false},
        {"two script objects of one destroyed native object", dead, deadTwin, true},
        {"a live and a destroyed object", live, dead, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Object::op_Equality(c.x, c.y), c.equal);
        EXPECT_EQ(Object::op_Inequality(c.x, c.y), !c.equal);
        // The truth test agrees with "!= null" for every input.
        EXPECT_EQ(Object::op_Implicit(c.x), Object::op_Inequality(c.x, nullptr));
    }
    EXPECT_FALSE(live->Equals(Managed::NewString("not an object")));
    // As with tracked references, an argument that is not an engine object acts like null, so the
    // destroyed object equals a string and the live one does not.
    EXPECT_TRUE(dead->Equals(Managed::NewString("not an object")));
    EXPECT_TRUE(dead->Equals(deadTwin->AsObject()));
    // The hash is the instance id itself, so it needs no native object.
    EXPECT_EQ(dead->GetHashCode(), -6);
    // Null raises here instead of answering false, unlike the operators above. Comparing
    // rfind(..., 0) with 0 tests that the text starts with the type name, whatever message
    // follows.
    EXPECT_EQ(RaisedBy([] { Object::IsNativeObjectAlive(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    // Native code reads the id and the address at these offsets.
    EXPECT_EQ(reinterpret_cast<char*>(&live->m_InstanceID) - reinterpret_cast<char*>(live), 16);
    // The id takes four bytes at 16, and the pointer's eight-byte alignment moves it on from 20 to
    // 24.
    EXPECT_EQ(reinterpret_cast<char*>(&live->m_CachedPtr) - reinterpret_cast<char*>(live), 24);
    // ToMarshalled must give back exactly the pair that FromMarshalled stored when the object was
    // made.
    const Object::Marshalled record = live->ToMarshalled();
    EXPECT_EQ(record.instanceID, -4);
    EXPECT_EQ(record.cachedPtr, reinterpret_cast<void*>(0x1000));
}

// The leading :: matters: in this namespace a plain Object is the script type, and the parameter
// is the native one.
Object* Wrapped(::Object* native)
{
    return reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(native));
}

TEST(EngineObject, BoundObjectsNameCopyAndDestroy)
{
    // The native object behind this reference is destroyed further down through the script object,
    // so `crate` must not be used after that point.
    Vorla::GameObject& crate = CreateGameObjectWithComponents("Crate", "Transform", nullptr);
    Object* script = Wrapped(&crate);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(Object::op_Implicit(script));
    EXPECT_EQ(script->GetInstanceID(), crate.GetInstanceID());
    EXPECT_EQ(Text(script->get_name()), "Crate");
    script->set_name(Managed::NewString("Box"));
    // Read from the native side, which shows that the script setter changed the engine object and
    // not just a script-side copy.
    EXPECT_EQ(crate.GetName(), std::string("Box"));
    EXPECT_NE(Text(script->ToString()).find("Box ("), std::string::npos);

    // The copy is a separate native object with its own id. Its name shows that it was taken after
    // the rename: "Box" plus "(Clone)".
    Object* copy = Object::Instantiate<Object>(script);
    ASSERT_TRUE(Object::op_Implicit(copy));
    EXPECT_EQ(Text(copy->get_name()), "Box(Clone)");
    EXPECT_TRUE(Object::op_Inequality(copy, script));
    Object::DestroyImmediate(copy);
    // The script object itself still exists after the destroy, so the pointer can be compared; it
    // is equal to null because its native object is gone.
    EXPECT_TRUE(Object::op_Equality(copy, nullptr));

    const int32_t hash = script->GetHashCode();
    // Made with address 0, so it counts as destroyed from the start and shares only the instance
    // id with `script`.
    Object* sameNative = NewScriptObject(script->GetInstanceID(), 0);
    Object::DestroyImmediate(script);
    EXPECT_TRUE(Object::op_Equality(script, nullptr));
    EXPECT_FALSE(Object::op_Implicit(script));
    // The instance id stays: the hash code holds and another script object of the same native
    // object is still equal, while an object of another native object is not.
    EXPECT_EQ(script->GetHashCode(), hash);
    EXPECT_TRUE(Object::op_Equality(script, sameNative));
    // Both of these equal null, yet they are not equal to each other because their ids differ.
    // Equality is therefore not transitive across destroyed objects.
    EXPECT_FALSE(Object::op_Equality(script, copy));
    EXPECT_EQ(Text(script->ToString()), "null");
    // Reading the name needs the native object and raises, while ToString above answers "null" for
    // the same object.
    EXPECT_EQ(RaisedBy([script] { script->get_name(); }), "System.NullReferenceException: ");
    // Destroying what is already gone, or nothing, does nothing.
    Object::DestroyImmediate(script);
    // A real null is accepted too, so callers need no check of their own before destroying.
    Object::DestroyImmediate(nullptr);
}

TEST(EngineObject, InstantiateChecksItsArgumentFirst)
{
    // Built from the shared message constant, so a change of wording there does not break this
    // test.
    std::string expected = "System.ArgumentException: ";
    expected.append(ScriptTexts::kInstantiateNullMessage);
    // Both the overload with a position and rotation and the generic one have to reject null with
    // the same message.
    EXPECT_EQ(RaisedBy([] { Object::Instantiate(nullptr, Vector3(), Quaternion()); }), expected);
    EXPECT_EQ(RaisedBy([] { Object::Instantiate<Object>(nullptr); }), expected);
    // A destroyed object passes the reference test; the native call then finds it gone.
    Object* dead = NewScriptObject(-6, 0);
    // The reference is not null, so the argument check lets it through and a different exception
    // type comes out. The two failures stay distinguishable.
    EXPECT_EQ(RaisedBy([dead] { Object::Instantiate<Object>(dead); }), "System.NullReferenceException: ");
}

TEST(EngineObject, FindObjectsOfTypeOfAType)
{
    // Guarantees that at least one live engine object exists, whatever the other tests left
    // behind.
    Vorla::GameObject& lamp = CreateGameObjectWithComponents("Lamp", "Transform", nullptr);
    Managed::ArrayOf<Object*>* all = Object::FindObjectsOfType<Object>();
    ASSERT_NE(all, nullptr);
    // The array's element type must be the requested class, since script code sees the result as
    // an array of that type.
    EXPECT_EQ(Managed::GetObjectClass(all), Managed::GetArrayClass(Managed::ClassOf<Object>()));
    bool found = false;
    for (int32_t i = 0; i < Managed::GetArrayLength(all); ++i)
    {
        // The result may hold other tests' objects in an unspecified order, so the loop looks for
        // the lamp's id and assumes neither a position nor a count.
        found = found || (*all)[i]->GetInstanceID() == lamp.GetInstanceID();
    }
    EXPECT_TRUE(found);
    EXPECT_NE(Object::FindObjectOfType<Object>(), nullptr);
    // Removed again so that the lamp does not turn up in searches made by later tests.
    DestroyGameObject(lamp);

    // A type that is not an engine type: the engine reports it and answers null.
    testing::internal::CaptureStdout();
    // The array search returns null instead of an empty array, so callers must check it before
    // taking its length. The search for a single object raises for the same type.
    Managed::ArrayOf<TrackedReference*>* none = Object::FindObjectsOfType<TrackedReference>();
    const std::string raised =
        RaisedBy([] { Object::FindObjectOfType(Object::TypeOf(Managed::ClassOf<TrackedReference>())); });
    // Ends the capture that was started above and drops the text; only the answers matter here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u);
}

// A C++ type whose class record is registered anew, as the class library does for its own classes.
class ReRegisteredType : public Managed::ScriptObject
{
};

TEST(EngineObject, GenericTypeFollowsTheCurrentClassRecord)
{
    // Registering ties the C++ type to a class record. The test does this twice for one C++ type,
    // under two script names.
    Managed::Class* first =
        Managed::ClassBuilder<ReRegisteredType>("Assembly-CSharp.dll", "EngineAPITest", "FirstRecord").Register();
    Managed::TypeObject* type = Object::TypeOf<ReRegisteredType>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, Object::TypeOf(first));
    // While the record is unchanged, repeated lookups must return the same type object.
    EXPECT_EQ(Object::TypeOf<ReRegisteredType>(), type);

    Managed::Class* second =
        Managed::ClassBuilder<ReRegisteredType>("Assembly-CSharp.dll", "EngineAPITest", "SecondRecord").Register();
    // Shows first that the two records have different type objects; without that the next check
    // would prove nothing.
    EXPECT_NE(Object::TypeOf(second), type);
    // A type object remembered from the first lookup would still be FirstRecord's. The generic
    // form has to consult the current record on each call.
    EXPECT_EQ(Object::TypeOf<ReRegisteredType>(), Object::TypeOf(second));
}
} // namespace
} // namespace EngineAPITest
