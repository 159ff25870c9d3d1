#pragma once

#include "Runtime/Testing/LoopbackHttpServer.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// An in-memory game service for tests on the loopback HTTP server: a test sets each operation's
// answer (JSON text, PNG bytes per player or description, an error status), may hold an answer back
// until it releases it or make it late, and reads back the requests the client made. The server
// answers on several threads of its own, side by side. Only tests start it.
class LocalGameServicePeer
{
public:
    LocalGameServicePeer();

    // "http://127.0.0.1:PORT", the address the client takes.
    std::string Address() const;

    // The request target of one player's photo (empty: the local player's) and of one description's
    // image, for Fail, Hold and Delay.
    static std::string PhotoPath(const std::string& playerID);
    static std::string DescriptionImagePath(const std::string& identifier);

    // The signed-in player the authentication answers with.
    void SetPlayer(const std::string& playerID, const std::string& alias);
    void SetFriends(const std::vector<std::string>& playerIDs);
    // {"players": [...]} entries as JSON objects.
    void SetPlayersJson(const std::string& json);
    // Every photo and image not set on its own.
    void SetPhoto(const std::string& png);
    void SetPhoto(const std::string& playerID, const std::string& png);
    void SetDescriptionImage(const std::string& identifier, const std::string& png);
    void SetAchievementsJson(const std::string& json);
    void SetDescriptionsJson(const std::string& json);
    void SetBoardJson(const std::string& json);
    // Any operation's path ("/report", "/scores", a PhotoPath...) answered with an error status, or a
    // raw body.
    void Fail(const std::string& path, int status = 500);
    void Answer(const std::string& path, const std::string& body);
    // The path's answers wait until Release (at most ten seconds); what the path is set to later is
    // held too.
    void Hold(const std::string& path);
    void Release(const std::string& path);
    // The path's answers come this much later, each on its own server thread.
    void Delay(const std::string& path, std::chrono::milliseconds delay);

    std::vector<LoopbackHttpServer::Request> Requests() const { return m_Server.GetRequests(); }

    size_t RequestCount() const { return m_Server.GetRequestCount(); }

    // How many requests had this path (without the query).
    size_t RequestCount(const std::string& path) const;

private:
    void Serve(const std::string& path, LoopbackHttpServer::Route route);

    LoopbackHttpServer m_Server;
    std::mutex m_Mutex;
    // The routes as set, before holding and delays are applied.
    std::map<std::string, LoopbackHttpServer::Route> m_Routes;
    std::set<std::string> m_Held;
    std::map<std::string, std::chrono::milliseconds> m_Delays;
};
