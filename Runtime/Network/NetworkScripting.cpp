// The script part of the network views: a script observed by a view packs and reads its own state.
// Apart from the network module so that it does not need the scripting bridge; it installs itself
// through a start-up callback.
#include "Runtime/Network/NetworkScripting.h"

#include "Platform/Managed/ManagedTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// VorlaEngine.NetworkMessageInfo as the scripts lay it out: the engine's record, field for field.
struct ScriptNetworkMessageInfo
{
    // Holds the call's time stamp divided by 1000, so 1500 arrives here as 1.5.
    double timeStamp;
    int32_t sender;
    NetworkViewID viewID;
};

// The double takes 8 bytes and the sender 4, which puts the 12-byte view id at 12 and the end at
// 24. Scripts receive the record by address, so a reordered or padded field would be read as
// another one.
static_assert(sizeof(ScriptNetworkMessageInfo) == 24 && offsetof(ScriptNetworkMessageInfo, viewID) == 12,
              "the script-side message info is 24 bytes with the view id at 12");

// Null before the scripting manager exists; callers have to cope with that, as
// SerializeScriptNetworkState does by answering false.
ScriptingClassPtr BitStreamClass()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().bitStream : nullptr;
}

// Clears the stream's packer when the call ends, also when it ends in an exception.
class PackerScope
{
public:
    // The script object stores only the packer's address, so the packer has to outlive this scope.
    PackerScope(ScriptingObjectPtr stream, StatePacker& packer)
        : m_Stream(stream)
    {
        *FirstFieldOf(m_Stream) = &packer;
    }

    // A script may keep the stream object after its callback. With the field cleared,
    // GetBitStreamPacker answers null for it instead of the address of a packer that is gone.
    ~PackerScope() { *FirstFieldOf(m_Stream) = nullptr; }

    // A copy would clear the field when it dies, while the call may still be using it.
    PackerScope(const PackerScope&) = delete;
    PackerScope& operator=(const PackerScope&) = delete;

private:
    ScriptingObjectPtr m_Stream;
};
} // namespace

// Packing and reading share this one path, because the direction is held by the packer and not
// decided here.
bool SerializeScriptNetworkState(NetworkView&, Vorla::Component& script, StatePacker& packer,
                                 const NetworkMessageInfo& info)
{
    // The class check is what makes the static_cast below valid.
    if (!script.IsDerivedFrom(MonoBehaviour::kClassID))
    {
        return false;
    }
    auto& behaviour = static_cast<MonoBehaviour&>(script);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = instance != nullptr ? behaviour.GetMethod(kMethodSerializeNetView) : nullptr;
    ScriptingClassPtr streamClass = BitStreamClass();
    if (method == nullptr || streamClass == nullptr)
    {
        return false;
    }
    // Each call gets its own stream object, so one that a script kept from an earlier call is
    // never pointed at this packer.
    ScriptingObjectPtr stream = NewScriptingObject(streamClass);
    if (stream == nullptr)
    {
        return false;
    }

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    invocation.AddObject(stream);
    // Passed by address, so this local has to stay alive until Invoke has returned.
    ScriptNetworkMessageInfo scriptInfo{info.timeStamp, info.sender, info.viewID};
    // The stream is the first argument in either form; only a method declared with two parameters
    // is given the message info.
    if (GetScriptingMethodParamCount(method) == 2)
    {
        invocation.AddStruct(&scriptInfo);
    }
    ScriptingExceptionPtr exception = nullptr;
    {
        // The inner block ends the scope right after the call, so the stream is already detached
        // when an exception is logged.
        PackerScope scope(stream, packer);
        invocation.Invoke(&exception);
    }
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour.GetInstanceID(), nullptr);
    }
    // True even if the script threw: the answer says that the method existed and ran, not that it
    // finished.
    return true;
}

namespace
{
// clang-format off
// Kept whole, so each reads as the one line it is.
constexpr const char* kParametersDidNotMatch = "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.";
constexpr const char* kNoRPCAttribute = "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration";

// clang-format on

// Values handed to a call by address: blocks of 1024 bytes, released with the arena after the call.
class ArgumentArena
{
public:
    // Rounds sizes up to a multiple of 8, which keeps the next value aligned for a double: 12
    // becomes 16 and 24 stays 24. A request larger than a block gets null.
    void* Take(size_t size)
    {
        size = (size + 7) & ~size_t(7);
        if (size > kBlockSize)
        {
            return nullptr;
        }
        // A value never spans two blocks. With 1008 bytes used, a request for 24 would end at
        // 1032, so a new block is started and the last 16 bytes of the old one stay unused.
        if (m_Blocks.empty() || m_Used + size > kBlockSize)
        {
            // Blocks are allocated one by one, so growing the vector moves only the pointers and
            // addresses handed out earlier remain valid.
            m_Blocks.push_back(std::make_unique<Block>());
            m_Used = 0;
        }
        void* room = m_Blocks.back()->data() + m_Used;
        m_Used += size;
        return room;
    }

    // Nothing runs the destructor of a stored value, so only types that need none belong here.
    template <class T>
    T* Store(const T& value)
    {
        void* room = Take(sizeof(T));
        return room != nullptr ? new (room) T(value) : nullptr;
    }

private:
    static constexpr size_t kBlockSize = 1024;
    using Block = std::array<uint8_t, kBlockSize>;

    std::vector<std::unique_ptr<Block>> m_Blocks;
    // Counts the bytes taken from the last block only.
    size_t m_Used = 0;
};

// Holds references to the sender and the view, so both have to outlive the invocation.
struct CallContext
{
    const VorlaNet::PeerAddress& sender;
    const NetworkViewID& view;
    uint64_t timestamp;
};

// Reads one argument of the declared type; false for a type no call carries or data that does not
// hold it.
bool AddRPCArgument(ScriptingInvocation& invocation, ScriptingTypePtr type, VorlaNet::NetBitStream& stream,
                    StatePacker& packer, ArgumentArena& arena, NetworkManager& manager, const CallContext& call)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    if (type == nullptr)
    {
        return false;
    }
    // An array travels as an element count followed by the raw bytes of its elements.
    if (GetScriptingTypeKind(type) == Managed::kTypeSzArray)
    {
        ScriptingClassPtr element = GetScriptingElementClass(type);
        const int32_t size = NetworkCallElementSize(common, element);
        int32_t count = 0;
        packer.SerializeInt(count);
        // Tested before the array is allocated, so a count larger than the remaining data costs no
        // memory. 100 quaternions need 100 * 16 * 8 = 12800 unread bits. The product is formed in
        // 64 bits because a large count would overflow 32.
        if (size == 0 || !packer.IsOk() || count < 0 ||
            uint64_t(count) * uint64_t(size) * 8u > uint64_t(stream.GetNumberOfUnreadBits()))
        {
            return false;
        }
        ScriptingArrayPtr array = NewScriptingArray(element, size, count);
        if (array == nullptr)
        {
            return false;
        }
        // A count of zero yields an empty array and takes nothing more from the stream.
        if (count > 0 && !stream.ReadBytes(static_cast<uint8_t*>(GetScriptingArrayElementPtr(array, 0, size)),
                                           size_t(count) * size_t(size)))
        {
            return false;
        }
        return invocation.AddArray(array);
    }
    ScriptingClassPtr klass = GetScriptingClassFromType(type);
    if (klass == nullptr)
    {
        return false;
    }
    // Values read through the packer are not checked one by one; InvokeOnScript asks IsOk once
    // after the last parameter and drops the call if a read failed.
    if (klass == common.boolean)
    {
        bool value = false;
        packer.SerializeBool(value);
        return invocation.AddBoolean(value);
    }
    if (klass == common.int_32)
    {
        int32_t value = 0;
        packer.SerializeInt(value);
        return invocation.AddInt(value);
    }
    if (klass == common.floatSingle)
    {
        float value = 0.0f;
        packer.SerializeFloat(value, 0.0f);
        return invocation.AddFloat(value);
    }
    if (klass == common.systemString)
    {
        // Strings are read straight from the stream and not through the packer, so a failed read
        // has to be returned here.
        char text[VorlaNet::NetBitStream::kStringBufferSize] = {};
        return stream.ReadString(text) && invocation.AddString(text);
    }
    if (klass == common.networkPlayer)
    {
        // Struct arguments are passed by address and used only after this function has returned.
        // They therefore live in the arena; a local variable would be gone by the time of the
        // call.
        int32_t* value = arena.Store(int32_t(0));
        if (value == nullptr)
        {
            return false;
        }
        packer.SerializeInt(*value);
        return invocation.AddStruct(value);
    }
    if (klass == common.networkViewID)
    {
        NetworkViewID* value = arena.Store(NetworkViewID());
        if (value == nullptr)
        {
            return false;
        }
        packer.SerializeViewID(*value);
        return invocation.AddStruct(value);
    }
    if (klass == common.vector3)
    {
        Vector3f* value = arena.Store(Vector3f(0.0f, 0.0f, 0.0f));
        if (value == nullptr)
        {
            return false;
        }
        packer.SerializeVector3(*value, 0.0f);
        return invocation.AddStruct(value);
    }
    if (klass == common.quaternion)
    {
        Quaternionf* value = arena.Store(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        if (value == nullptr)
        {
            return false;
        }
        packer.SerializeQuaternion(*value, 0.0f);
        return invocation.AddStruct(value);
    }
    if (klass == common.networkMessageInfo)
    {
        // Built from the call context, so it consumes no data wherever it stands among the
        // parameters. An unassigned sender address is replaced by this peer's own player id, and a
        // time stamp of 2500 becomes 2.5.
        ScriptNetworkMessageInfo* info = arena.Store(ScriptNetworkMessageInfo{
            double(call.timestamp) / 1000.0,
            call.sender == VorlaNet::UNASSIGNED_SYSTEM_ADDRESS ? manager.GetPlayerID()
                                                               : manager.GetPlayerIndex(call.sender),
            call.view});
        return info != nullptr && invocation.AddStruct(info);
    }
    return false;
}

// One script's attempt at the call: false when its parameters do not match the data (reported) or
// the call threw.
bool InvokeOnScript(MonoBehaviour& behaviour, ScriptingMethodPtr method, VorlaNet::NetBitStream& stream,
                    NetworkManager& manager, const CallContext& call)
{
    if (behaviour.GetInstance() == nullptr)
    {
        return false;
    }
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // Has to outlive Invoke, since the invocation holds addresses into it.
    ArgumentArena arena;
    StatePacker packer(stream, true);
    const int32_t count = GetScriptingMethodParamCount(method);
    bool matched = true;
    // The declared types alone decide how the data is split, in declaration order. After one
    // mismatch the read position means nothing for the rest, so the loop stops.
    for (int32_t index = 0; index < count && matched; ++index)
    {
        matched = AddRPCArgument(invocation, GetScriptingMethodParamType(method, index), stream, packer, arena, manager,
                                 call);
    }
    // Covers both an unsupported type and a packer that ran into an error; the method is not run
    // with partly read arguments.
    if (!matched || !packer.IsOk())
    {
        ErrorString(
            FormatString(kParametersDidNotMatch, GetScriptingMethodName(method), behaviour.GetScriptClassName().c_str())
                .c_str());
        return false;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour.GetInstanceID(), nullptr);
        return false;
    }
    // A method may return an object that can run on as a coroutine, so the result is offered to
    // the behaviour.
    if (result != nullptr)
    {
        behaviour.TryStartCoroutineWithResult(method, result);
    }
    return true;
}

// Tries the scripts in component order and stops at the first that runs the call without an
// exception. A mismatch or an exception moves on to the next script; a script that is not loaded
// or a method without the attribute ends the search.
bool InvokeScriptRPC(NetworkManager& manager, Vorla::GameObject& gameObject, const char* name,
                     VorlaNet::NetBitStream& parameters, const VorlaNet::PeerAddress& sender, const NetworkViewID& view,
                     uint64_t timestamp)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    ScriptingClassPtr rpcAttribute = scripting != nullptr ? scripting->GetCommonClasses().rpc : nullptr;
    const CallContext call{sender, view, timestamp};
    // Scripts that share a method name each read the parameters from this same position.
    const uint32_t start = parameters.GetReadOffset();
    // Whether a script declared the method (its failure was reported then).
    bool declared = false;
    // The count is asked again on each round, because a script that ran and threw may have changed
    // the component list.
    for (size_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(index);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::kClassID))
        {
            continue;
        }
        auto& behaviour = static_cast<MonoBehaviour&>(*component);
        ScriptingClassPtr klass = behaviour.GetInstance() != nullptr ? behaviour.GetClass() : nullptr;
        ScriptingMethodPtr method = klass != nullptr ? FindMethodInClassHierarchy(name, klass, nullptr) : nullptr;
        if (method == nullptr)
        {
            // No method was found for one of two reasons: a loaded script simply lacks it and is
            // passed over, while a script without an instance fails the whole call.
            if (behaviour.GetInstance() != nullptr)
            {
                continue;
            }
            ErrorString(
                FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name)
                    .c_str());
            return false;
        }
        // Without the attribute class nothing can be verified, so each method found is refused
        // then too.
        if (rpcAttribute == nullptr || !ScriptingMethodHasAttribute(method, rpcAttribute))
        {
            ErrorString(FormatString(kNoRPCAttribute, name, behaviour.GetScriptClassName().c_str()).c_str());
            return false;
        }
        // An earlier script may have consumed part or all of the parameters.
        parameters.SetReadOffset(start);
        declared = true;
        if (InvokeOnScript(behaviour, method, parameters, manager, call))
        {
            return true;
        }
    }
    if (declared)
    {
        return false;
    }
    ErrorString(FormatString("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                             name, gameObject.GetName())
                    .c_str());
    return false;
}

void RegisterScriptRPCName(const char* methodName)
{
    NetworkManager::RegisterScriptRPC(methodName);
}
} // namespace

// AddRPCArgument uses this size both to check the count against the data and to allocate the
// array, so it has to match the element's layout in memory.
int32_t NetworkCallElementSize(const CommonScriptingClasses& common, ScriptingClassPtr element)
{
    // Answered first, since a null element would compare equal to a common class that is itself
    // null.
    if (element == nullptr)
    {
        return 0;
    }
    if (element == common.boolean || element == common.byte)
    {
        return 1;
    }
    if (element == common.int_32 || element == common.floatSingle || element == common.networkPlayer)
    {
        return 4;
    }
    if (element == common.networkViewID || element == common.vector3)
    {
        return 12;
    }
    if (element == common.quaternion)
    {
        return 16;
    }
    return 0;
}

// Starts reading at the data's current position and does not look for the RPC attribute; both are
// left to the caller, unlike in InvokeScriptRPC.
bool InvokeNetworkCallOnScript(MonoBehaviour& behaviour, ScriptingMethodPtr method, VorlaNet::NetBitStream& data,
                               NetworkManager& manager, const VorlaNet::PeerAddress& sender, const NetworkViewID& view,
                               uint64_t timestamp)
{
    return InvokeOnScript(behaviour, method, data, manager, CallContext{sender, view, timestamp});
}

StatePacker* GetBitStreamPacker(ScriptingObjectPtr stream)
{
    // The exact class is required because the first field is read as a packer address; in an
    // object of another class it could hold anything.
    if (stream == nullptr || GetScriptingObjectClass(stream) != BitStreamClass())
    {
        return nullptr;
    }
    return static_cast<StatePacker*>(*FirstFieldOf(stream));
}

namespace
{
void InstallNetworkScripting()
{
    NetworkView::SetScriptSerializer(&SerializeScriptNetworkState);
    NetworkManager::GetHooks().invokeRPC = &InvokeScriptRPC;
    SetRPCRegistrationCallback(&RegisterScriptRPCName);
}

void RemoveNetworkScripting()
{
    // The serializer and the RPC hook are cleared only while they still point here, so a
    // replacement installed later survives. The registration callback is reset in either case.
    if (NetworkView::GetScriptSerializer() == &SerializeScriptNetworkState)
    {
        NetworkView::SetScriptSerializer(nullptr);
    }
    if (NetworkManager::GetHooks().invokeRPC == &InvokeScriptRPC)
    {
        NetworkManager::GetHooks().invokeRPC = nullptr;
    }
    SetRPCRegistrationCallback(nullptr);
}

const RegisterInitCallbacksOnLoad g_NetworkScriptingCallbacks(&InstallNetworkScripting, &RemoveNetworkScripting, 1);
} // namespace
