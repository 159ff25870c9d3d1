#pragma once

#include "ScriptAPI/Engine/Input.h"

namespace Game
{
// The play session's key bindings, read from MKMain.PlayerOptions on every call; KeyCode None while
// no options are loaded.
struct Key
{
    static VorlaEngine::KeyCode get_Left();
    static VorlaEngine::KeyCode get_Right();
    static VorlaEngine::KeyCode get_Hold();
    static VorlaEngine::KeyCode get_Preview();
    static VorlaEngine::KeyCode get_Ghost();
    static VorlaEngine::KeyCode get_EndLevel();
    static VorlaEngine::KeyCode get_Restart();
    static VorlaEngine::KeyCode get_Precision();
};
} // namespace Game
