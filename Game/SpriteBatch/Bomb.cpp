/*
 * Runs a level bomb that a button sets off, and creates the launched power-up bomb. LegacyActivate
 * subscribes a delegate to the button events and keeps it in eBombButton, so that Unsubcribe can
 * remove that same object. A matching press marks the bomb for removal and shows the explosion;
 * Destroy shows one only when no removal was scheduled.
 */
#include "Game/SpriteBatch/GameEvents.h"
#include "Game/SpriteBatch/LevelDevices.h"
#include "Game/SpriteBatch/ParticleManager.h"
#include "Game/SpriteBatch/PhysObject.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
// Looks the method up by name on the object's runtime class; null means the class lists no
// OnButtonClick.
ButtonEventHandler* NewButtonHandler(LevelObject* self)
{
    for (const Managed::Method* method : Managed::GetObjectClass(self)->methods)
    {
        if (method->name == "OnButtonClick")
        {
            return reinterpret_cast<ButtonEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<ButtonEventHandler>(), self, method));
        }
    }
    return nullptr;
}

void Bomb::LegacyActivate(Level*)
{
    eBombButton = NewButtonHandler(this);
    GameEvents::add_ButtonHandler(eBombButton);
}

void Bomb::Unsubcribe()
{
    if (eBombButton != nullptr)
    {
        GameEvents::remove_ButtonHandler(eBombButton);
    }
}

void Bomb::Update(Level*)
{
    if (EventSubscribed)
    {
        return;
    }
    BoundingRect = VorlaEngine::Rect(BoundingRect.x(), BoundingRect.y(), 48.0f, 48.0f);
    EventSubscribed = true;
    CollisionRules = CollisionRules::Intangible;
}

void Bomb::OnButtonClick(Button* button, ButtonAlert alert)
{
    // Once ScheduleRemoval is set, a further press is ignored, so one bomb does not explode twice.
    if (button == nullptr || button->UniqueID != Activator || alert != ButtonAlert::Down || ScheduleRemoval)
    {
        return;
    }
    ScheduleRemoval = true;
    if (MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_Explosion(position);
    }
}

void Bomb::Destroy()
{
    if (!ScheduleRemoval && MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_Explosion(get_ScreenPosition());
    }
}

// The least of the power-up bomb that firing a slot needs: placed, launched and in the level. Its
// fuse, roll and blast come with the bomb's own behaviour.
puBomb* puBomb::New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity)
{
    auto* bomb = reinterpret_cast<puBomb*>(Managed::NewObject(Managed::ClassOf<puBomb>()));
    Construct(bomb);
    bomb->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 48.0f, 48.0f);
    bomb->set_Position(position);
    bomb->Velocity = velocity * kLaunchSpeed;
    // Appended last, so the level receives a bomb that already has its place and speed.
    AppendToCurrentLevel(bomb);
    return bomb;
}
} // namespace Game
