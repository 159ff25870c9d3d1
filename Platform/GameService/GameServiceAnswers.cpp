/*
 * Turns the JSON text of a game service's answers into the engine's result types. A reader parses
 * the text, directly or through ReadList, and then pulls out fields with small typed helpers that
 * return false on a wrong type. Those calls are chained with &&, so the first bad field ends the
 * reading. Values gather in locals and are moved to the caller's result at the end, which leaves
 * that result untouched on failure. Nothing is shared between calls.
 */
#include "Platform/GameService/GameServiceAnswers.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace GameService
{
namespace
{
using Json = nlohmann::json;

// Parsed without exceptions: a bad text gives a discarded value.
bool Parse(std::string_view text, Json& json, std::string& error)
{
    // Tested before parsing, so an oversized text costs no parse. Exactly 1048576 bytes still
    // pass.
    if (text.size() > kMaxAnswerBytes)
    {
        error = "the answer is larger than 1 MiB";
        return false;
    }
    json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
    {
        error = "the answer is not a JSON object";
        return false;
    }
    return true;
}

// Reads a required text: a missing key fails just as a number or null does.
bool Text(const Json& object, const char* key, EngineString& out)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
    {
        return false;
    }
    out = found->get_ref<const std::string&>().c_str();
    return true;
}

// Reads an optional flag: a missing key gives false and succeeds, but a key that holds null, 0 or
// "true" is refused.
bool Flag(const Json& object, const char* key, bool& out)
{
    auto found = object.find(key);
    if (found == object.end())
    {
        out = false;
        return true;
    }
    if (!found->is_boolean())
    {
        return false;
    }
    out = found->get<bool>();
    return true;
}

// Reads an optional whole number into T, refusing a value that T cannot hold instead of truncating
// it. A missing key gives 0; 5.0 and "5" are refused by their type.
template <class T>
bool Integer(const Json& object, const char* key, T& out)
{
    auto found = object.find(key);
    if (found == object.end())
    {
        out = 0;
        return true;
    }
    if (!found->is_number_integer())
    {
        return false;
    }
    // The parser stores non-negative integers as unsigned and negative ones as signed, so the two
    // are range-checked apart. For a signed 32-bit T, 2147483647 passes here and 2147483648 is
    // refused.
    if (found->is_number_unsigned())
    {
        const uint64_t value = found->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        {
            return false;
        }
        out = static_cast<T>(value);
        return true;
    }
    const int64_t value = found->get<int64_t>();
    // The upper bound is compared as unsigned, and for positive values alone: cast to uint64_t, -1
    // would become 18446744073709551615 and be refused as too large.
    if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (value > 0 && static_cast<uint64_t>(value) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
    {
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

// Reads a required number. Integers are accepted too, so 50 gives 50.0.
bool Number(const Json& object, const char* key, double& out)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_number())
    {
        return false;
    }
    out = found->get<double>();
    return std::isfinite(out);
}

// The array under `key`, at most kMaxEntries long.
const Json* List(const Json& json, const char* key, std::string& error)
{
    auto found = json.find(key);
    if (found == json.end() || !found->is_array())
    {
        error = std::string("the answer has no \"") + key + "\" list";
        return nullptr;
    }
    if (found->size() > kMaxEntries)
    {
        error = "the answer has more than 10000 entries";
        return nullptr;
    }
    // Points into `json`, so it is valid for as long as the caller keeps that value alive and
    // unchanged.
    return &*found;
}

// The three texts are required, while value, date and rank fall back to 0. On failure the score
// may be half filled, so the callers drop it.
bool ReadScore(const Json& entry, GameServiceScore& score)
{
    return entry.is_object() && Text(entry, "category", score.category) && Text(entry, "playerID", score.playerID) &&
           Text(entry, "formattedValue", score.formattedValue) && Integer(entry, "value", score.value) &&
           Integer(entry, "date", score.date) && Integer(entry, "rank", score.rank);
}

// Reads the list under `key`, calling `read` on its entries in order. One malformed entry refuses
// the whole list; an empty list is a good answer, a missing one is not.
template <class T, class ReadEntry>
bool ReadList(std::string_view text, const char* key, std::vector<T>& out, std::string& error, ReadEntry read)
{
    Json json;
    if (!Parse(text, json, error))
    {
        return false;
    }
    const Json* list = List(json, key, error);
    if (list == nullptr)
    {
        return false;
    }
    std::vector<T> parsed;
    parsed.reserve(list->size());
    for (const Json& entry : *list)
    {
        T value{};
        if (!read(entry, value))
        {
            error = std::string("an entry of \"") + key + "\" is malformed";
            return false;
        }
        parsed.push_back(std::move(value));
    }
    out = std::move(parsed);
    return true;
}
} // namespace

bool ReadPlayer(std::string_view text, PlayerAnswer& out, std::string& error)
{
    Json json;
    if (!Parse(text, json, error))
    {
        return false;
    }
    PlayerAnswer parsed;
    // The ID and alias may be missing, but if present they must be text, so "alias": null is
    // refused. An answer of {} is good and means not authenticated.
    if (!Flag(json, "authenticated", parsed.authenticated) || !Flag(json, "underage", parsed.underage) ||
        (json.contains("playerID") && !Text(json, "playerID", parsed.playerID)) ||
        (json.contains("alias") && !Text(json, "alias", parsed.alias)))
    {
        error = "the player answer is malformed";
        return false;
    }
    out = std::move(parsed);
    return true;
}

bool ReadFriendIDs(std::string_view text, std::vector<EngineString>& out, std::string& error)
{
    return ReadList(text, "playerIDs", out, error,
                    [](const Json& entry, EngineString& id)
                    {
                        if (!entry.is_string())
                        {
                            return false;
                        }
                        id = entry.get_ref<const std::string&>().c_str();
                        return true;
                    });
}

// An entry without "isFriend" is read as not a friend; the ID and alias must be there.
bool ReadPlayers(std::string_view text, std::vector<GameServicePlayer>& out, std::string& error)
{
    return ReadList(text, "players", out, error,
                    [](const Json& entry, GameServicePlayer& player)
                    {
                        return entry.is_object() && Text(entry, "playerID", player.playerID) &&
                               Text(entry, "alias", player.alias) && Flag(entry, "isFriend", player.isFriend);
                    });
}

bool ReadDescriptions(std::string_view text, std::vector<GameServiceDescription>& out, std::string& error)
{
    return ReadList(text, "descriptions", out, error,
                    [](const Json& entry, GameServiceDescription& description)
                    {
                        return entry.is_object() && Text(entry, "identifier", description.identifier) &&
                               Text(entry, "title", description.title) &&
                               Text(entry, "achievedDescription", description.achievedDescription) &&
                               Text(entry, "unachievedDescription", description.unachievedDescription) &&
                               Flag(entry, "hidden", description.hidden) &&
                               Integer(entry, "maximumPoints", description.maximumPoints);
                    });
}

// "percentComplete" has to be present, unlike the flags and the date, which default to false and
// 0.
bool ReadAchievements(std::string_view text, std::vector<GameServiceAchievement>& out, std::string& error)
{
    return ReadList(text, "achievements", out, error,
                    [](const Json& entry, GameServiceAchievement& achievement)
                    {
                        return entry.is_object() && Text(entry, "identifier", achievement.identifier) &&
                               Number(entry, "percentComplete", achievement.percentComplete) &&
                               Flag(entry, "completed", achievement.completed) &&
                               Flag(entry, "hidden", achievement.hidden) &&
                               Integer(entry, "lastReportedDate", achievement.lastReportedDate);
                    });
}

bool ReadBoard(std::string_view text, GameServiceBoard& out, std::string& error)
{
    GameServiceBoard parsed;
    // Fills the scores of the local board, not of `out`, as the checks further down can still
    // refuse the answer.
    if (!ReadList(text, "scores", parsed.scores, error, &ReadScore))
    {
        return false;
    }
    // ReadList parsed the text already; this second parse of a good text cannot fail.
    Json json;
    Parse(text, json, error);
    auto local = json.find("localPlayerScore");
    // A missing or null local score is normal and leaves the board's default in place; an object
    // has to be a complete score.
    if (local != json.end() && !local->is_null())
    {
        GameServiceScore score;
        if (!ReadScore(*local, score))
        {
            error = "the local player's score is malformed";
            return false;
        }
        parsed.localPlayerScore = score;
    }
    if (!Integer(json, "maxRange", parsed.maxRange) || (json.contains("title") && !Text(json, "title", parsed.title)))
    {
        error = "the board answer is malformed";
        return false;
    }
    out = std::move(parsed);
    return true;
}

// Checks the size alone and copies the bytes without decoding them, so an empty body gives an
// empty image.
bool ReadImage(std::string_view bytes, std::vector<uint8_t>& out, std::string& error)
{
    if (bytes.size() > kMaxImageBytes)
    {
        error = "the image is larger than 4 MiB";
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace GameService
