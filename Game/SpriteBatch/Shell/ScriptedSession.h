#pragma once

#include <cstdint>
#include <string>

// The game's side of the player's scripted sessions: starting a campaign level from the command line
// and the one summary line a session ends with.
namespace Game::ScriptedSession
{
enum class StartResult
{
    // The storage handler or the campaign list is not ready yet; ask again after the next frame.
    Pending,
    Started,
    // `message` says why; the session cannot go on.
    Refused,
};

// Level `number` (from 1, as the level list shows it) of the campaign list, put into play through the
// shell's level switch, as choosing its row in the list does, once start-up is done and no switch is
// running. The first call skips the logos; locked levels start all the same.
StartResult StartCampaignLevel(int32_t number, std::string& message);

// "state STATE, level N \"NAME\", saved S, lost L, result won|failed|playing, frames F": the game
// state, the level in play (N its place in the authored campaign, 0 for another level), its critters
// saved and dead so far, and how it stands: won once the exit elevator has left with a critter,
// failed once every critter is dead.
std::string SummaryLine(int64_t frames);
} // namespace Game::ScriptedSession
