#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Component;
class GameObject;
class Material;
class Sprite;
} // namespace VorlaEngine

namespace Game::Scene
{
class PoolMarker;

// The scene generation's prefab pools: one hidden holder per prefab under PoolParent, its instances
// made up front far away and kept inactive, so taking one costs an activation, not an instantiation.
//
// The scene's one holder also carries a prefab per object kind the load creates.
class LevelPrefabs : public VorlaEngine::MonoBehaviour
{
public:
    static LevelPrefabs* Instance;

    VorlaEngine::GameObject* Background;
    VorlaEngine::GameObject* Bomb;
    VorlaEngine::GameObject* BombStationary;
    VorlaEngine::GameObject* BubbleMaker;
    VorlaEngine::GameObject* ButtonLight;
    VorlaEngine::GameObject* ButtonOneTouch;
    VorlaEngine::GameObject* ButtonPressure;
    VorlaEngine::GameObject* Buzzsaw;
    VorlaEngine::GameObject* BuzzsawSmall;
    VorlaEngine::GameObject* Cleanup;
    VorlaEngine::GameObject* ColoredBlock;
    Managed::ArrayOf<VorlaEngine::GameObject*>* Critters;
    VorlaEngine::GameObject* DecalManager;
    VorlaEngine::GameObject* Elevator;
    VorlaEngine::GameObject* Explosion;
    VorlaEngine::GameObject* ExplosionNonLethal;
    VorlaEngine::GameObject* Fan;
    VorlaEngine::GameObject* Fire;
    VorlaEngine::GameObject* FireCritter;
    VorlaEngine::GameObject* FireNew;
    VorlaEngine::GameObject* Glass;
    VorlaEngine::GameObject* InfoPoint;
    VorlaEngine::GameObject* HateBot;
    VorlaEngine::GameObject* LightSourceBeam;
    VorlaEngine::GameObject* LightSourceOrb;
    VorlaEngine::GameObject* OilDrum;
    VorlaEngine::GameObject* Postcard;
    VorlaEngine::GameObject* RulesSP;
    Managed::ArrayOf<VorlaEngine::GameObject*>* SolidObjects;
    VorlaEngine::GameObject* Spikes;
    VorlaEngine::GameObject* Spring;
    VorlaEngine::GameObject* StopSign;
    VorlaEngine::GameObject* Target;
    VorlaEngine::GameObject* TutorialSP;
    VorlaEngine::GameObject* UtilityBox;
    VorlaEngine::GameObject* Zapper;
    // The kinds the campaign places that the registry above has no reference for.
    VorlaEngine::GameObject* Ammo;
    VorlaEngine::GameObject* AmmoCreator;
    VorlaEngine::GameObject* Bullseye;
    VorlaEngine::GameObject* ElevatorDoor;
    VorlaEngine::GameObject* ElevatorRope;
    VorlaEngine::GameObject* Livewire;
    VorlaEngine::GameObject* PhysObject;
    VorlaEngine::GameObject* Powerup;
    VorlaEngine::GameObject* StopBlock;
    VorlaEngine::GameObject* WaterPipe;
    VorlaEngine::Material* SelectionMaterial;
    // A plain white sprite.
    VorlaEngine::Sprite* SpriteBasicWhite;
    VorlaEngine::GameObject* FXBloodDecalSplash;
    VorlaEngine::GameObject* FXBloodSpackler;
    VorlaEngine::GameObject* FireFlamethrower;
    VorlaEngine::GameObject* FXLeaves;
    VorlaEngine::GameObject* FXSnowfall;
    VorlaEngine::GameObject* FXRainfall;
    VorlaEngine::GameObject* FXFireflies;
    VorlaEngine::GameObject* FXSparkleBox;
    VorlaEngine::GameObject* FXFoglight;
    VorlaEngine::GameObject* MaskLightFog;
    VorlaEngine::GameObject* MaskHeat;
    VorlaEngine::GameObject* PostProcessingTemplates;
    VorlaEngine::GameObject* OpenSaveFileBox;

    void Start();

    void Update() {}

    static VorlaEngine::GameObject* PoolParent;
    static Managed::Dictionary<VorlaEngine::GameObject*, PoolMarker*>* PoolDictionary;

    // A second pool of one prefab is refused with a log line; a count of 0 or less makes none.
    template <class T>
    static void PoolCreate(VorlaEngine::GameObject* prefab, int32_t count, Managed::String* startMethod,
                           Managed::String* endMethod)
    {
        PoolCreate(prefab, count, startMethod, endMethod, Managed::ClassOf<T>());
    }

    // Null without a pool (silently) or when the pool is empty (with a log line). The instance is
    // activated and its start method, when set, invoked on it by name after no delay.
    template <class T>
    static T* PoolDequeue(VorlaEngine::GameObject* prefab)
    {
        return reinterpret_cast<T*>(PoolDequeue(prefab, nullptr, nullptr));
    }

    // As above, placed and turned instead of started.
    template <class T>
    static T* PoolDequeue(VorlaEngine::GameObject* prefab, VorlaEngine::Vector3 position,
                          VorlaEngine::Quaternion rotation)
    {
        return reinterpret_cast<T*>(PoolDequeue(prefab, &position, &rotation));
    }

    // Puts the instance back at the end of its prefab's queue and deactivates it; nothing without a
    // pool of that prefab.
    static void PoolEnqueue(VorlaEngine::GameObject* sourcePrefab, VorlaEngine::Component* behaviour);

    static void PoolCreate(VorlaEngine::GameObject* prefab, int32_t count, Managed::String* startMethod,
                           Managed::String* endMethod, Managed::Class* type);
    static VorlaEngine::Component* PoolDequeue(VorlaEngine::GameObject* prefab, const VorlaEngine::Vector3* position,
                                               const VorlaEngine::Quaternion* rotation);

private:
    static PoolMarker* PoolOf(VorlaEngine::GameObject* prefab);
};
} // namespace Game::Scene
