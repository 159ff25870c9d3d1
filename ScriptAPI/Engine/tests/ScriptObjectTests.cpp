// Tracked references and the engine exception.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/Engine/TrackedReference.h"
#include "ScriptAPI/Engine/VorlaException.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::TrackedReference;
using VorlaEngine::VorlaException;

TrackedReference* NewHandle(uintptr_t address)
{
    auto* handle = reinterpret_cast<TrackedReference*>(Managed::NewObject(Managed::ClassOf<TrackedReference>()));
    handle->m_Ptr = reinterpret_cast<void*>(address);
    return handle;
}

TEST(TrackedReference, EqualByAddressAndNullWithoutOne)
{
    TrackedReference* a = NewHandle(0x1000);
    TrackedReference* b = NewHandle(0x1000);
    TrackedReference* empty = NewHandle(0);

    struct Case
    {
        const char* what;
        const TrackedReference* x;
        const TrackedReference* y;
        bool equal;
    };

    const Case cases[] = {
        {"two nulls", nullptr, nullptr, true},          {"same address, different objects", a, b, true},
        {"different addresses", a, empty, false},       {"no address against null", empty, nullptr, true},
        {"null against an address", nullptr, a, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrackedReference::op_Equality(c.x, c.y), c.equal);
        EXPECT_EQ(TrackedReference::op_Inequality(c.x, c.y), !c.equal);
    }
    EXPECT_TRUE(a->Equals(b->AsObject()));
    // The address sits right after the object header, where native code reads it.
    EXPECT_EQ(Managed::ClassOf<TrackedReference>()->fields[0]->offset, 16);
    EXPECT_EQ(reinterpret_cast<char*>(&a->m_Ptr) - reinterpret_cast<char*>(a), 16);
    EXPECT_FALSE(a->Equals(Managed::NewString("not a handle")));
    EXPECT_TRUE(empty->Equals(Managed::NewString("not a handle")));
    EXPECT_EQ(a->GetHashCode(), 0x1000);
    EXPECT_EQ(NewHandle(0x123456789abcull)->GetHashCode(), static_cast<int32_t>(0x56789abc));
}

TEST(VorlaException, ConstructorsStoreTheResultCode)
{
    Managed::Class* klass = Managed::ClassOf<VorlaException>();
    ASSERT_NE(klass, nullptr);
    EXPECT_TRUE(Managed::IsSubclassOf(klass, Managed::GetCorlib().exception));

    auto* plain = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    Managed::Object* exception = nullptr;
    Managed::RunConstructor(plain, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(plain->m_HResult, -2147467261);
    EXPECT_FALSE(Managed::GetExceptionMessage(plain).empty());

    auto* inner = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    VorlaException::Construct(inner, Managed::NewString("inner"));
    auto* outer = reinterpret_cast<VorlaException*>(Managed::NewObject(klass));
    VorlaException::Construct(outer, Managed::NewString("outer"), inner);
    EXPECT_EQ(outer->m_InnerException, inner);
    EXPECT_EQ(outer->m_HResult, VorlaException::Result);
    EXPECT_EQ(inner->m_HResult, VorlaException::Result);
}

TEST(VorlaException, EngineErrorsRaiseIt)
{
    EXPECT_EQ(RaisedBy([] { RaiseVorlaException("Tag: %s is not defined.", "Nope"); }),
              "VorlaEngine.VorlaException: Tag: Nope is not defined.");
}
} // namespace
} // namespace EngineAPITest
