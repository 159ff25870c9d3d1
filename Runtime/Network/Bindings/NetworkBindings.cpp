// The internal calls of VorlaEngine.BitStream, VorlaEngine.NetworkView and VorlaEngine.Network. A
// script BitStream keeps the packer of the state being packed or read in its first field for the one
// "OnSerializeNetworkView" call.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cstring>

namespace
{
// The stream's packer; a stream kept past its call reports and answers null, so nothing changes.
StatePacker* PackerOf(ScriptingObjectPtr self)
{
    // The lookup below uses self as it is, so it counts on this raise leaving the function.
    if (self == nullptr)
    {
        RaiseNullReferenceException("%s", "BitStream");
    }
    StatePacker* packer = GetBitStreamPacker(self);
    if (packer == nullptr)
    {
        ErrorString("A BitStream can only be used during the OnSerializeNetworkView call it was handed to");
    }
    return packer;
}

// Not the opposite of isWriting: on a stream without a packer both answer false, so a script can't
// conclude from one being false that the other is true.
bool BitStream_get_isReading(ScriptingObjectPtr self)
{
    StatePacker* packer = PackerOf(self);
    return packer != nullptr && packer->IsReading();
}

bool BitStream_get_isWriting(ScriptingObjectPtr self)
{
    StatePacker* packer = PackerOf(self);
    return packer != nullptr && !packer->IsReading();
}

// One call serves both directions. The packer takes the value by reference and knows whether it is
// reading or writing, so the script's variable may be the source or the destination. Without a
// packer it keeps its old value. The other Serialize calls work the same way.
void BitStream_SerializeBool(ScriptingObjectPtr self, bool* value)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeBool(*value);
    }
}

void BitStream_SerializeByte(ScriptingObjectPtr self, uint8_t* value)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeByte(*value);
    }
}

void BitStream_SerializeInt(ScriptingObjectPtr self, int32_t* value)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeInt(*value);
    }
}

// maxDelta comes from the script and goes to the packer untouched. RPC arguments take the same
// packer call but with 0.
void BitStream_SerializeFloat(ScriptingObjectPtr self, float* value, float maxDelta)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeFloat(*value, maxDelta);
    }
}

void BitStream_SerializeVector3(ScriptingObjectPtr self, Vector3f* value, float maxDelta)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeVector3(*value, maxDelta);
    }
}

void BitStream_SerializeQuaternion(ScriptingObjectPtr self, Quaternionf* value, float maxDelta)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeQuaternion(*value, maxDelta);
    }
}

void BitStream_SerializeNetworkViewID(ScriptingObjectPtr self, NetworkViewID* value)
{
    if (StatePacker* packer = PackerOf(self))
    {
        packer->SerializeViewID(*value);
    }
}

// ---- NetworkView and Network

void NetworkView_INTERNAL_get_viewID(ScriptingObjectPtr self, NetworkViewID* value)
{
    *value = ResolveSelfAs<NetworkView>(self).GetViewID();
}

// A boxed value type is an object header followed by the raw value. The address is only meaningful
// for boxed values; strings and arrays are handled through their own accessors.
const void* BoxedValue(ScriptingObjectPtr boxed)
{
    return reinterpret_cast<const char*>(boxed) + kScriptingObjectHeaderSize;
}

// One argument by its class, as the receiver reads it; false (reported) for a class no call carries.
bool EncodeArgument(ScriptingObjectPtr argument, VorlaNet::NetBitStream& out, StatePacker& packer)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    // Tested first because the class is read from the object itself, so a null argument has no
    // type to encode.
    if (argument == nullptr)
    {
        ErrorString("A null argument can't be sent with an RPC call");
        return false;
    }
    ScriptingClassPtr klass = GetScriptingObjectClass(argument);
    // The parameter only supplies the type and thus the number of bytes; its initial value is
    // overwritten. copy(int32_t(0)), for example, reads 4 bytes after the header. The caller must
    // have matched the class first, or the size would not fit the box.
    auto copy = [&](auto value)
    {
        std::memcpy(&value, BoxedValue(argument), sizeof(value));
        return value;
    };
    if (klass == common.boolean)
    {
        bool value = copy(false);
        packer.SerializeBool(value);
    }
    else if (klass == common.int_32 || klass == common.networkPlayer)
    {
        // A network player travels as a plain integer, so its boxed form has to begin with that
        // 32-bit value.
        int32_t value = copy(int32_t(0));
        packer.SerializeInt(value);
    }
    else if (klass == common.floatSingle)
    {
        float value = copy(0.0f);
        packer.SerializeFloat(value, 0.0f);
    }
    else if (klass == common.systemString)
    {
        // Strings go straight to the stream and not through the packer. This works because the
        // packer was built on the same stream, so the arguments keep their order. A failed write
        // rejects the whole call.
        if (!out.WriteString(ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(argument)).c_str()))
        {
            ErrorString("A string argument of an RPC call is too long to send");
            return false;
        }
    }
    else if (klass == common.networkViewID)
    {
        NetworkViewID value = copy(NetworkViewID());
        packer.SerializeViewID(value);
    }
    else if (klass == common.vector3)
    {
        Vector3f value = copy(Vector3f(0.0f, 0.0f, 0.0f));
        packer.SerializeVector3(value, 0.0f);
    }
    else if (klass == common.quaternion)
    {
        Quaternionf value = copy(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        packer.SerializeQuaternion(value, 0.0f);
    }
    else if (ScriptingClassPtr element = GetScriptingElementClass(GetScriptingClassType(klass));
             element != nullptr && NetworkCallElementSize(common, element) != 0)
    {
        auto* array = reinterpret_cast<ScriptingArrayPtr>(argument);
        // The size comes from the same function that decided whether the element class is
        // supported, so the check and the copy can't disagree.
        const int32_t size = NetworkCallElementSize(common, element);
        int32_t count = GetScriptingArrayLength(array);
        // The length goes first so the receiver knows how much follows, and the elements are then
        // copied as one raw block. Three elements of size 4 give the count 3 and 12 bytes. An
        // empty array sends just the count 0, and its element pointer is never asked for, as there
        // is no element 0.
        packer.SerializeInt(count);
        if (count > 0)
        {
            out.WriteBytes(static_cast<const uint8_t*>(GetScriptingArrayElementPtr(array, 0, size)),
                           size_t(count) * size_t(size));
        }
    }
    else
    {
        // Earlier arguments may already be in the stream at this point. The caller drops that
        // stream on false, so a partly encoded call is not sent.
        ErrorString(FormatString("An argument of type %s can't be sent with an RPC call", GetScriptingClassName(klass))
                        .c_str());
        return false;
    }
    return true;
}

// Common path of both RPC calls. It settles the view, the name and the manager before encoding
// anything, then gathers the arguments in a local stream and hands it over in a single send.
// Nothing reaches the manager unless every argument was encoded.
void SendRPC(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t mode, int32_t target, ScriptingArrayPtr args)
{
    NetworkView& view = ResolveSelfAs<NetworkView>(self);
    // A null name raises in the script, whereas a missing manager below is only reported and the
    // script carries on.
    if (name == nullptr)
    {
        RaiseNullReferenceException("%s", "name");
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("Can't send RPC function since no connection was started.");
        return;
    }
    const EngineString method = ScriptingStringToEngineString(name);
    VorlaNet::NetBitStream arguments;
    {
        // Constructed for writing, with the arguments stream as its target. The inner block ends
        // the packer's life before the stream is passed on.
        StatePacker packer(arguments, false);
        for (int32_t index = 0; index < GetScriptingArrayLength(args); ++index)
        {
            // The argument array holds object references, so each element is one pointer wide and
            // value types arrive boxed.
            ScriptingObjectPtr argument =
                *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(args, index, sizeof(void*)));
            if (!EncodeArgument(argument, arguments, packer))
            {
                return;
            }
        }
    }
    manager->SendScriptRPC(view, method.c_str(), mode, target, arguments);
}

void NetworkView_Internal_RPC(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t mode, ScriptingArrayPtr args)
{
    // Only the low three bits of the script's mode are passed on, so 12 becomes 4. The target -1
    // says that no single player is addressed.
    SendRPC(self, name, mode & 7, -1, args);
}

void NetworkView_Internal_RPC_Target(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t target,
                                     ScriptingArrayPtr args)
{
    // Here the target player decides who receives the call, so the mode is fixed at 3 and not
    // taken from the script.
    SendRPC(self, name, 3, target, args);
}

// Without a manager this and isClient are both false, so neither can be derived by negating the
// other.
bool Network_get_isServer()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetPeerRole() == NetworkManager::kServer;
}

bool Network_get_isClient()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetPeerRole() == NetworkManager::kClient;
}

int32_t Network_get_player()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // -1 is the answer when no manager exists.
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

// These objects register in their constructors, during static initialization. The string is the
// name the script side binds to and must match its declaration exactly, while the C++ function can
// be renamed freely.
InternalCallRegistration s_IsReading("VorlaEngine.BitStream::get_isReading", &BitStream_get_isReading);
InternalCallRegistration s_IsWriting("VorlaEngine.BitStream::get_isWriting", &BitStream_get_isWriting);
InternalCallRegistration s_SerializeBool("VorlaEngine.BitStream::SerializeBool", &BitStream_SerializeBool);
InternalCallRegistration s_SerializeByte("VorlaEngine.BitStream::SerializeByte", &BitStream_SerializeByte);
InternalCallRegistration s_SerializeInt("VorlaEngine.BitStream::SerializeInt", &BitStream_SerializeInt);
InternalCallRegistration s_SerializeFloat("VorlaEngine.BitStream::SerializeFloat", &BitStream_SerializeFloat);
InternalCallRegistration s_SerializeVector3("VorlaEngine.BitStream::INTERNAL_CALL_SerializeVector3",
                                            &BitStream_SerializeVector3);
InternalCallRegistration s_SerializeQuaternion("VorlaEngine.BitStream::INTERNAL_CALL_SerializeQuaternion",
                                               &BitStream_SerializeQuaternion);
InternalCallRegistration s_SerializeViewID("VorlaEngine.BitStream::INTERNAL_CALL_SerializeNetworkViewID",
                                           &BitStream_SerializeNetworkViewID);
InternalCallRegistration s_ViewID("VorlaEngine.NetworkView::INTERNAL_get_viewID", &NetworkView_INTERNAL_get_viewID);
InternalCallRegistration s_RPC("VorlaEngine.NetworkView::Internal_RPC", &NetworkView_Internal_RPC);
InternalCallRegistration s_RPCTarget("VorlaEngine.NetworkView::Internal_RPC_Target", &NetworkView_Internal_RPC_Target);
InternalCallRegistration s_IsServer("VorlaEngine.Network::get_isServer", &Network_get_isServer);
InternalCallRegistration s_IsClient("VorlaEngine.Network::get_isClient", &Network_get_isClient);
InternalCallRegistration s_Player("VorlaEngine.Network::get_player", &Network_get_player);
} // namespace
