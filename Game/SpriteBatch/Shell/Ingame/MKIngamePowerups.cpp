// The session's share of the two-player game: the power-up slots, firing a slot with the pointer's
// second button, and the bullseyes sorted into the rule set's lists as a two-player level starts.
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Input.h"

#include <cmath>
#include <numbers>

namespace Game
{
// Both slots and the arrow scale are indexed by player, 0 or 1, and go back to their empty state
// through the reset registered below. Firing goes through UpdatePowerupInput, which turns the
// player's target rotation and arrow scale into a direction vector and stays idle until AtDOL is
// set. ActivateMultiplayerBullseyes moves the bullseyes out of the level's object list into the
// rule set's containers, then puts a few active ones back into play.
PowerupType MKIngame::PowerupSlot1[2] = {PowerupType::None, PowerupType::None};
PowerupType MKIngame::PowerupSlot2[2] = {PowerupType::None, PowerupType::None};
VorlaEngine::Rect MKIngame::PowerupSlot1Frame[2];
VorlaEngine::Rect MKIngame::PowerupSlot2Frame[2];
// The seven source rectangles are cells of a grid 128 units wide and high: four in the first row,
// three in the second. The fourth cell starts at x = 3 * 128 = 384, and the fifth wraps to (0,
// 128).
const VorlaEngine::Rect MKIngame::rectPU_Fireball(0.0f, 0.0f, 128.0f, 128.0f);
const VorlaEngine::Rect MKIngame::rectPU_Laser(128.0f, 0.0f, 128.0f, 128.0f);
const VorlaEngine::Rect MKIngame::rectPU_Gravity(256.0f, 0.0f, 128.0f, 128.0f);
const VorlaEngine::Rect MKIngame::rectPU_Bomb(384.0f, 0.0f, 128.0f, 128.0f);
const VorlaEngine::Rect MKIngame::rectPU_Shockwave(0.0f, 128.0f, 128.0f, 128.0f);
const VorlaEngine::Rect MKIngame::rectPU_Oil(128.0f, 128.0f, 128.0f, 128.0f);
const VorlaEngine::Rect MKIngame::rectPU_Water(256.0f, 128.0f, 128.0f, 128.0f);
VorlaEngine::Texture2D* MKIngame::texSplash01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texSplash01Normal = nullptr;

namespace
{
// The second pointer button's key code.
constexpr int32_t kSecondPointerButton = 324;

void ResetPowerupSlots()
{
    for (int32_t p = 0; p < 2; ++p)
    {
        MKIngame::PowerupSlot1[p] = PowerupType::None;
        MKIngame::PowerupSlot2[p] = PowerupType::None;
        MKIngame::PowerupSlot1Frame[p] = VorlaEngine::Rect();
        MKIngame::PowerupSlot2Frame[p] = VorlaEngine::Rect();
        MKIngame::fArrowScale[p] = 0.0f;
    }
    MKIngame::AtDOL = false;
    // The pointers are only dropped here; the textures themselves are not destroyed.
    MKIngame::texSplash01 = nullptr;
    MKIngame::texSplash01Normal = nullptr;
}

const GameStaticsReset s_PowerupSlotsReset(&ResetPowerupSlots);
} // namespace

void MKIngame::UpdatePowerupInput(int32_t t)
{
    // The range test on t comes first because t indexes fArrowScale and TargetPlayer further down,
    // and the null test on TargetPlayer must precede its Length call.
    if (t < 0 || t > 1 || !AtDOL || !VorlaEngine::Input::GetKeyDownInt(kSecondPointerButton) ||
        TargetPlayer == nullptr || t >= TargetPlayer->Length() || (*TargetPlayer)[t] == nullptr)
    {
        return;
    }
    const Target* target = (*TargetPlayer)[t];
    // The quarter turn makes rotation 0 point towards negative y: with an arrow scale of 2,
    // rotation 0 gives about (0, -2) and rotation pi/2 gives about (2, 0). The vector is not
    // normalised, so its length carries the arrow scale.
    const float facing = target->Rotation - std::numbers::pi_v<float> / 2.0f;
    const VorlaEngine::Vector2 direction(std::cos(facing) * fArrowScale[t], std::sin(facing) * fArrowScale[t]);
    Powerup::UsePowerup(t, 0, target->get_Position(), direction);
}

void MKIngame::ActivateMultiplayerBullseyes(Level* level)
{
    if (level == nullptr || level->RulesetType != RulesetType::Multiplayer || level->Ruleset == nullptr ||
        level->ListAllObjects == nullptr)
    {
        return;
    }
    auto* rules = reinterpret_cast<Ruleset*>(level->Ruleset);
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    // Walking backwards keeps the indices still to be visited valid after RemoveAt. It also means
    // that later bullseyes enter their container first.
    for (int32_t k = objects->Count() - 1; k >= 0; --k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || obj->Kind != LevelObjectKind::Bullseye)
        {
            continue;
        }
        (obj->Enabled ? rules->P2TargetsContainer : rules->P1TargetsContainer)->Add(static_cast<Bullseye*>(obj));
        objects->RemoveAt(k);
        --level->TotalObjects;
    }
    // The fill has to follow the sorting loop, and the active lists are read only after it.
    rules->mp_FillContainers(level);
    // Each round takes at most one bullseye per player, player one first. With P1 active [a, b, c]
    // and P2 active [d], the level receives a, d, b, and c stays waiting in its list.
    for (int32_t round = 0; round < 2; ++round)
    {
        for (Managed::List<Bullseye*>* active : {rules->P1TargetsActive, rules->P2TargetsActive})
        {
            if (active->Count() > 0)
            {
                objects->Add((*active)[0]);
                active->RemoveAt(0);
            }
        }
    }
}
} // namespace Game
