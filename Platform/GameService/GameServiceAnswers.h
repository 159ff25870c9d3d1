#pragma once

#include "Runtime/Platform/GameCenter/GameServiceBackend.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The readers of a game-service peer's JSON answers. Each parses into locals and fills its result
// only when the whole answer is good; an answer past the caps, one that does not parse or one whose
// fields have the wrong types is refused with a reason in `error`.
namespace GameService
{
constexpr size_t kMaxAnswerBytes = 1 << 20;
constexpr size_t kMaxEntries = 10000;
constexpr size_t kMaxImageBytes = 4 << 20;

struct PlayerAnswer
{
    bool authenticated = false;
    EngineString playerID;
    EngineString alias;
    bool underage = false;
};

// {"authenticated": bool, "playerID": text, "alias": text, "underage": bool}
bool ReadPlayer(std::string_view json, PlayerAnswer& out, std::string& error);
// {"playerIDs": [text...]}
bool ReadFriendIDs(std::string_view json, std::vector<EngineString>& out, std::string& error);
// {"players": [{"playerID", "alias", "isFriend"}...]}
bool ReadPlayers(std::string_view json, std::vector<GameServicePlayer>& out, std::string& error);
// {"descriptions": [{"identifier", "title", "achievedDescription", "unachievedDescription", "hidden",
// "maximumPoints"}...]}
bool ReadDescriptions(std::string_view json, std::vector<GameServiceDescription>& out, std::string& error);
// {"achievements": [{"identifier", "percentComplete", "completed", "hidden", "lastReportedDate"}...]}
bool ReadAchievements(std::string_view json, std::vector<GameServiceAchievement>& out, std::string& error);
// {"scores": [{"category", "playerID", "formattedValue", "value", "date", "rank"}...],
//  "localPlayerScore": score or null, "maxRange": number, "title": text}
bool ReadBoard(std::string_view json, GameServiceBoard& out, std::string& error);
// PNG bytes within the image cap.
bool ReadImage(std::string_view bytes, std::vector<uint8_t>& out, std::string& error);

// Hands an operation's outcome to its handler: the transfer's error, else the reader's refusal as
// the error (with an empty result), else what the reader made of the answer.
template <class T, class Reader>
void DeliverAnswer(GameServiceError error, std::string_view body, Reader read,
                   const std::function<void(GameServiceError, T)>& done)
{
    T value{};
    std::string reason;
    if (!error && !read(body, value, reason))
    {
        error = EngineString(reason.c_str());
    }
    done(error, error ? T{} : std::move(value));
}
} // namespace GameService
