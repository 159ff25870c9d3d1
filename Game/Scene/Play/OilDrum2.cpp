#include "Game/Scene/Play/OilDrum2.h"

#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void OilDrum2::Construct(OilDrum2* self)
{
    PhysObject2::Construct(self);
    self->IsGrabbable = true;
    // Intact until a record or a flame says otherwise.
    self->HP = 1.0f;
}

void OilDrum2::Start()
{
    TopCollider = GetComponentInChildren<TopCollide>();
}

void OilDrum2::Update()
{
    if (HP <= 0.0f)
    {
        Explode();
    }
}

void OilDrum2::Explode()
{
    // Once: a second blast in the same step finds the drum already going.
    if (!get_enabled())
    {
        return;
    }
    set_enabled(false);
    const VorlaEngine::Vector3 at =
        Object::op_Implicit(Collider) ? Collider->get_bounds().center() : get_transform()->get_position();
    Explosion2::Create(at, false, 1.0f);
    Object::Destroy(get_gameObject());
}

namespace
{
using D = OilDrum2;

Game::LevelObject* DrumRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::Oildrum>());
}

void DrumExplosion(LevelObject2* self)
{
    static_cast<OilDrum2*>(self)->Explode();
}

const bool s_Registered = []
{
    Managed::Class* klass = Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "OilDrum2")
                                .Parent<PhysObject2>()
                                .Constructor<&D::Construct>()
                                .Field<&D::Emitter>("Emitter")
                                .Field<&D::SplashEmitter>("SplashEmitter")
                                .Field<&D::TopCollider>("TopCollider")
                                .Method<&D::Start>("Start", Managed::kMethodPrivate)
                                .Method<&D::Update>("Update", Managed::kMethodPrivate)
                                .Register();
    LevelObject2::Operations operations;
    operations.GenerateType = &DrumRecord;
    operations.HandleExplosion = &DrumExplosion;
    LevelObject2::RegisterOperations(klass, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
