/*
 * Rolls a timed bomb along, counts down its fuse and sets off an explosion when the fuse runs out.
 * StartUp lights the fuse and adds the bomb to the static count Active; Update turns the picture
 * and runs the timer; PutOut takes the bomb off the count and returns it to its pool or destroys
 * it. The bombs share one ticking sound, started by StartUp when silent and paused by PutOut at a
 * count of zero. StartUp and PutOut must therefore come in pairs.
 */
#include "Game/Scene/Play/Bomb2.h"

#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/SpriteOutline.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;

int32_t Bomb2::Active = 0;
VorlaEngine::AudioSource* Bomb2::sfx = nullptr;

void Bomb2::Construct(Bomb2* self)
{
    PhysObject2::Construct(self);
    self->FuseTime = 5.0f;
    // Matches FuseTime, so a bomb that is updated before StartUp does not go off in its first
    // frame.
    self->timer = 5.0f;
}

void Bomb2::StartUp()
{
    // A silent tick means no fuse burns, so the count starts again; a tick without a clip never
    // plays, and resetting then would lose the bombs already burning.
    if (Object::op_Implicit(sfx) && !sfx->get_isPlaying())
    {
        if (sfx->get_clip() != nullptr)
        {
            Active = 0;
        }
        SoundManager::PlayExisting(sfx, kTickVolume);
    }
    // Counted after the possible reset above, so the first bomb of a new tick brings Active to 1.
    // A bomb lit while the tick already plays just joins the count.
    ++Active;
    timer = FuseTime;
}

void Bomb2::Update()
{
    // Runs once, in the first frame that has a transBomb. Hanging the outline's container under
    // transBomb makes it turn with the picture. The flag is set even when no outline is found,
    // which spares a child search in later frames.
    if (!bMoveOutlines && Object::op_Implicit(transBomb))
    {
        if (auto* outline = GetComponentInChildren<SpriteOutline>())
        {
            if (Object::op_Implicit(outline->Container))
            {
                outline->Container->get_transform()->set_parent(transBomb);
            }
        }
        bMoveOutlines = true;
    }
    if (Object::op_Implicit(Rigidbody))
    {
        // Horizontal speed alone drives the roll: 90 units per second give 132 degrees per second,
        // so half a second turns the bomb by 66.
        Rotation += VorlaEngine::Time::get_deltaTime() * (Rigidbody->get_velocity().x * kRollDegreesPerUnit);
        // One correction per frame is enough as long as a frame turns less than a full circle: -10
        // becomes 350 and 365 becomes 5.
        if (Rotation < 0.0f)
        {
            Rotation += 360.0f;
        }
        else if (Rotation > 360.0f)
        {
            Rotation -= 360.0f;
        }
    }
    if (Object::op_Implicit(transBomb))
    {
        transBomb->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, -Rotation));
    }
    timer -= VorlaEngine::Time::get_deltaTime();
    if (timer > 0.0f)
    {
        return;
    }
    // The blast is placed before PutOut, while the bomb still holds its own position.
    Explosion2::Create(get_transform()->get_position(), false, 1.0f);
    PutOut();
}

void Bomb2::PutOut()
{
    // The lower bound matters when StartUp has reset the count while another bomb was still out:
    // that bomb's PutOut would take 0 to -1, and the count is held at 0 instead.
    Active = std::clamp(Active - 1, 0, 9999);
    if (Active == 0 && Object::op_Implicit(sfx))
    {
        sfx->Pause();
    }
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    // The dictionary must already hold a pool for this prefab; a registry and a prefab alone are
    // not enough.
    const bool pooled = Object::op_Implicit(prefabs) && Object::op_Implicit(prefabs->Bomb) &&
                        LevelPrefabs::PoolDictionary != nullptr &&
                        LevelPrefabs::PoolDictionary->Find(prefabs->Bomb) != nullptr;
    if (pooled)
    {
        LevelPrefabs::PoolEnqueue(prefabs->Bomb, this);
    }
    else
    {
        // Without its pool a spent bomb would go off again every frame.
        Object::Destroy(get_gameObject());
    }
}

namespace
{
using B = Bomb2;

Game::LevelObject* BombRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::Bomb>());
}

const bool s_Registered = []
{
    Managed::Class* klass = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "Bomb2")
                                .Parent<PhysObject2>()
                                .Constructor<&B::Construct>()
                                .Field<&B::FuseTime>("FuseTime")
                                .Field<&B::timer>("timer", Managed::kFieldPrivate)
                                .Field<&B::Bomb>("Bomb")
                                .Field<&B::transBomb>("transBomb")
                                .Field<&B::bMoveOutlines>("bMoveOutlines", Managed::kFieldPrivate)
                                .StaticField<int32_t>("Active", &Bomb2::Active)
                                .StaticField<VorlaEngine::AudioSource*>("sfx", &Bomb2::sfx)
                                .Method<&B::StartUp>("StartUp")
                                .Method<&B::Update>("Update", Managed::kMethodPrivate)
                                .Method<&B::PutOut>("PutOut")
                                .Register();
    // Bomb2 sets GenerateType alone, so the class has to be built first and its pointer then
    // passed on with the operation.
    LevelObject2::Operations operations;
    operations.GenerateType = &BombRecord;
    LevelObject2::RegisterOperations(klass, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
