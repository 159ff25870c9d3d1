/*
 * Looks up the play session's key bindings: the getters hand Bound a pointer to one
 * PlayerOptionsInfo member, and Bound reads that member from the options loaded at that moment.
 */
#include "Game/SpriteBatch/Shell/Ingame/Key.h"

#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Shell/MKMain.h"

namespace Game
{
namespace
{
// Reading through the member pointer keeps the null test in one place, so a new getter needs no
// check of its own. Nothing is cached, so a rebound key counts from the next call.
VorlaEngine::KeyCode Bound(VorlaEngine::KeyCode PlayerOptionsInfo::*field)
{
    const PlayerOptionsInfo* options = MKMain::PlayerOptions;
    return options != nullptr ? options->*field : VorlaEngine::KeyCode::None;
}
} // namespace

VorlaEngine::KeyCode Key::get_Left()
{
    return Bound(&PlayerOptionsInfo::KeyLeft);
}

VorlaEngine::KeyCode Key::get_Right()
{
    return Bound(&PlayerOptionsInfo::KeyRight);
}

VorlaEngine::KeyCode Key::get_Hold()
{
    return Bound(&PlayerOptionsInfo::KeyHold);
}

VorlaEngine::KeyCode Key::get_Preview()
{
    return Bound(&PlayerOptionsInfo::KeyPreview);
}

VorlaEngine::KeyCode Key::get_Ghost()
{
    return Bound(&PlayerOptionsInfo::KeyGhost);
}

VorlaEngine::KeyCode Key::get_EndLevel()
{
    return Bound(&PlayerOptionsInfo::KeyEndLevel);
}

VorlaEngine::KeyCode Key::get_Restart()
{
    return Bound(&PlayerOptionsInfo::KeyRestartLevel);
}

VorlaEngine::KeyCode Key::get_Precision()
{
    return Bound(&PlayerOptionsInfo::KeyPrecision);
}
} // namespace Game
