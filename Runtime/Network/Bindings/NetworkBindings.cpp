// The internal calls of VorlaEngine.BitStream: the script object keeps the packer of the state being
// packed or read in its first field for the one "OnSerializeNetworkView" call.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// The stream's packer; a stream kept past its call reports and answers null, so nothing changes.
StatePacker* PackerOf(ScriptingObjectPtr self)
{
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
} // namespace
