#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/NetworkTypes.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// VorlaEngine.BitStream: what a script's "OnSerializeNetworkView" packs its state into or reads it
// from. The engine points it at the state being packed or read for the one call and clears it after;
// a stream kept past its call reports an error on every use and changes nothing.
namespace VorlaEngine
{
struct BitStream : Managed::Object
{
    // The native packer; null outside its call.
    void* m_Ptr = nullptr;

    // The smallest change of a float, vector or rotation component that counts as a change.
    static constexpr float kDefaultMaxDelta = 0.00001f;

    bool get_isReading();
    bool get_isWriting();

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3& value);
    void Serialize(Vector3& value, float maxDelta);
    void Serialize(Quaternion& value);
    void Serialize(Quaternion& value, float maxDelta);
    void Serialize(NetworkPlayer& value);
    void Serialize(NetworkViewID& value);
};
} // namespace VorlaEngine
