// Events whose stored listeners come from arbitrary records: building their callable forms and
// firing them never crashes and never reaches a method the target class keeps to itself.
//
// Input, repeated per stored listener: a target byte (live, destroyed or no target), a mode and a
// call-state byte (any value), the constant argument's int and float (4 bytes each) and bool, then
// three zero-ended texts: the method name, the argument's type name and the string argument. A name
// byte below 16 picks one of the names the target classes have, private ones among them.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using namespace VorlaEngine::Events;

// A target whose non-public methods must never run from stored data.
class FuzzTarget : public VorlaEngine::Object
{
public:
    int32_t m_Calls;

    void Poke() { ++m_Calls; }

    void PokeInt(int32_t) { ++m_Calls; }

    void PokeFloat(float) { ++m_Calls; }

    void PokeText(Managed::String*) { ++m_Calls; }

    void PokeFlag(bool) { ++m_Calls; }

    void PokeObject(VorlaEngine::Object*) { ++m_Calls; }

    void PokeTarget(FuzzTarget*) { ++m_Calls; }

    int32_t Answer() { return ++m_Calls; }

    void Hidden() { std::abort(); }

    void HiddenInt(int32_t) { std::abort(); }

    void Guarded(float) { std::abort(); }

    static void Shared() { std::abort(); }
};

Managed::Class* const s_FuzzTarget = Managed::ClassBuilder<FuzzTarget>("Assembly-CSharp.dll", "Game", "FuzzTarget")
                                         .Parent<VorlaEngine::Object>()
                                         .Method<&FuzzTarget::Poke>("Poke")
                                         .Method<&FuzzTarget::PokeInt>("PokeInt")
                                         .Method<&FuzzTarget::PokeFloat>("PokeFloat")
                                         .Method<&FuzzTarget::PokeText>("PokeText")
                                         .Method<&FuzzTarget::PokeFlag>("PokeFlag")
                                         .Method<&FuzzTarget::PokeObject>("PokeObject")
                                         .Method<&FuzzTarget::PokeTarget>("PokeTarget")
                                         .Method<&FuzzTarget::Answer>("Answer")
                                         .Method<&FuzzTarget::Hidden>("Hidden", Managed::kMethodPrivate)
                                         .Method<&FuzzTarget::HiddenInt>("HiddenInt", Managed::kMethodPrivate)
                                         .Method<&FuzzTarget::Guarded>("Guarded", Managed::kMethodFamily)
                                         .Method<&FuzzTarget::Shared>("Shared", Managed::kMethodPrivate)
                                         .Register();

const char* const kNames[] = {"Poke",    "PokeInt",  "PokeFloat",  "PokeText",   "PokeFlag", "PokeObject",
                              "Answer",  "Hidden",   "HiddenInt",  "Guarded",    "Shared",   ".ctor",
                              "GetType", "ToString", "PokeTarget", "GetHashCode"};
const char* const kTypeNames[] = {"Game.FuzzTarget, Assembly-CSharp",
                                  "VorlaEngine.Object, VorlaEngine",
                                  "System.Int32, mscorlib",
                                  "System.Void, mscorlib",
                                  "System.String, mscorlib",
                                  "VorlaEngine.Events.VorlaEvent, VorlaEngine",
                                  "System.Collections.Generic.List`1, mscorlib",
                                  "System.Object"};

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }

    uint8_t Byte() { return at < size ? data[at++] : 0; }

    template <class T>
    T Value()
    {
        T value{};
        if (size - at >= sizeof(T))
        {
            std::memcpy(&value, data + at, sizeof(T));
            at += sizeof(T);
        }
        else
        {
            at = size;
        }
        return value;
    }

    // A zero-ended text; a first byte below 16 picks one of `names`.
    template <size_t N>
    std::string Text(const char* const (&names)[N])
    {
        if (at < size && data[at] < 16)
        {
            return names[data[at++] % N];
        }
        std::string text;
        while (at < size && data[at] != 0 && text.size() < 256)
        {
            text.push_back(static_cast<char>(data[at++]));
        }
        ++at;
        return text;
    }
};

FuzzTarget* NewTarget(bool alive)
{
    auto* target = reinterpret_cast<FuzzTarget*>(Managed::NewObject(s_FuzzTarget));
    target->m_InstanceID = 4242;
    target->m_CachedPtr = alive ? reinterpret_cast<void*>(uintptr_t(0x4242)) : nullptr;
    return target;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    const char* argv[] = {""};
    return CreateScriptingRootDomain("Managed", "Managed", 1, argv) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    auto* event = NewEvent<VorlaEvent<float>>();
    FuzzTarget* live = NewTarget(true);
    for (int listeners = 0; in.More() && listeners < 16; ++listeners)
    {
        auto* call = reinterpret_cast<PersistentCall*>(Managed::NewObject(Managed::ClassOf<PersistentCall>()));
        PersistentCall::Construct(call);
        const uint8_t target = in.Byte();
        call->m_Target = target % 3 == 0 ? live : target % 3 == 1 ? NewTarget(false) : nullptr;
        call->m_Mode = static_cast<PersistentListenerMode>(static_cast<int8_t>(in.Byte()));
        call->m_CallState = static_cast<VorlaEventCallState>(static_cast<int8_t>(in.Byte()));
        call->m_Arguments->m_IntArgument = in.Value<int32_t>();
        call->m_Arguments->m_FloatArgument = in.Value<float>();
        call->m_Arguments->m_BoolArgument = (in.Byte() & 1) != 0;
        call->m_Arguments->m_ObjectArgument = (target & 4) != 0 ? live : nullptr;
        call->m_MethodName = Managed::NewString(in.Text(kNames));
        const std::string typeName = in.Text(kTypeNames);
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = typeName.empty() ? nullptr : Managed::NewString(typeName);
        call->m_Arguments->m_StringArgument = Managed::NewString(in.Text(kNames));
        event->m_PersistentCalls->m_Calls->Add(call);
    }
    // Stored data may make a firing raise a managed exception; only a crash or a hidden call fails.
    try
    {
        event->Invoke(1.5f);
        event->OnAfterDeserialize();
        event->Invoke(-2.0f);
    }
    catch (const Managed::ManagedException&)
    {
    }
    return 0;
}
