/*
 * Emits fluid drops from a pipe in timed bursts while it is enabled, and lets a button switch it
 * on and off. Update counts the timer down and calls Burst, which clones the scene's metaball
 * prefab and keeps the clones in drops. Unsubcribe undoes both halves: it removes the button
 * handler and destroys the drops still listed.
 */
#include "Game/SpriteBatch/Simulation/Fluids.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <algorithm>

namespace Game
{
namespace
{
constexpr const char* kNoPrefabLog = "WaterPipe: no fluid prefab in the scene; the pipe makes no drops";
} // namespace

void WaterPipe::LegacyActivate(Level*)
{
    ePipeButton = NewButtonHandler(this);
    GameEvents::add_ButtonHandler(ePipeButton);
}

void WaterPipe::Unsubcribe()
{
    if (ePipeButton != nullptr)
    {
        GameEvents::remove_ButtonHandler(ePipeButton);
    }
    if (drops != nullptr)
    {
        for (int32_t k = 0; k < drops->Count(); ++k)
        {
            VorlaEngine::Object::Destroy((*drops)[k]);
        }
        // Emptied after the loop so that a later Burst or a second call does not reach destroyed
        // drops.
        drops->Clear();
    }
}

void WaterPipe::Update(Level*)
{
    // Despite its name the flag only marks that the first Update has run; the button handler is
    // added in LegacyActivate.
    if (!EventSubscribed)
    {
        EventSubscribed = true;
        CollisionRules = CollisionRules::Intangible;
    }
    if (!Enabled)
    {
        // A zeroed timer makes the pipe burst on the first frame after it is enabled again.
        timer = 0.0f;
        return;
    }
    if (timer <= 0.0f)
    {
        Burst();
        timer = threshold;
    }
    timer -= VorlaEngine::Time::get_deltaTime();
}

void WaterPipe::Burst()
{
    Fluids* holder = Fluids::Instance;
    VorlaEngine::GameObject* prefab = holder != nullptr ? holder->MetaballPrefab : nullptr;
    if (prefab == nullptr)
    {
        // Logged once per pipe, since Burst comes back at every interval.
        if (!reportedNoPrefab)
        {
            reportedNoPrefab = true;
            VorlaEngine::Debug::Log(Managed::NewString(kNoPrefabLog));
        }
        return;
    }
    if (drops == nullptr)
    {
        drops = Managed::NewList<VorlaEngine::Object*>();
    }
    // Both axes scale by the width: design space is 1280 wide whatever the screen's height.
    const float toScreen = float(VorlaEngine::Screen::get_width()) / 1280.0f;
    // On a screen 1920 wide the factor is 1.5, so a pipe at (100, 200) emits at (150, 300).
    const VorlaEngine::Vector3 at(position.x * toScreen, position.y * toScreen, 32.0f);
    // An Amount of 0 still gives one drop.
    const int32_t count = std::clamp(Amount, 0, MaxAmount) + 1;
    for (int32_t k = 0; k < count; ++k)
    {
        VorlaEngine::Object* drop = VorlaEngine::Object::Instantiate(prefab, at, VorlaEngine::Quaternion::identity());
        if (drop == nullptr)
        {
            continue;
        }
        // At the limit the oldest drop, at index 0, makes room for the new one.
        if (drops->Count() >= kMaxDrops)
        {
            VorlaEngine::Object::Destroy((*drops)[0]);
            drops->RemoveAt(0);
        }
        drops->Add(drop);
    }
}

void WaterPipe::OnButtonClick(Button* button, ButtonAlert)
{
    if (button != nullptr && button->UniqueID == Activator)
    {
        Enabled = !Enabled;
    }
}
} // namespace Game
