/*
 * Gives the boss robot's prefab the components and child objects it fights with, and stores
 * references to them on the HateBot2 and its attack modules. WireBoss is the entry point: it sets
 * up the body, smoke and voices, then adds each module disabled and hands most of them an
 * attachment built by a helper above. The attachments are switched off last and are found by child
 * name, so the names the helpers give and those in the final list must agree.
 */
#include "Game/Scene/Front/BossPrefab.h"

#include "Game/Scene/Front/ScenePrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Buzzsaw2.h"
#include "Game/Scene/Play/FlamethrowerFlames.h"
#include "Game/Scene/Play/HB_Buzzsaw.h"
#include "Game/Scene/Play/HB_Drill.h"
#include "Game/Scene/Play/HB_Flamethrower.h"
#include "Game/Scene/Play/HB_Rampaging.h"
#include "Game/Scene/Play/HB_Timebomb.h"
#include "Game/Scene/Play/HB_Zapper.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/Zapper2.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string_view>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// Each attack's suffix to the robot's animator state prefixes.
constexpr const char* kTimebombSuffix = SceneNames::kBossAttackSuffixes[0];
// Each index must match the order of kBossAttackSuffixes, or an attack would get another one's
// animation states.
constexpr const char* kDrillSuffix = SceneNames::kBossAttackSuffixes[1];
constexpr const char* kBuzzsawSuffix = SceneNames::kBossAttackSuffixes[2];
constexpr const char* kZapperSuffix = SceneNames::kBossAttackSuffixes[3];
constexpr const char* kFlamethrowerSuffix = SceneNames::kBossAttackSuffixes[4];
constexpr const char* kRampagingSuffix = SceneNames::kBossAttackSuffixes[5];

// The saw at the end of the arm, the drill's tip under the robot, the flames' reach along the nozzle.
constexpr float kArmLength = 176.0f;
// Negative heights lie below the robot's centre.
constexpr float kDrillTipY = -128.0f;
constexpr float kFlameReach = 256.0f;
constexpr float kShieldRadius = 112.0f;
constexpr float kZapperY = -112.0f;

// Takes the parent's layer at the time of the call; a later change of layer on the parent does not
// reach the child. The position is local to the parent.
GameObject* Child(const char* name, GameObject* parent, Vector3 at = Vector3(0.0f, 0.0f, 0.0f))
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->set_layer(parent->get_layer());
    object->get_transform()->SetParent(parent->get_transform(), false);
    object->get_transform()->set_localPosition(at);
    return object;
}

// Looks at direct children only and returns the first match, or null when there is none.
GameObject* ChildNamed(GameObject* prefab, std::string_view name)
{
    VorlaEngine::Transform* transform = prefab->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        GameObject* child = transform->GetChild(i)->get_gameObject();
        if (Managed::ToUtf8(child->get_name()) == name)
        {
            return child;
        }
    }
    return nullptr;
}

// Does not play by itself when the object wakes; something has to start it.
VorlaEngine::AudioSource* Source(GameObject* object, bool loop)
{
    auto* source = object->AddComponent<VorlaEngine::AudioSource>();
    source->set_playOnAwake(false);
    source->set_loop(loop);
    return source;
}

VorlaEngine::ParticleSystem* Emitter(const char* name, GameObject* parent, Vector3 at = Vector3(0.0f, 0.0f, 0.0f))
{
    auto* system = Child(name, parent, at)->AddComponent<VorlaEngine::ParticleSystem>();
    system->set_playOnAwake(false);
    return system;
}

// T needs an AnimSuffix field. The module comes back switched off, so adding all of them does not
// start their updates together.
template <class T>
T* Attack(GameObject* prefab, const char* suffix)
{
    T* attack = prefab->AddComponent<T>();
    attack->AnimSuffix = Managed::NewString(suffix);
    attack->set_enabled(false);
    return attack;
}

// The empty arm sits at the robot's centre and the blade hangs 176 below it, so turning the arm
// swings the blade round a circle of that radius.
GameObject* SawArm(GameObject* prefab, PrefabArtSource& art)
{
    GameObject* arm = Child("Rotator", prefab);
    PrefabDescription saw = SawPrefab("Buzzsaw", {"sceneBuzzsaw", 128, 128, true});
    // The blade goes on the robot's layer, unlike the zapper, which keeps the layer of its own
    // description.
    saw.layer = prefab->get_layer();
    // If no blade is built, the arm is still returned, without one.
    if (GameObject* blade = BuildPrefab(arm, saw, art))
    {
        blade->get_transform()->set_localPosition(Vector3(0.0f, -kArmLength, 0.0f));
    }
    return arm;
}

GameObject* DrillPart(GameObject* prefab)
{
    GameObject* drill = Child("Drill", prefab);
    // With a box 64 high centred here, the tip covers the stretch from 96 to 160 below the robot's
    // centre.
    GameObject* tip = Child("DrillBit", drill, Vector3(0.0f, kDrillTipY, 0.0f));
    auto* box = tip->AddComponent<VorlaEngine::BoxCollider2D>();
    box->set_size(Vector2(48.0f, 64.0f));
    box->set_isTrigger(true);
    tip->AddComponent<HB_DrillBit>()->AudioSource = Source(tip, false);
    return drill;
}

GameObject* FlamethrowerPart(GameObject* prefab, HB_Flamethrower* attack)
{
    GameObject* nozzle = Child("Flamethrower", prefab);
    // One source for single sounds and one that loops, added in that order; neither is handed to
    // the module here.
    Source(nozzle, false);
    Source(nozzle, true);
    attack->SparkEmitter = Emitter("Sparks", nozzle);
    attack->FlameEmitter = Emitter("FlameJet", nozzle);
    GameObject* jet = Child("Flames", nozzle);
    auto* box = jet->AddComponent<VorlaEngine::BoxCollider2D>();
    box->set_size(Vector2(kFlameReach, 64.0f));
    // Shifting the box by half its length makes it start at the nozzle: 256 wide and centred on
    // 128, it covers 0 to 256 along x.
    box->set_offset(Vector2(kFlameReach * 0.5f, 0.0f));
    box->set_isTrigger(true);
    jet->AddComponent<FlamethrowerFlames>()->BurnHPPerSecond = 1.0f;
    return nozzle;
}

GameObject* ShieldPart(GameObject* prefab)
{
    GameObject* shield = Child("Shield", prefab);
    auto* circle = shield->AddComponent<VorlaEngine::CircleCollider2D>();
    circle->set_radius(kShieldRadius);
    // As a trigger the shield reports overlaps without pushing bodies away.
    circle->set_isTrigger(true);
    shield->AddComponent<HB_Shield>();
    return shield;
}

GameObject* ZapperPart(GameObject* prefab, PrefabArtSource& art)
{
    // On the default layer like a placed zapper: its beam stops on the critters' layer, where the robot
    // is, and must not stop on its own box.
    PrefabDescription description = ZapperPrefab();
    // The name comes from the description and not from this code; it has to be Zapper for WireBoss
    // to find the object and switch it off.
    GameObject* zapper = BuildPrefab(prefab, description, art);
    if (zapper == nullptr)
    {
        return nullptr;
    }
    // Its beam runs along its up axis: turned over, it zaps what is below the robot.
    zapper->get_transform()->set_localPosition(Vector3(0.0f, kZapperY, 0.0f));
    zapper->get_transform()->set_localRotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 180.0f));
    if (auto* beam = zapper->GetComponent<Zapper2>())
    {
        beam->Enabled = true;
    }
    return zapper;
}
} // namespace

void WireBoss(GameObject* prefab, HateBot2* boss, PrefabArtSource& art)
{
    if (auto* body = prefab->GetComponent<VorlaEngine::Rigidbody2D>())
    {
        body->set_gravityScale(0.0f);
        body->set_fixedAngle(true);
    }
    if (auto* collider = prefab->GetComponent<VorlaEngine::Collider2D>())
    {
        // Bounces keep the full speed and walls do not brake the robot: the collision callback then
        // sees the reflected velocity.
        collider->set_sharedMaterial(NewPhysicsMaterial("BossBounce", 0.0f, 1.0f));
    }
    // Either child may be absent, but one that is found must carry a ParticleSystem.
    boss->EmitterSmall = ChildNamed(prefab, "EmitterSmall");
    boss->EmitterLarge = ChildNamed(prefab, "EmitterLarge");
    for (GameObject* smoke : {boss->EmitterSmall, boss->EmitterLarge})
    {
        if (smoke != nullptr)
        {
            smoke->GetComponent<VorlaEngine::ParticleSystem>()->set_playOnAwake(false);
        }
    }
    // The renderer has to be assigned before this call; the sprite it shows now is kept as the
    // logo.
    if (boss->HateLogoRenderer != nullptr)
    {
        boss->HateLogo = boss->HateLogoRenderer->get_sprite();
    }
    boss->Animator = prefab->GetComponent<VorlaEngine::Animator>();
    // Looked up before the hit and dying sources join the same object, since the lookup could
    // otherwise return one of those.
    boss->SFXPhrase = prefab->GetComponent<VorlaEngine::AudioSource>();
    if (boss->SFXPhrase == nullptr)
    {
        boss->SFXPhrase = Source(prefab, true);
    }
    boss->SFXPhrase->set_loop(true);
    boss->SFXHit = Source(prefab, false);
    boss->SFXDying = Source(prefab, false);

    Attack<HB_Timebomb>(prefab, kTimebombSuffix);
    Attack<HB_Drill>(prefab, kDrillSuffix)->Drill = DrillPart(prefab);
    Attack<HB_Buzzsaw>(prefab, kBuzzsawSuffix)->Rotator = SawArm(prefab, art);
    Attack<HB_Zapper>(prefab, kZapperSuffix)->Zapper = ZapperPart(prefab, art);
    // Kept in a variable because the helper also writes the spark and flame emitters into the
    // module.
    auto* flamethrower = Attack<HB_Flamethrower>(prefab, kFlamethrowerSuffix);
    flamethrower->Flamethrower = FlamethrowerPart(prefab, flamethrower);
    Attack<HB_Rampaging>(prefab, kRampagingSuffix)->Shield = ShieldPart(prefab);
    // Runs once everything is built and skips a missing part, which covers a zapper that came back
    // null.
    for (const char* part : {"Rotator", "Drill", "Flamethrower", "Shield", "Zapper"})
    {
        if (GameObject* attachment = ChildNamed(prefab, part))
        {
            attachment->SetActive(false);
        }
    }
}
} // namespace Game::Scene
