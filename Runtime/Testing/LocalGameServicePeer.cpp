#include "Runtime/Testing/LocalGameServicePeer.h"

namespace
{
LoopbackHttpServer::Route Json(const std::string& body)
{
    LoopbackHttpServer::Route route;
    route.body = body;
    route.contentType = "application/json";
    return route;
}
} // namespace

LocalGameServicePeer::LocalGameServicePeer()
{
    m_Server.Serve("/authenticate", Json(R"({"authenticated": false})"));
    m_Server.Serve("/friends", Json(R"({"playerIDs": []})"));
    m_Server.Serve("/players", Json(R"({"players": []})"));
    m_Server.Serve("/descriptions", Json(R"({"descriptions": []})"));
    m_Server.Serve("/achievements", Json(R"({"achievements": []})"));
    m_Server.Serve("/scores", Json(R"({"scores": [], "maxRange": 0, "title": ""})"));
    for (const char* path : {"/report", "/reset", "/score"})
    {
        m_Server.Serve(path, Json("{}"));
    }
}

std::string LocalGameServicePeer::Address() const
{
    return "http://127.0.0.1:" + std::to_string(m_Server.GetPort());
}

void LocalGameServicePeer::SetPlayer(const std::string& playerID, const std::string& alias)
{
    m_Server.Serve("/authenticate", Json(R"({"authenticated": true, "playerID": ")" + playerID + R"(", "alias": ")" +
                                         alias + R"(", "underage": false})"));
}

void LocalGameServicePeer::SetFriends(const std::vector<std::string>& playerIDs)
{
    std::string list;
    for (const std::string& id : playerIDs)
    {
        list += (list.empty() ? "\"" : ", \"") + id + "\"";
    }
    m_Server.Serve("/friends", Json(R"({"playerIDs": [)" + list + "]}"));
}

void LocalGameServicePeer::SetPlayersJson(const std::string& json)
{
    m_Server.Serve("/players", Json(json));
}

void LocalGameServicePeer::SetPhoto(const std::string& png)
{
    LoopbackHttpServer::Route route;
    route.body = png;
    route.contentType = "image/png";
    m_Server.Serve("/photo", route);
    m_Server.Serve("/description-image", route);
}

void LocalGameServicePeer::SetAchievementsJson(const std::string& json)
{
    m_Server.Serve("/achievements", Json(json));
}

void LocalGameServicePeer::SetDescriptionsJson(const std::string& json)
{
    m_Server.Serve("/descriptions", Json(json));
}

void LocalGameServicePeer::SetBoardJson(const std::string& json)
{
    m_Server.Serve("/scores", Json(json));
}

void LocalGameServicePeer::Fail(const std::string& path, int status)
{
    LoopbackHttpServer::Route route;
    route.status = status;
    route.body = "{}";
    m_Server.Serve(path, route);
}

void LocalGameServicePeer::Answer(const std::string& path, const std::string& body)
{
    m_Server.Serve(path, Json(body));
}
