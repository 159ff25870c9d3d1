#pragma once

#include <cstdint>
#include <string>

// The scene generation's side of the player's scripted sessions: starting a campaign level as the
// level chooser does, and the one summary line a session ends with.
namespace Game::Scene::ScriptedSession
{
enum class StartResult
{
    // The loader or the campaign list is not ready yet; ask again after the next frame.
    Pending,
    Started,
    // `message` says why; the session cannot go on.
    Refused,
};

// Campaign level `number` (from 1) started from the campaign chooser: the chooser's canvas is the
// previous one, the campaign's stage and the level within it follow from the number.
StartResult StartCampaignLevel(int32_t number, std::string& message);

// "scene: canvas NAME, level N \"NAME\", result won|failed|playing, frames F": the front-end canvas on
// top (the last drawn of those enabled; the level-end panel's name is followed by the result texts
// and buttons it shows, as in "LevelEndCanvas [TextBeaten ButtonNext ButtonQuit]"), the campaign level in play (N from
// 1, 0 for none) and its name, and how it stands: playing until the rules end the level.
std::string SummaryLine(int64_t frames);

// "level N \"NAME\", result won|failed|playing, frames F": the summary line's level part alone,
// without the search for the canvas on top (which walks every loaded object), for a check after
// every frame.
std::string LevelLine(int64_t frames);
} // namespace Game::Scene::ScriptedSession
