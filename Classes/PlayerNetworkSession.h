#pragma once

#include <string>

// The player's side of a network game started from its command line: a server on 127.0.0.1 or a
// client of a server, begun once the first scene is loaded.
struct PlayerNetworkSession
{
    long serverPort = 0;
    std::string connectAddress;
    long connectPort = 0;

    bool Wanted() const { return serverPort != 0 || connectPort != 0; }
};

// Starts the session the options ask for; false (with the reason) when it could not start.
bool StartPlayerNetworkSession(const PlayerNetworkSession& session, std::string& reason);

// While a client waits for its player index and the initial states of its scene's synchronised
// views, its frames run uncounted. Answers whether the frame should be held; sets `failure` (and
// answers false) once the wait took longer than its limit, naming what is missing.
bool PlayerNetworkSessionHoldsFrame(std::string& failure);

// A server's run ends after the frame in which its last player left, once one had joined.
bool PlayerNetworkSessionOver();
