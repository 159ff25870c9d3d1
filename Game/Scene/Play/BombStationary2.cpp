/*
 * Explodes a placed bomb on a matching button signal or when its health is gone. Start subscribes
 * Explode to the shared activator signal, Update watches HP, and both paths call HandleExplosion.
 * The work is done in ExplodeBomb, registered at the end as this class's explosion operation,
 * which makes the blast and destroys the object. The component's enabled flag doubles as the mark
 * that the bomb has already gone off.
 */
#include "Game/Scene/Play/BombStationary2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
// Filled by the registration at the end of the file, and needed by Start to find the method its
// delegate calls.
Managed::Class* s_Class = nullptr;

void ExplodeBomb(LevelObject2* self)
{
    if (!self->get_enabled())
    {
        return;
    }
    // Must come before the blast. Should that explosion, a signal or the HP test call in again
    // before the object is gone, the test above turns it away and no second blast is made.
    self->set_enabled(false);
    // From the middle of its body: the placed bomb stands at its picture's top-left corner.
    auto* body = self->GetComponent<VorlaEngine::Collider2D>();
    // Falls back to the transform's position when the bomb has no collider to measure.
    const VorlaEngine::Vector3 at =
        Object::op_Implicit(body) ? body->get_bounds().center() : self->get_transform()->get_position();
    Explosion2::Create(at, false, 1.0f);
    Object::Destroy(self->get_gameObject());
}
} // namespace

void BombStationary2::Construct(BombStationary2* self)
{
    LevelObject2::Construct(self);
}

void BombStationary2::Start()
{
    // The delegate needs the registered Method entry, which is looked up by name. The text must
    // match the name given to Explode at registration, or the loop ends without subscribing.
    for (const Managed::Method* method : s_Class->methods)
    {
        if (method->name == "Explode")
        {
            // The key every button sends; Explode picks its own button out by the sender.
            InputOutput::Subscribe(Managed::NewString(SceneNames::kActivatorSignal),
                                   reinterpret_cast<Game::IOResult*>(
                                       Managed::NewDelegate(Managed::ClassOf<Game::IOResult>(), AsObject(), method)));
            break;
        }
    }
}

void BombStationary2::Update()
{
    // Polled, so whatever lowers HP need not know about explosions; the bomb goes off at the next
    // Update.
    if (HP <= 0.0f)
    {
        HandleExplosion();
    }
}

void BombStationary2::Explode(Managed::Object* sender, Managed::Object*)
{
    auto* button =
        static_cast<LevelObject2*>(Object::CastTo(reinterpret_cast<Object*>(sender), Managed::ClassOf<LevelObject2>()));
    // With an Activator of 7, a button whose UniqueID is 7 sets the bomb off and button 8 does
    // nothing. The last test drops a signal that arrives after this bomb has been destroyed.
    if (Object::op_Implicit(button) && button->UniqueID == Activator && Object::op_Implicit(this))
    {
        HandleExplosion();
    }
}

namespace
{
using B = BombStationary2;

Game::LevelObject* BombRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::Bomb>());
}

const bool s_Registered = []
{
    s_Class = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BombStationary2")
                  .Parent<LevelObject2>()
                  .Method<&B::Start>("Start", Managed::kMethodPrivate)
                  .Method<&B::Update>("Update", Managed::kMethodPrivate)
                  .Method<&B::Explode>("Explode")
                  .Constructor<&B::Construct>()
                  .Register();
    LevelObject2::Operations operations;
    operations.GenerateType = &BombRecord;
    operations.HandleExplosion = &ExplodeBomb;
    LevelObject2::RegisterOperations(s_Class, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
