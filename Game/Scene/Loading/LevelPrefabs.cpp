/*
 * Keeps ready-made instances of prefabs in pools and registers the component that owns them with
 * the managed runtime. PoolCreate builds a pool and records its marker in PoolDictionary under the
 * prefab; PoolDequeue and PoolEnqueue find that marker through PoolOf, take an instance from the
 * front of its list and put one back at the end. PoolCreate must therefore run first for a prefab,
 * since the other two do nothing without a pool. The pool state is static, shared by the whole
 * scene, and is set back to null by the reset near the end.
 */
#include "Game/Scene/Loading/LevelPrefabs.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;

LevelPrefabs* LevelPrefabs::Instance = nullptr;
// PoolParent and PoolDictionary belong together: the first PoolCreate sets both, and a new parent
// always comes with a new dictionary.
GameObject* LevelPrefabs::PoolParent = nullptr;
Managed::Dictionary<GameObject*, PoolMarker*>* LevelPrefabs::PoolDictionary = nullptr;

namespace
{
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Creation takes two steps: NewObject makes the managed object, and Construct then runs on it with
// the name.
GameObject* NewGameObject(const std::string& name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object;
}
} // namespace

// Instance is null until this has run, and a component started later replaces an earlier one.
void LevelPrefabs::Start()
{
    Instance = this;
}

// Null stands for three cases alike: no pool created yet, a null prefab, or a prefab without a
// pool. Find returns a pointer to the stored value, hence the extra dereference.
PoolMarker* LevelPrefabs::PoolOf(GameObject* prefab)
{
    if (PoolDictionary == nullptr || prefab == nullptr)
    {
        return nullptr;
    }
    PoolMarker** found = PoolDictionary->Find(prefab);
    return found != nullptr ? *found : nullptr;
}

void LevelPrefabs::PoolCreate(GameObject* prefab, int32_t count, Managed::String* startMethod,
                              Managed::String* endMethod, Managed::Class* type)
{
    // The parent is grabbed into the level container, which the next load destroys. Testing the
    // object rather than the dictionary notices this, and the dictionary is replaced along with
    // the parent because its markers hung below the old one.
    if (!Object::op_Implicit(PoolParent))
    {
        PoolDictionary = Managed::NewDictionary<GameObject*, PoolMarker*>();
        PoolParent = NewGameObject(SceneNames::kPoolParent);
        LevelLoader::Grab(PoolParent);
    }
    if (prefab == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const std::string prefabName = Managed::ToUtf8(prefab->get_name());
    // Checked before the holder is made, so a refused call leaves no empty holder behind. The
    // existing pool keeps its size and methods; the new count is ignored.
    if (PoolOf(prefab) != nullptr)
    {
        Log(SceneNames::kPoolExistsLog + prefabName);
        return;
    }
    GameObject* holder = NewGameObject(prefabName + SceneNames::kPoolHolderSuffix);
    holder->get_transform()->set_parent(PoolParent->get_transform());
    auto* marker = holder->AddComponent<PoolMarker>();
    // The pool is registered before it is filled, so an error while instantiating leaves a pool
    // holding the instances made so far.
    PoolDictionary->Add(prefab, marker);
    marker->Prefab = prefab;
    marker->Type = Object::TypeOf(type);
    marker->StartMethod = startMethod;
    marker->EndMethod = endMethod;
    Log(SceneNames::kPoolCreatedLog + prefabName + " (" + type->namespaze + "." + type->name + ")");
    const VorlaEngine::Vector3 farAway(-1024.0f, -1024.0f, -1024.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        // Instances keep the prefab's own rotation; only the position is replaced.
        auto* made = static_cast<GameObject*>(
            Object::CastTo(Object::Instantiate(prefab, farAway, prefab->get_transform()->get_rotation()),
                           Managed::ClassOf<GameObject>()));
        // The list holds the component of the pool's type, not the game object. The typed
        // PoolDequeue casts the entry straight to T, so T there must be the type the pool was
        // created with.
        marker->Instances->Add(made->GetComponent(marker->Type));
        made->SetActive(false);
        made->get_transform()->set_parent(holder->get_transform());
    }
}

VorlaEngine::Component* LevelPrefabs::PoolDequeue(GameObject* prefab, const VorlaEngine::Vector3* position,
                                                  const VorlaEngine::Quaternion* rotation)
{
    PoolMarker* pool = PoolOf(prefab);
    if (pool == nullptr)
    {
        return nullptr;
    }
    // A pool never grows on demand. With a count of 2, a third take before anything is put back
    // returns null, and the caller has to cope with that.
    if (pool->Instances->Count() == 0)
    {
        Log(SceneNames::kPoolEmptyLog + std::to_string(VorlaEngine::Time::get_time()));
        return nullptr;
    }
    // Taking from the front and returning to the end rotates the instances: with A and B pooled,
    // taking and returning A leaves B, A, so B is next.
    VorlaEngine::Component* instance = (*pool->Instances)[0];
    pool->Instances->RemoveAt(0);
    GameObject* object = instance->get_gameObject();
    // Activation comes before placement, so anything that runs during it still sees the position
    // the instance had before.
    object->SetActive(true);
    // The position decides the mode, and the rotation is then read without a test of its own, so
    // both must be given or neither. A placed instance does not get its start method invoked, even
    // when the pool has one.
    if (position != nullptr)
    {
        object->get_transform()->set_position(*position);
        object->get_transform()->set_rotation(*rotation);
    }
    else if (pool->StartMethod != nullptr && pool->StartMethod->m_Length > 0)
    {
        // Invoke belongs to MonoBehaviour, so a pool with a start method needs a component type
        // derived from it. Pools without one skip the cast.
        auto* behaviour = static_cast<VorlaEngine::MonoBehaviour*>(
            Object::CastTo(instance, Managed::ClassOf<VorlaEngine::MonoBehaviour>()));
        behaviour->Invoke(pool->StartMethod, 0.0f);
    }
    return instance;
}

// The caller must name the prefab the instance was taken from and pass the pooled component
// itself, as neither is compared with the pool. Each instance should come back once: a second
// return would list it twice and hand it to two takers. Its parent and position are left as they
// are.
void LevelPrefabs::PoolEnqueue(GameObject* sourcePrefab, VorlaEngine::Component* behaviour)
{
    PoolMarker* pool = PoolOf(sourcePrefab);
    if (pool == nullptr || behaviour == nullptr)
    {
        return;
    }
    pool->Instances->Add(behaviour);
    behaviour->get_gameObject()->SetActive(false);
}

namespace
{
using L = LevelPrefabs;

// Only the references are dropped; no game object is destroyed here. With PoolParent null, the
// next PoolCreate starts over with a new parent and dictionary.
const GameStaticsReset s_Reset(
    []
    {
        L::Instance = nullptr;
        L::PoolParent = nullptr;
        L::PoolDictionary = nullptr;
    });

// Registration happens during static initialization, as the initializer of this constant. Each
// name is paired with its member by hand, so a renamed or added field needs its line here changed
// too. Of the pool methods only PoolEnqueue is registered; the creating and taking ones are
// reached from C++.
Managed::Class* const s_LevelPrefabs =
    Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LevelPrefabs")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<L*>("Instance", &L::Instance)
        .Field<&L::Background>("Background")
        .Field<&L::Bomb>("Bomb")
        .Field<&L::BombStationary>("BombStationary")
        .Field<&L::BubbleMaker>("BubbleMaker")
        .Field<&L::ButtonLight>("ButtonLight")
        .Field<&L::ButtonOneTouch>("ButtonOneTouch")
        .Field<&L::ButtonPressure>("ButtonPressure")
        .Field<&L::Buzzsaw>("Buzzsaw")
        .Field<&L::BuzzsawSmall>("BuzzsawSmall")
        .Field<&L::Cleanup>("Cleanup")
        .Field<&L::ColoredBlock>("ColoredBlock")
        .Field<&L::Critters>("Critters")
        .Field<&L::DecalManager>("DecalManager")
        .Field<&L::Elevator>("Elevator")
        .Field<&L::Explosion>("Explosion")
        .Field<&L::ExplosionNonLethal>("ExplosionNonLethal")
        .Field<&L::Fan>("Fan")
        .Field<&L::Fire>("Fire")
        .Field<&L::FireCritter>("FireCritter")
        .Field<&L::FireNew>("FireNew")
        .Field<&L::Glass>("Glass")
        .Field<&L::InfoPoint>("InfoPoint")
        .Field<&L::HateBot>("HateBot")
        .Field<&L::LightSourceBeam>("LightSourceBeam")
        .Field<&L::LightSourceOrb>("LightSourceOrb")
        .Field<&L::OilDrum>("OilDrum")
        .Field<&L::Postcard>("Postcard")
        .Field<&L::RulesSP>("RulesSP")
        .Field<&L::SolidObjects>("SolidObjects")
        .Field<&L::Spikes>("Spikes")
        .Field<&L::Spring>("Spring")
        .Field<&L::StopSign>("StopSign")
        .Field<&L::Target>("Target")
        .Field<&L::TutorialSP>("TutorialSP")
        .Field<&L::UtilityBox>("UtilityBox")
        .Field<&L::Zapper>("Zapper")
        .Field<&L::Ammo>("Ammo")
        .Field<&L::AmmoCreator>("AmmoCreator")
        .Field<&L::Bullseye>("Bullseye")
        .Field<&L::ElevatorDoor>("ElevatorDoor")
        .Field<&L::ElevatorRope>("ElevatorRope")
        .Field<&L::Livewire>("Livewire")
        .Field<&L::PhysObject>("PhysObject")
        .Field<&L::Powerup>("Powerup")
        .Field<&L::StopBlock>("StopBlock")
        .Field<&L::WaterPipe>("WaterPipe")
        .Field<&L::SelectionMaterial>("SelectionMaterial")
        .Field<&L::SpriteBasicWhite>("SpriteBasicWhite")
        .Field<&L::FXBloodDecalSplash>("FXBloodDecalSplash")
        .Field<&L::FXBloodSpackler>("FXBloodSpackler")
        .Field<&L::FireFlamethrower>("FireFlamethrower")
        .Field<&L::FXLeaves>("FXLeaves")
        .Field<&L::FXSnowfall>("FXSnowfall")
        .Field<&L::FXRainfall>("FXRainfall")
        .Field<&L::FXFireflies>("FXFireflies")
        .Field<&L::FXSparkleBox>("FXSparkleBox")
        .Field<&L::FXFoglight>("FXFoglight")
        .Field<&L::MaskLightFog>("MaskLightFog")
        .Field<&L::MaskHeat>("MaskHeat")
        .Field<&L::PostProcessingTemplates>("PostProcessingTemplates")
        .Field<&L::OpenSaveFileBox>("OpenSaveFileBox")
        .Method<&L::Start>("Start", Managed::kMethodPrivate)
        .Method<&L::Update>("Update", Managed::kMethodPrivate)
        .StaticField<GameObject*>("PoolParent", &L::PoolParent)
        .StaticField<Managed::Dictionary<GameObject*, PoolMarker*>*>("PoolDictionary", &L::PoolDictionary)
        .Method<&L::PoolEnqueue>("PoolEnqueue")
        .Register();
} // namespace
} // namespace Game::Scene
