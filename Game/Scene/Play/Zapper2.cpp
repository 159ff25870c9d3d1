/*
 * Runs a beam that kills critters and sets off explosives along its line, and keeps its collider,
 * line and end particles as long as the beam. Start finds the parts, measures the beam and applies
 * the on or off state; each Update animates the texture and casts again. AdjustExtents sets Length
 * and vecEndPoint, which AdjustLineRenderer and the texture scale use, so it has to run before
 * them. Active and sfx are shared by all zappers: one hum plays for them together and pauses when
 * the count falls to 0. ZapperTrigger kills critters that enter a trigger collider.
 */
#include "Game/Scene/Play/Zapper2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/BreakableObject2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RaycastHit2D;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Count of zappers switched on in the level, kept by SetEnabled.
int32_t Zapper2::Active = 0;
VorlaEngine::AudioSource* Zapper2::sfx = nullptr;

namespace
{
// Compares addresses only, so a collider in the list is not touched again.
bool Handled(const std::vector<VorlaEngine::Collider2D*>& handled, VorlaEngine::Collider2D* collider)
{
    return std::find(handled.begin(), handled.end(), collider) != handled.end();
}

// The first hit along the beam that the chain has not handled yet; no collider when there is none.
RaycastHit2D FirstUnhandled(Vector2 from, Vector2 to, int32_t mask,
                            const std::vector<VorlaEngine::Collider2D*>& handled)
{
    // The first cast of a chain has nothing to skip, so the single nearest hit is enough. Later
    // casts need the whole list to look past the handled colliders.
    if (handled.empty())
    {
        return VorlaEngine::Physics2D::Linecast(from, to, mask);
    }
    Managed::ArrayOf<RaycastHit2D>* hits = VorlaEngine::Physics2D::LinecastAll(from, to, mask);
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
    {
        if (!Handled(handled, (*hits)[i].get_collider()))
        {
            return (*hits)[i];
        }
    }
    // A hit without a collider tells the caller that the beam runs its full reach.
    return RaycastHit2D();
}
} // namespace

void Zapper2::Construct(Zapper2* self)
{
    // The base goes first, then the zapper's own defaults: 8 texture frames shown at 12 per
    // second.
    LevelObject2::Construct(self);
    self->Framerate = 12.0f;
    self->Frames = 8;
}

void Zapper2::Start()
{
    // As Start can run more than once, bSubscribed keeps the zapper to a single subscription.
    // Outside a running level it does not listen at all.
    if (!bSubscribed && LevelLoader::CheckState(this) == ObjectState::Ingame)
    {
        InputOutput::Subscribe(Managed::InternString(SceneNames::kZapperSwitchSignal),
                               InputOutput::Handler(AsObject(), Managed::ClassOf<Zapper2>(), "Switch"));
        bSubscribed = true;
    }
    transform = get_transform();
    // The beam's box sits on the first child. Without a child Collider is null, and the code below
    // skips it.
    Collider =
        transform->get_childCount() > 0 ? transform->GetChild(0)->GetComponent<VorlaEngine::BoxCollider2D>() : nullptr;
    // A random first frame, so that neighbouring beams need not flicker in step.
    vecTexOffset.y = float(VorlaEngine::Random::Range(0, Frames)) * kFrameStep;
    LineRenderer = GetComponentInChildren<VorlaEngine::LineRenderer>();
    ExtentEmitters = GetComponentsInChildren<VorlaEngine::ParticleSystem>();
    // The line is drawn to the end point that this cast finds, so the order matters.
    AdjustExtents();
    AdjustLineRenderer();
    // The first zapper to start without a live hum creates it and begins the count at 0. This has
    // to come before SetEnabled, which adds this zapper to the count.
    if (LevelLoader::LevelCurrent != nullptr && !Object::op_Implicit(sfx))
    {
        Active = 0;
        sfx = Object::op_Implicit(SoundManager::Instance)
                  ? SoundManager::Instance->CreateLooped(Managed::InternString(SceneNames::kZapperHum), 0.15f, 1.0f)
                  : nullptr;
    }
    SetEnabled();
}

// Casts from the zapper along its up direction and fits the beam to the first hit. When the hit is
// a critter or an explosive, it is dealt with and the cast repeats past it, so one call can clear
// several targets. For a critter in front of a wall, the first pass kills the critter and the
// second ends the beam at the wall.
void Zapper2::AdjustExtents()
{
    std::vector<VorlaEngine::Collider2D*> handled;
    const Vector3 position = transform->get_position();
    const Vector2 from(position.x, position.y);
    const Vector3 far = position + transform->get_up() * kReach;
    const Vector2 to(far.x, far.y);
    for (;;)
    {
        ++checks;
        // Remembered before the box is resized below, for ResetCollider. On a repeated pass this
        // is the box the pass before has set.
        if (Object::op_Implicit(Collider))
        {
            const Vector2 size = Collider->get_size();
            const Vector2 offset = Collider->get_offset();
            vecDefaultColliderInfo = VorlaEngine::Vector4(size.x, size.y, offset.x, offset.y);
        }
        const RaycastHit2D hit = FirstUnhandled(from, to, CollideWith.get_value(), handled);
        VorlaEngine::Collider2D* struck = hit.get_collider();
        if (Object::op_Implicit(struck))
        {
            const Vector2 point = hit.get_point();
            Length = (point - from).magnitude();
            vecEndPoint = Vector3(point.x, point.y, 0.0f);
        }
        else
        {
            // Nothing struck: the beam ends at its full reach.
            Length = kReach;
            vecEndPoint = far;
        }
        // The first two emitters, where present, mark the beam's far end; further ones keep their
        // places.
        for (int32_t i = 1; ExtentEmitters != nullptr && i >= 0; --i)
        {
            if (i < ExtentEmitters->Length() && Object::op_Implicit((*ExtentEmitters)[i]))
            {
                (*ExtentEmitters)[i]->get_transform()->set_position(vecEndPoint);
            }
        }
        if (Object::op_Implicit(Collider))
        {
            // The width stays. The offset is half the length because a box is placed by its
            // middle: with Length 120 the offset is 60, and the box covers 0 to 120.
            Collider->set_size(Vector2(Collider->get_size().x, Length));
            Collider->set_offset(Vector2(Collider->get_offset().x, Length * 0.5f));
        }
        // Before the first Update the cast only measures, so Start does not kill or blow up
        // anything.
        if (!bIsLive)
        {
            return;
        }
        bool again = false;
        // SetEnabled switches this collider with the zapper, so a zapper that is off still
        // measures its beam but harms nothing.
        if (Object::op_Implicit(Collider) && Collider->get_enabled())
        {
            // The components are looked for on the struck collider's own object, not on its
            // parents or children.
            testCrit = Object::op_Implicit(struck) ? struck->GetComponent<Critter2>() : nullptr;
            testObj = Object::op_Implicit(struck) ? struck->GetComponent<LevelObject2>() : nullptr;
            // A critter goes before the explosive test, so an explosive critter is zapped. An
            // explosive with a BreakableObject2 is left alone and blocks the beam as a wall does.
            if (Object::op_Implicit(testCrit))
            {
                testCrit->Kill(Game::DeathType::Zapped);
                again = true;
            }
            else if (Object::op_Implicit(testObj) && testObj->IsExplosive &&
                     !Object::op_Implicit(struck->GetComponent<BreakableObject2>()))
            {
                testObj->HandleExplosion();
                again = true;
            }
        }
        // kMaxCasts bounds the chain. When it is reached, the beam ends at the last target struck.
        if (!again || checks >= kMaxCasts)
        {
            break;
        }
        // Without this the next cast could find the same collider again and deal with it twice.
        handled.push_back(struck);
    }
    // The count covers one chain, so the next frame starts its own.
    checks = 0;
}

void Zapper2::AdjustLineRenderer()
{
    if (!Object::op_Implicit(LineRenderer))
    {
        return;
    }
    if (VorlaEngine::Material* material = LineRenderer->get_material())
    {
        // Read back for the vertical scale; Update replaces the horizontal one and writes both.
        vecTexScale = material->get_mainTextureScale();
    }
    LineRenderer->SetWidth(kBeamWidth, kBeamWidth);
    LineRenderer->SetVertexCount(2);
    LineRenderer->SetPosition(0, Vector3(0.0f, 0.0f, 0.0f));
    // Both points are in the renderer's own space: the beam starts at the origin and runs up by
    // the distance to the end point.
    LineRenderer->SetPosition(1, Vector3(0.0f, (vecEndPoint - transform->get_position()).magnitude(), 0.0f));
}

void Zapper2::Update()
{
    VorlaEngine::Material* material = Object::op_Implicit(LineRenderer) ? LineRenderer->get_material() : nullptr;
    // The repeat count grows with the beam, so the texture keeps its proportions. Length is still
    // that of the previous cast here, since the new one comes at the end of Update.
    vecTexScale.x = Length * kTextureRepeat;
    if (material != nullptr)
    {
        material->set_mainTextureScale(vecTexScale);
    }
    timer += VorlaEngine::Time::get_deltaTime();
    // At 12 frames per second a step is due after about 0.083 s. The timer restarts from 0, so a
    // long frame moves the texture one step only.
    if (timer >= 1.0f / Framerate)
    {
        timer = 0.0f;
        vecTexOffset.y += kFrameStep;
        if (vecTexOffset.y == 1.0f)
        {
            vecTexOffset.y = 0.0f;
        }
        if (material != nullptr)
        {
            material->set_mainTextureOffset(vecTexOffset);
        }
    }
    // From here on the casts kill; set before the cast so that this frame's already does.
    bIsLive = true;
    AdjustExtents();
    AdjustLineRenderer();
}

// Brings the count, line, collider, hum and particles in line with Enabled. The collider's old
// state tells whether the zapper was on before, so it has to be read before the collider is
// switched further down.
void Zapper2::SetEnabled()
{
    const bool level = LevelLoader::LevelCurrent != nullptr;
    if (level)
    {
        if (Enabled)
        {
            ++Active;
        }
        else if (Object::op_Implicit(Collider) && Collider->get_enabled())
        {
            // Counted off only if the collider was still on, so a second call while off takes
            // nothing away. The clamp keeps the count from going below 0.
            Active = std::clamp(Active - 1, 0, 9999);
        }
    }
    if (Object::op_Implicit(LineRenderer))
    {
        LineRenderer->set_enabled(Enabled);
    }
    if (Object::op_Implicit(Collider))
    {
        Collider->set_enabled(Enabled);
    }
    if (Object::op_Implicit(sfx))
    {
        // With two zappers on, switching one off leaves Active at 1 and the hum goes on; the
        // second brings it to 0 and pauses it. A hum already playing is not started again.
        if (!sfx->get_isPlaying() && Enabled)
        {
            SoundManager::PlayExisting(sfx, 0.15f);
        }
        else if (!Enabled && Active == 0)
        {
            sfx->Pause();
        }
    }
    if (level)
    {
        for (int32_t i = 0; ExtentEmitters != nullptr && i < ExtentEmitters->Length(); ++i)
        {
            VorlaEngine::ParticleSystem* emitter = (*ExtentEmitters)[i];
            if (!Object::op_Implicit(emitter))
            {
                continue;
            }
            if (Enabled)
            {
                emitter->Play();
            }
            else
            {
                emitter->Stop();
            }
        }
    }
}

void Zapper2::Switch(LevelObject2* sender, Managed::Object*)
{
    if (Object::op_Implicit(sender) && Activator == sender->UniqueID)
    {
        // Flipping the flag alone would leave the collider, the count and the hum as they were, so
        // SetEnabled follows at once.
        Enabled = !Enabled;
        SetEnabled();
    }
}

void Zapper2::ResetCollider()
{
    if (Object::op_Implicit(Collider))
    {
        // x and y hold the size, z and w the offset, as AdjustExtents stored them.
        Collider->set_size(Vector2(vecDefaultColliderInfo.x, vecDefaultColliderInfo.y));
        Collider->set_offset(Vector2(vecDefaultColliderInfo.z, vecDefaultColliderInfo.w));
    }
}

void ZapperTrigger::OnTriggerEnter2D(VorlaEngine::Collider2D* other)
{
    if (!Object::op_Implicit(other))
    {
        return;
    }
    // The collider may sit above or below the critter in the hierarchy, so the children are
    // searched first and then the parents.
    testCrit = other->GetComponentInChildren<Critter2>();
    if (!Object::op_Implicit(testCrit))
    {
        testCrit = other->GetComponentInParent<Critter2>();
    }
    // A critter with several colliders can enter more than once; Dead keeps it from being killed
    // again.
    if (Object::op_Implicit(testCrit) && !testCrit->Dead)
    {
        testCrit->Kill(Game::DeathType::Zapped);
    }
}

namespace
{
Game::LevelObject* ZapperRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::Zapper*>(Managed::NewObject(Managed::ClassOf<Game::Zapper>()));
    Game::Zapper::Construct(record);
    return record;
}

// The editor's turn and toggle: started again, with the beam box as it was before the cast.
void RestartInEditor(LevelObject2* self)
{
    auto* zapper = static_cast<Zapper2*>(self);
    // Start casts anew from the turned position and applies Enabled; the box is put back after it,
    // because the cast has stretched it.
    zapper->Start();
    zapper->ResetCollider();
}

using Z = Zapper2;
using T = ZapperTrigger;

Managed::Class* const s_Zapper2 =
    Managed::ClassBuilder<Z>(kGameImage, "Game.Scene", "Zapper2")
        .Parent<LevelObject2>()
        .Constructor<&Z::Construct>()
        .Field<&Z::Framerate>("Framerate")
        .Field<&Z::Frames>("Frames")
        .Field<&Z::timer>("timer", Managed::kFieldPrivate)
        .Field<&Z::Length>("Length")
        .Field<&Z::CollideWith>("CollideWith")
        .Field<&Z::transform>("transform", Managed::kFieldPrivate)
        .Field<&Z::Collider>("Collider")
        .Field<&Z::LineRenderer>("LineRenderer")
        .Field<&Z::vecEndPoint>("vecEndPoint", Managed::kFieldPrivate)
        .Field<&Z::vecDefaultColliderInfo>("vecDefaultColliderInfo", Managed::kFieldPrivate)
        .Field<&Z::ExtentEmitters>("ExtentEmitters")
        .Field<&Z::bSubscribed>("bSubscribed", Managed::kFieldPrivate)
        .Field<&Z::vecTexScale>("vecTexScale", Managed::kFieldPrivate)
        .Field<&Z::vecTexOffset>("vecTexOffset", Managed::kFieldPrivate)
        .Field<&Z::bIsLive>("bIsLive", Managed::kFieldPrivate)
        .Field<&Z::checks>("checks", Managed::kFieldPrivate)
        .Field<&Z::testCrit>("testCrit", Managed::kFieldPrivate)
        .Field<&Z::testObj>("testObj", Managed::kFieldPrivate)
        .StaticField<int32_t>("Active", &Zapper2::Active)
        .StaticField<VorlaEngine::AudioSource*>("sfx", &Zapper2::sfx)
        .Method<&Z::Start>("Start", Managed::kMethodPrivate)
        .Method<&Z::Update>("Update", Managed::kMethodPrivate)
        .Method<&Z::SetEnabled>("SetEnabled")
        .Method<&Z::Switch>("Switch")
        .Method<&Z::ResetCollider>("ResetCollider")
        .Method<&Z::AdjustExtents>("AdjustExtents", Managed::kMethodPrivate)
        .Method<&Z::AdjustLineRenderer>("AdjustLineRenderer", Managed::kMethodPrivate)
        .Register();

Managed::Class* const s_ZapperTrigger = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "ZapperTrigger")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&T::testCrit>("testCrit")
                                            .Method<&T::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                            .Register();

// Turning and toggling in the editor share one restart. The registration needs s_Zapper2, so it
// stays below it.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &ZapperRecord;
    operations.RotateInEditor = &RestartInEditor;
    operations.ToggleInEditor = &RestartInEditor;
    LevelObject2::RegisterOperations(s_Zapper2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
