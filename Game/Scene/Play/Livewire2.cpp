/*
 * Swings a hanging wire about a fixed pivot and, while it is enabled, makes it spark and kill.
 * Start subscribes to the activator signal and finds the spark emitter; the first Update measures
 * the sprite and fixes the pivot. The angle is worked out afresh from the accumulated phase in
 * every frame, so no error builds up in the wire's place. Switch flips the Enabled flag that the
 * sparks and the trigger handlers read, while the swing goes on either way.
 */
#include "Game/Scene/Play/Livewire2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/LevelRecordKind.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

namespace
{
// 180 / pi: the swing is worked out in radians, but Quaternion::Euler and kSparkAngle are in
// degrees.
constexpr float kRadiansToDegrees = 57.29578f;
// Sparks are quieter than a critter's death by the same clip.
constexpr float kSparkVolume = 0.3f;
} // namespace

// The sine lies between -1 and 1, so the angle stays within 0.25 radians, about 14.3 degrees: 0 at
// phase 0, 14.3 at pi / 2, 0 again at pi.
float Livewire2::SwingDegrees(float phase)
{
    return std::sin(phase) * kSwing * kRadiansToDegrees;
}

void Livewire2::Start()
{
    if (!bSubscribed && LevelLoader::CheckState(this) == ObjectState::Ingame)
    {
        // The handler is given by name, so the string must match the name under which Switch is
        // registered below. The flag keeps a repeated Start from adding a second handler, which
        // would flip Enabled twice per signal and so cancel itself.
        InputOutput::Subscribe(Managed::InternString(SceneNames::kActivatorSignal),
                               InputOutput::Handler(AsObject(), Managed::ClassOf<Livewire2>(), "Switch"));
        bSubscribed = true;
    }
    Sparks = GetComponentInChildren<VorlaEngine::ParticleSystem>();
    if (Object::op_Implicit(Sparks))
    {
        Sparks->Stop();
    }
}

void Livewire2::Update()
{
    VorlaEngine::Transform* transform = get_transform();
    if (!bPlaced)
    {
        // The wire is centred on its place and hangs from its top end.
        auto* renderer = get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
        // Measured before the first turn: the bounds are an axis-aligned box, and a tilted wire
        // would give a different height. Without a renderer the half length is 0 and the wire
        // turns on the spot.
        fHalfLength = Object::op_Implicit(renderer) ? renderer->get_bounds().extents().y : 0.0f;
        vecPivot = transform->get_position() + Vector3(0.0f, fHalfLength, 0.0f);
        bPlaced = true;
    }
    period += VorlaEngine::Time::get_deltaTime();
    const float degrees = SwingDegrees(period);
    const VorlaEngine::Quaternion turn = VorlaEngine::Quaternion::Euler(0.0f, 0.0f, degrees);
    transform->set_rotation(turn);
    // Turning the transform alone would spin the wire about its middle, so the middle is placed
    // anew from the pivot. With a half length of 32 it hangs 32 below the pivot at 0 degrees, and
    // the tip, where the sparks go, 64 below.
    transform->set_position(vecPivot + turn * Vector3(0.0f, -fHalfLength, 0.0f));
    // At the vertical the wire turns at about 14.3 degrees a second, so the half degree window
    // lasts some 0.035 seconds, about two frames at 60 a second.
    if (Enabled && std::fabs(degrees) < kSparkAngle)
    {
        if (Object::op_Implicit(Sparks))
        {
            Sparks->get_transform()->set_position(vecPivot + turn * Vector3(0.0f, -2.0f * fHalfLength, 0.0f));
            Sparks->Play();
        }
        if (Object::op_Implicit(SoundManager::Instance))
        {
            SoundManager::Instance->PlayOnce(Managed::InternString(SceneNames::kZapSound), kSparkVolume);
        }
    }
}

void Livewire2::Switch(LevelObject2* sender, Managed::Object*)
{
    // The sender's UniqueID picks out this wire's own activator; signals from others pass without
    // effect.
    if (Object::op_Implicit(sender) && sender->UniqueID == Activator)
    {
        Enabled = !Enabled;
    }
}

void Livewire2::OnTriggerEnter2D(VorlaEngine::Collider2D* other)
{
    if (!Enabled || !Object::op_Implicit(other))
    {
        return;
    }
    // A critter's wider touch zone is a collider of its own: only the body counts.
    Critter2* critter = other->GetComponentInParent<Critter2>();
    // The Dead test matters because the stay handler comes back here for as long as the contact
    // lasts.
    if (Object::op_Implicit(critter) && !critter->Dead && Object::op_Equality(other, critter->Collider))
    {
        critter->Kill(Game::DeathType::Zapped);
    }
}

// Repeats the entry test during a contact, so a critter that touched the wire while it was off is
// killed once Switch turns it on.
void Livewire2::OnTriggerStay2D(VorlaEngine::Collider2D* other)
{
    OnTriggerEnter2D(other);
}

namespace
{
using W = Livewire2;

Managed::Class* const s_Livewire2 = Managed::ClassBuilder<W>(kGameImage, "Game.Scene", "Livewire2")
                                        .Parent<LevelObject2>()
                                        .Field<&W::period>("period", Managed::kFieldPrivate)
                                        .Field<&W::vecPivot>("vecPivot", Managed::kFieldPrivate)
                                        .Field<&W::fHalfLength>("fHalfLength", Managed::kFieldPrivate)
                                        .Field<&W::bPlaced>("bPlaced", Managed::kFieldPrivate)
                                        .Field<&W::bSubscribed>("bSubscribed", Managed::kFieldPrivate)
                                        .Field<&W::Sparks>("Sparks")
                                        .Method<&W::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                        .Method<&W::Switch>("Switch")
                                        .Method<&W::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                        .Method<&W::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                        .Register();

// Initialised after s_Livewire2 because statics of one source file are set up in order of
// declaration; the class handle has to exist before the record kind is tied to it.
const bool s_Operations = []
{
    RegisterRecordKind<Game::Livewire>(s_Livewire2);
    return true;
}();
} // namespace
} // namespace Game::Scene
