/*
 * Lets a script use the same Serialize calls for sending and for receiving network state. Values
 * are taken by reference and their addresses go to native code, which can therefore read the
 * variable or overwrite it. The direction is not tested here; a script that needs to know asks
 * get_isReading or get_isWriting. Overloads without a tolerance forward to the ones with it, and a
 * player is sent as its index.
 */
#include "ScriptAPI/Engine/BitStream.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
using Self = BitStream;

constinit Managed::InternalCallSite s_IsReading("VorlaEngine.BitStream::get_isReading()");
constinit Managed::InternalCallSite s_IsWriting("VorlaEngine.BitStream::get_isWriting()");
constinit Managed::InternalCallSite s_SerializeBool("VorlaEngine.BitStream::SerializeBool(System.Boolean&)");
constinit Managed::InternalCallSite s_SerializeByte("VorlaEngine.BitStream::SerializeByte(System.Byte&)");
constinit Managed::InternalCallSite s_SerializeInt("VorlaEngine.BitStream::SerializeInt(System.Int32&)");
constinit Managed::InternalCallSite
    s_SerializeFloat("VorlaEngine.BitStream::SerializeFloat(System.Single&,System.Single)");
// The INTERNAL_CALL_ signatures list the stream as an explicit first parameter, whereas the plain
// ones above leave it implied. On the C++ side both kinds take Self* first.
constinit Managed::InternalCallSite s_SerializeVector3(
    "VorlaEngine.BitStream::INTERNAL_CALL_SerializeVector3(VorlaEngine.BitStream,VorlaEngine.Vector3&,System.Single)");
constinit Managed::InternalCallSite
    s_SerializeQuaternion("VorlaEngine.BitStream::INTERNAL_CALL_SerializeQuaternion("
                          "VorlaEngine.BitStream,VorlaEngine.Quaternion&,System.Single)");
constinit Managed::InternalCallSite s_SerializeViewID(
    "VorlaEngine.BitStream::INTERNAL_CALL_SerializeNetworkViewID(VorlaEngine.BitStream,VorlaEngine.NetworkViewID&)");
} // namespace

bool BitStream::get_isReading()
{
    return s_IsReading.Get<bool(Self*)>()(this);
}

bool BitStream::get_isWriting()
{
    return s_IsWriting.Get<bool(Self*)>()(this);
}

// A non-const reference binds only to a variable of that very type, so the variable's type selects
// the overload and thereby the native function, with no silent conversion.
void BitStream::Serialize(bool& value)
{
    s_SerializeBool.Get<void(Self*, bool*)>()(this, &value);
}

void BitStream::Serialize(uint8_t& value)
{
    s_SerializeByte.Get<void(Self*, uint8_t*)>()(this, &value);
}

void BitStream::Serialize(int32_t& value)
{
    s_SerializeInt.Get<void(Self*, int32_t*)>()(this, &value);
}

// Serialize(speed) on a float equals Serialize(speed, 0.00001f). The two-argument form holds the
// native call.
void BitStream::Serialize(float& value)
{
    Serialize(value, kDefaultMaxDelta);
}

void BitStream::Serialize(float& value, float maxDelta)
{
    s_SerializeFloat.Get<void(Self*, float*, float)>()(this, &value, maxDelta);
}

void BitStream::Serialize(Vector3& value)
{
    Serialize(value, kDefaultMaxDelta);
}

// One maxDelta is passed for the whole vector; there is no separate tolerance per axis.
void BitStream::Serialize(Vector3& value, float maxDelta)
{
    s_SerializeVector3.Get<void(Self*, Vector3*, float)>()(this, &value, maxDelta);
}

void BitStream::Serialize(Quaternion& value)
{
    Serialize(value, kDefaultMaxDelta);
}

void BitStream::Serialize(Quaternion& value, float maxDelta)
{
    s_SerializeQuaternion.Get<void(Self*, Quaternion*, float)>()(this, &value, maxDelta);
}

// No native function of its own: the index goes through the overload that matches its type. When
// the call overwrites the value, it changes value.index in place and leaves the rest of the player
// untouched.
void BitStream::Serialize(NetworkPlayer& value)
{
    Serialize(value.index);
}

void BitStream::Serialize(NetworkViewID& value)
{
    s_SerializeViewID.Get<void(Self*, NetworkViewID*)>()(this, &value);
}

namespace
{
// Overloads are told apart by their parameter types.
template <class... A>
using SerializeOf = void (Self::*)(A...);

// m_Ptr is registered as a private field, which gives the managed class a place for the native
// pointer. Each Serialize overload needs its own entry here, or scripts cannot call it.
Managed::Class* const s_BitStream =
    Managed::ClassBuilder<Self>(kEngineImage, "VorlaEngine", "BitStream")
        .Field<&Self::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Method<&Self::get_isReading>("get_isReading")
        .Method<&Self::get_isWriting>("get_isWriting")
        .Method<static_cast<SerializeOf<bool&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<uint8_t&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<int32_t&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<float&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<float&, float>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<Vector3&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<Vector3&, float>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<Quaternion&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<Quaternion&, float>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<NetworkPlayer&>>(&Self::Serialize)>("Serialize")
        .Method<static_cast<SerializeOf<NetworkViewID&>>(&Self::Serialize)>("Serialize")
        .Register();
} // namespace
} // namespace VorlaEngine
