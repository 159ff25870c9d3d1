/*
 * Answers a game client's requests from canned routes on a loopback HTTP server. The setters build
 * a route and pass it to Serve, which remembers it as given and installs a copy with the path's
 * hold and delay applied. Hold and Delay change that per-path state and then serve the remembered
 * route again, so they work before or after an answer is set. m_Mutex guards these tables and is
 * not recursive, so it must be free when Serve is called.
 */
#include "Runtime/Testing/LocalGameServicePeer.h"

#include <cctype>
#include <cstdio>

namespace
{
LoopbackHttpServer::Route Json(const std::string& body)
{
    LoopbackHttpServer::Route route;
    route.body = body;
    route.contentType = "application/json";
    return route;
}

LoopbackHttpServer::Route Png(const std::string& png)
{
    LoopbackHttpServer::Route route;
    route.body = png;
    route.contentType = "image/png";
    return route;
}

// As the client writes a query value: letters, digits and "-_.~:" stand, the rest is percent-encoded.
std::string QueryValue(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':')
        {
            out.push_back(static_cast<char>(c));
        }
        else
        {
            // Room for the percent sign, two hex digits and the terminating null: a space (0x20)
            // becomes "%20".
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}
} // namespace

LocalGameServicePeer::LocalGameServicePeer()
{
    // These defaults are valid JSON with no results in it, so a test sets only what it needs.
    // Photos and description images have no default and answer 404 until set.
    Serve("/authenticate", Json(R"({"authenticated": false})"));
    Serve("/friends", Json(R"({"playerIDs": []})"));
    Serve("/players", Json(R"({"players": []})"));
    Serve("/descriptions", Json(R"({"descriptions": []})"));
    Serve("/achievements", Json(R"({"achievements": []})"));
    Serve("/scores", Json(R"({"scores": [], "maxRange": 0, "title": ""})"));
    for (const char* path : {"/report", "/reset", "/score"})
    {
        Serve(path, Json("{}"));
    }
}

std::string LocalGameServicePeer::Address() const
{
    return "http://127.0.0.1:" + std::to_string(m_Server.GetPort());
}

std::string LocalGameServicePeer::PhotoPath(const std::string& playerID)
{
    return "/photo?player=" + QueryValue(playerID);
}

std::string LocalGameServicePeer::DescriptionImagePath(const std::string& identifier)
{
    return "/description-image?id=" + QueryValue(identifier);
}

void LocalGameServicePeer::Serve(const std::string& path, LoopbackHttpServer::Route route)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Stored before the gate and delay go in, so that serving the remembered route again after
    // Release brings no leftover gate.
    m_Routes[path] = route;
    if (m_Held.count(path) != 0)
    {
        // Gating at offset 0 holds back the whole body, not just its tail.
        route.gateAt = 0;
    }
    auto delay = m_Delays.find(path);
    if (delay != m_Delays.end())
    {
        route.delay = delay->second;
    }
    m_Server.Serve(path, std::move(route));
}

void LocalGameServicePeer::SetPlayer(const std::string& playerID, const std::string& alias)
{
    Serve("/authenticate", Json(R"({"authenticated": true, "playerID": ")" + playerID + R"(", "alias": ")" + alias +
                                R"(", "underage": false})"));
}

void LocalGameServicePeer::SetFriends(const std::vector<std::string>& playerIDs)
{
    std::string list;
    for (const std::string& id : playerIDs)
    {
        // Ids go in unescaped. For ids a and b the list grows from "a" to "a", "b"; no ids leave
        // an empty array.
        list += (list.empty() ? "\"" : ", \"") + id + "\"";
    }
    Serve("/friends", Json(R"({"playerIDs": [)" + list + "]}"));
}

void LocalGameServicePeer::SetPlayersJson(const std::string& json)
{
    Serve("/players", Json(json));
}

void LocalGameServicePeer::SetPhoto(const std::string& png)
{
    // A bare path answers any query that has no route of its own, so these two are the fallback
    // for players and descriptions not set singly.
    Serve("/photo", Png(png));
    Serve("/description-image", Png(png));
}

void LocalGameServicePeer::SetPhoto(const std::string& playerID, const std::string& png)
{
    Serve(PhotoPath(playerID), Png(png));
}

void LocalGameServicePeer::SetDescriptionImage(const std::string& identifier, const std::string& png)
{
    Serve(DescriptionImagePath(identifier), Png(png));
}

void LocalGameServicePeer::SetAchievementsJson(const std::string& json)
{
    Serve("/achievements", Json(json));
}

void LocalGameServicePeer::SetDescriptionsJson(const std::string& json)
{
    Serve("/descriptions", Json(json));
}

void LocalGameServicePeer::SetBoardJson(const std::string& json)
{
    Serve("/scores", Json(json));
}

void LocalGameServicePeer::Fail(const std::string& path, int status)
{
    LoopbackHttpServer::Route route;
    route.status = status;
    route.body = "{}";
    Serve(path, route);
}

void LocalGameServicePeer::Answer(const std::string& path, const std::string& body)
{
    Serve(path, Json(body));
}

void LocalGameServicePeer::Hold(const std::string& path)
{
    LoopbackHttpServer::Route route;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded even when the path has no route yet, so that a route set later is held.
        m_Held.insert(path);
        auto found = m_Routes.find(path);
        if (found == m_Routes.end())
        {
            return;
        }
        route = found->second;
    }
    Serve(path, route);
}

void LocalGameServicePeer::Release(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Forgotten before the gate opens, so routes set later are not held. The installed route
        // keeps its gate, which stays open for further requests.
        m_Held.erase(path);
    }
    m_Server.OpenGate(path);
}

void LocalGameServicePeer::Delay(const std::string& path, std::chrono::milliseconds delay)
{
    LoopbackHttpServer::Route route;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Delays[path] = delay;
        auto found = m_Routes.find(path);
        if (found == m_Routes.end())
        {
            return;
        }
        route = found->second;
    }
    Serve(path, route);
}

size_t LocalGameServicePeer::RequestCount(const std::string& path) const
{
    size_t count = 0;
    for (const LoopbackHttpServer::Request& request : m_Server.GetRequests())
    {
        // The recorded path has no query, so "/photo" counts the requests for all players' photos
        // together.
        count += request.path == path ? 1 : 0;
    }
    return count;
}
