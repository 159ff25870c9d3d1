#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/NetworkTypes.h"

#include <cstdint>

// The network sample's marker. On a server it moves the marker 0.1 along x on each of its first 60
// frames, from (-3, 0, 0) to (3, 0, 0), and then calls Arrive on every peer, buffered so that a
// player who joins later runs it too. Arrive turns the marker to a palette colour and logs the call;
// the players' arrivals and departures are logged as well.
class NetworkSampleMarker : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMovingFrames = 60;
    static constexpr float kStep = 0.1f;
    static constexpr int32_t kArrivedColour = 2;

    void Update();
    void Arrive(int32_t colour, Managed::String* text, VorlaEngine::NetworkMessageInfo info);
    void OnPlayerConnected(VorlaEngine::NetworkPlayer player);
    void OnPlayerDisconnected(VorlaEngine::NetworkPlayer player);

    // The frames this script has run on a server.
    int32_t m_ServerFrames = 0;
};
