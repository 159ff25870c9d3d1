#include "Game/Scene/Loading/LevelRecords.h"

#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"

namespace Game::Scene
{
namespace
{
// Puts the session's flick event back as it was when the scope began.
class FlickEventKept
{
public:
    FlickEventKept()
        : m_Handlers(Game::MKIngame::FlickHandler)
    {
    }

    ~FlickEventKept() { Game::MKIngame::FlickHandler = m_Handlers; }

    FlickEventKept(const FlickEventKept&) = delete;
    FlickEventKept& operator=(const FlickEventKept&) = delete;

private:
    // On the stack, where the collector sees it.
    Game::FlickEventHandler* m_Handlers;
};
} // namespace

Game::Level* ReadLevelRecords(std::string_view text)
{
    const FlickEventKept kept;
    return Game::Level::ReadText(text);
}
} // namespace Game::Scene
