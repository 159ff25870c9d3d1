/*
 * Starts the server or client side of a network game and tells the caller when to hold a frame and
 * when the run is over. The start call resets the one shared state record and notes which side is
 * running; the two queries read it and answer false while their side is not. The client's query
 * also clears the wait once the join is complete, so it has to be asked again for each frame.
 */
#include "Classes/PlayerNetworkSession.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

#include <chrono>
#include <cstdio>

namespace
{
// How long a client waits for its player index and its views' initial states, in real time.
constexpr double kJoinWaitSeconds = 10.0;

// waiting and waitStart belong to a client, joined to a server; at most one of client and server
// is set.
struct SessionState
{
    bool client = false;
    bool server = false;
    bool joined = false;
    bool waiting = false;
    std::chrono::steady_clock::time_point waitStart;
};

SessionState g_Session;

// The synchronised views of the scene that have had no initial state yet.
int CountViewsWithoutInitialState(NetworkManager& manager)
{
    int missing = 0;
    for (NetworkView* view : manager.GetSynchronisedViews())
    {
        if (view != nullptr && !view->HasReceivedInitialState())
        {
            ++missing;
        }
    }
    return missing;
}
} // namespace

bool StartPlayerNetworkSession(const PlayerNetworkSession& session, std::string& reason)
{
    g_Session = SessionState();
    if (!session.Wanted())
    {
        return true;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPeer() == nullptr)
    {
        reason = "the data folder has no network manager, or no networking kit is installed";
        return false;
    }
    // A server port wins when both are set: this branch returns on each path, so Connect is not
    // reached.
    if (session.serverPort != 0)
    {
        if (!manager->InitializeServer(4, uint16_t(session.serverPort), "127.0.0.1"))
        {
            reason = FormatString("the server could not listen on 127.0.0.1:%ld", session.serverPort);
            return false;
        }
        std::printf("net: server on 127.0.0.1:%ld\n", session.serverPort);
        std::fflush(stdout);
        g_Session.server = true;
        return true;
    }
    const int32_t status =
        manager->Connect(session.connectAddress.c_str(), uint16_t(session.connectPort), EngineString());
    if (status != 0)
    {
        reason = FormatString("the connection to %s:%ld could not start (%d)", session.connectAddress.c_str(),
                              session.connectPort, status);
        return false;
    }
    std::printf("net: connecting to %s:%ld\n", session.connectAddress.c_str(), session.connectPort);
    std::fflush(stdout);
    g_Session.client = true;
    g_Session.waiting = true;
    g_Session.waitStart = std::chrono::steady_clock::now();
    return true;
}

bool PlayerNetworkSessionHoldsFrame(std::string& failure)
{
    if (!g_Session.waiting)
    {
        return false;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // hasIndex can be true only with a manager, so the branch that reports the join may use the
    // pointer unchecked.
    const bool hasIndex =
        manager != nullptr && manager->GetPeerRole() == NetworkManager::kClient && manager->GetPlayerID() >= 0;
    const int missingStates = manager != nullptr ? CountViewsWithoutInitialState(*manager) : 0;
    // Asked before the time limit, so a join found complete at 10.2 s still counts.
    if (hasIndex && missingStates == 0)
    {
        g_Session.waiting = false;
        std::printf("net: joined as player %d\n", manager->GetPlayerID());
        std::fflush(stdout);
        return false;
    }
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_Session.waitStart).count();
    if (waited > kJoinWaitSeconds)
    {
        // waiting stays set, so a further call reports the failure again unless the join has
        // completed by then.
        failure = !hasIndex ? "no player index from the server"
                            : FormatString("no initial state for %d synchronised view(s)", missingStates);
        failure += FormatString(" within %.0f s", kJoinWaitSeconds);
        return false;
    }
    return true;
}

bool PlayerNetworkSessionOver()
{
    if (!g_Session.server)
    {
        return false;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    const int32_t players = manager != nullptr ? manager->GetPlayerCount() : 0;
    if (players > 0)
    {
        // Remembers that a player has been there: counts of 0, 1, 0 end the run at the second 0,
        // while without this the first would end it.
        g_Session.joined = true;
    }
    return g_Session.joined && players == 0;
}
