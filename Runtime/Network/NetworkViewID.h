#pragma once

#include <cstdint>
#include <string>

namespace VorlaNet
{
class NetBitStream;
}

// The identity of a network view: level prefix, id and kind. The zero id (all fields 0) is none.
struct NetworkViewID
{
    enum Kind : uint32_t
    {
        kAllocated = 0,
        kScene = 1,
    };

    // The largest ids and prefix the wire forms carry.
    static constexpr uint32_t kLargestAllocatedID = (1u << 29) - 1;
    static constexpr uint32_t kLargestSceneID = 16383;
    static constexpr uint32_t kLargestLevelPrefix = 32767;

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = kAllocated;

    static NetworkViewID Scene(uint32_t sceneID, uint32_t prefix) { return NetworkViewID{prefix, sceneID, kScene}; }

    static NetworkViewID Allocated(uint32_t allocatedID) { return NetworkViewID{0, allocatedID, kAllocated}; }

    bool operator==(const NetworkViewID& other) const = default;

    bool IsZero() const { return levelPrefix == 0 && id == 0 && type == 0; }

    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u", at most 127 characters.
    std::string ToString() const;

    // Writes the first wire form that fits (16 or 32 bits). An id beyond every form writes nothing
    // and answers false: the message must then not be sent.
    bool Write(VorlaNet::NetBitStream& stream) const;
    // The reserved 64-bit form, which no writer of ours chooses; for the readers' tests.
    static void WriteReservedForm(VorlaNet::NetBitStream& stream, Kind kind);
    // Sets the zero id, then reads one; false when the stream holds too few bits for its form.
    bool Read(VorlaNet::NetBitStream& stream);

    static const char* GetTypeString() { return "NetworkViewID"; }

    // The stored form: "m_ID" and "m_Type" (the prefix is not stored).
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};
