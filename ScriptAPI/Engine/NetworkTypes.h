#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The value types the multiplayer networking hands to scripts: a player, a network view's id and the
// description of a received state or call. Their layouts are the engine's own records, field for
// field, so the engine copies them across without conversion.
namespace VorlaEngine
{
// VorlaEngine.NetworkPlayer: a player's index in the network game (-1 none; 0 the server).
struct NetworkPlayer
{
    int32_t index = -1;

    bool operator==(const NetworkPlayer& other) const = default;
};

// VorlaEngine.NetworkViewID: level prefix, id and kind (0 allocated, 1 scene). The zero id is none.
struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;

    bool operator==(const NetworkViewID& other) const = default;

    static NetworkViewID get_unassigned() { return NetworkViewID{}; }
};

// VorlaEngine.NetworkMessageInfo: when a state or call was sent (seconds; -1.0 when writing or
// without a time stamp), by which player (-1 when writing or when unknown), for which view.
struct NetworkMessageInfo
{
    double m_TimeStamp = -1.0;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }

    NetworkPlayer get_sender() const { return m_Sender; }
};

static_assert(sizeof(NetworkPlayer) == 4);
static_assert(sizeof(NetworkViewID) == 12);
static_assert(sizeof(NetworkMessageInfo) == 24);
} // namespace VorlaEngine
