#pragma once

#include "Game/Scene/Front/MenuAction.h"
#include "Platform/Managed/Coroutine.h"

#include <string>

namespace Game
{
struct Level;
}

namespace Game::Scene
{
// Downloads the weekly level and plays it. The address is the same preference the other generation
// reads; only an https address is asked, and the answer is read as untrusted level data (at most
// 1 MiB and 121 objects, through the checked reader). Anything else ends in the loader's failure
// report with nothing loaded.
class LoadLOTW : public MenuAction
{
public:
    static constexpr float kWait = 3.0f;

    void Start() {}

    void Update() {}

    // The weekly level button's action.
    void Init();
    static Managed::Coroutine init();

    // Whether `address` may be asked: https, compared ignoring case, with something after it.
    static bool IsAllowedAddress(const std::string& address);
    // The answer's level, or null when it is too large, does not read or holds too many objects.
    static Game::Level* ReadAnswer(const std::string& answer);
};
} // namespace Game::Scene
