#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <vector>

namespace VorlaNet
{
class NetBitStream;
}

// Reads or writes typed values on a bit stream, plainly or delta-compressed against the previous
// state of a view: in delta mode each value costs one bit when it has not changed beyond its
// threshold. The base and the new state hold the values in their in-memory form, back to back in
// packing order. A short stream never stops packing: the ok flag records it and the values fall
// back to their previous (or zero) values.
class StatePacker
{
public:
    // Delta mode when `newState` is given; `base` may be null with size 0 (every previous value zero).
    // The packed values follow what `newState` held; it is complete once the packer is gone. The
    // base must not lie in `newState`, which the packer resizes.
    StatePacker(VorlaNet::NetBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* base, int32_t baseSize,
                bool reading);
    // Plain.
    StatePacker(VorlaNet::NetBitStream& stream, bool reading);
    ~StatePacker();
    StatePacker(const StatePacker&) = delete;
    StatePacker& operator=(const StatePacker&) = delete;

    void SerializeBool(bool& value);
    void SerializeByte(uint8_t& value);
    void SerializeInt(int32_t& value);
    void SerializeViewID(NetworkViewID& value);
    void SerializeFloat(float& value, float threshold);
    void SerializeVector3(Vector3f& value, float threshold);
    void SerializeQuaternion(Quaternionf& value, float threshold);
    // The bytes travel without their length, which both sides know. Reading, `length` bytes are read
    // into `data` (plain), or the block replaces it when it changed (delta; `length` is then set).
    void SerializeBytes(uint8_t* data, int32_t& length);

    bool IsReading() const { return m_Reading; }

    bool HasChanged() const { return m_Changed; }

    bool IsOk() const { return m_Ok; }

private:
    bool IsDelta() const { return m_NewState != nullptr; }

    // The previous value at the read position (zero past the base's end); the position moves on.
    template <class T>
    T TakePrevious();
    template <class T>
    void Append(const T& value);
    // The next `count` bytes of the new state.
    uint8_t* NewStateRoom(size_t count);
    // Delta writes of floats, component by component with one threshold.
    template <size_t Count>
    void WriteFloatsDelta(float* const (&values)[Count], float threshold);

    VorlaNet::NetBitStream& m_Stream;
    int32_t m_BaseReadPosition = 0;
    const uint8_t* m_Base = nullptr;
    int32_t m_BaseSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    size_t m_NewStateStart = 0;
    // Bytes packed into the new state after its start.
    int32_t m_WritePosition = 0;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_Ok = true;
};
