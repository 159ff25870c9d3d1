#pragma once

#include <string_view>

namespace Game
{
struct Level;
} // namespace Game

namespace Game::Scene
{
// The checked level reader for this game. The records it makes are level data, not bodies of the
// sprite-batch session: a critter record's constructor joins that session's flick event, and every
// level read would leave its critters there for good, so the event is left as it was before the read,
// also when the text is refused part way through. Raises as Game::Level::ReadText does.
Game::Level* ReadLevelRecords(std::string_view text);
} // namespace Game::Scene
