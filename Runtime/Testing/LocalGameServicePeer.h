#pragma once

#include "Runtime/Testing/LoopbackHttpServer.h"

#include <string>
#include <vector>

// An in-memory game service for tests on the loopback HTTP server: a test sets each operation's
// answer (JSON text, PNG bytes, an error status), and reads back the requests the client made. The
// server answers on threads of its own. Only tests start it.
class LocalGameServicePeer
{
public:
    LocalGameServicePeer();

    // "http://127.0.0.1:PORT", the address the client takes.
    std::string Address() const;

    // The signed-in player the authentication answers with.
    void SetPlayer(const std::string& playerID, const std::string& alias);
    void SetFriends(const std::vector<std::string>& playerIDs);
    // {"players": [...]} entries as JSON objects.
    void SetPlayersJson(const std::string& json);
    void SetPhoto(const std::string& png);
    void SetAchievementsJson(const std::string& json);
    void SetDescriptionsJson(const std::string& json);
    void SetBoardJson(const std::string& json);
    // Any operation's path ("/report", "/scores"...) answered with an error status, or a raw body.
    void Fail(const std::string& path, int status = 500);
    void Answer(const std::string& path, const std::string& body);

    std::vector<LoopbackHttpServer::Request> Requests() const { return m_Server.GetRequests(); }

    size_t RequestCount() const { return m_Server.GetRequestCount(); }

private:
    LoopbackHttpServer m_Server;
};
