// The terrain collider's module: its class replaces the class table's stand-in, and the module
// interface that lets the terrain manager give a new terrain game object its collider lives from
// engine initialisation to shutdown.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ITerrainPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
class TerrainPhysicsModule final : public ITerrainPhysics
{
public:
    // The collider is looked up by class name and then cast, so a failed creation and a component
    // of another type both end as null, and no data is assigned.
    void AddTerrainCollider(Vorla::GameObject& gameObject, Object* terrainData) override
    {
        auto* collider = dynamic_cast<TerrainCollider*>(AddComponentByName(gameObject, "TerrainCollider", nullptr));
        if (collider != nullptr)
        {
            // The data travels as an instance id; null terrain data becomes id 0, an empty
            // reference.
            collider->SetTerrainData(PPtr<TerrainData>(terrainData != nullptr ? terrainData->GetInstanceID() : 0));
        }
    }
};

TerrainPhysicsModule* g_Module = nullptr;

void CreateTerrainPhysicsModule()
{
    // Deleting null does nothing, so the first initialisation and a repeated one take the same
    // path.
    delete g_Module;
    g_Module = new TerrainPhysicsModule();
    SetITerrainPhysics(g_Module);
}

void DestroyTerrainPhysicsModule()
{
    // The interface is withdrawn before the object is deleted, so nobody can fetch a pointer to
    // freed memory in between.
    SetITerrainPhysics(nullptr);
    delete g_Module;
    g_Module = nullptr;
}

void PostInitializeTerrainPhysics() {}

void InstallTerrainPhysicsHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kInitialize, &CreateTerrainPhysicsModule);
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &PostInitializeTerrainPhysics);
    hooks.Add(EngineLifecycleHooks::kShutdown, &DestroyTerrainPhysicsModule);
}
} // namespace

void RegisterTerrainPhysicsClasses()
{
    RegisterClassImplementation(TerrainCollider::kClassID,
                                ClassImplementation{&ProduceObject<TerrainCollider>, int32_t(sizeof(TerrainCollider)),
                                                    &TerrainCollider::InitializeClass, nullptr, nullptr});
}

namespace
{
// The constant exists for its initialiser, which runs while static objects are constructed. It
// registers the class at once and also leaves both functions in the module entry, so registration
// can be run again through the entry and the hooks can be installed from it.
const bool g_TerrainPhysicsProvided = []
{
    RegisterTerrainPhysicsClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleTerrainCollider);
    entry.registerClasses = &RegisterTerrainPhysicsClasses;
    entry.installHooks = &InstallTerrainPhysicsHooks;
    return true;
}();
} // namespace
