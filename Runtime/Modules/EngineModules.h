#pragma once

struct EngineLifecycleHooks;

// The optional engine modules in the order their classes register.
enum EngineModule
{
    kEngineModuleUICanvas = 0,
    kEngineModuleAnimation,
    kEngineModuleParticleSystems,
    kEngineModuleLegacyParticles,
    kEngineModuleTerrain,
    kEngineModuleNavigation,
    kEngineModuleTerrainCollider,
    kEngineModulePhysics,
    kEngineModulePhysics2D,
    kEngineModuleAudio, // with video textures
    kEngineModuleTextRendering,
    kEngineModuleOcclusion, // scene settings
    kEngineModuleCount
};

// What a module hands the engine at start-up; a module that is not part of the build leaves its
// entries empty and is skipped.
struct EngineModuleEntry
{
    void (*registerClasses)() = nullptr;
    // Appends the module's functions to the life-cycle hook lists.
    void (*installHooks)(EngineLifecycleHooks& hooks) = nullptr;
};

// Filled by each module before the engine starts.
EngineModuleEntry& GetEngineModuleEntry(EngineModule module);

// Registers every present module's classes, in module order. Part of the class registration at
// start-up.
void RegisterModuleClasses();

// Once per process (engine start-up and shutdown both call it; the second call does nothing when
// the first ran): installs the modules' life-cycle hooks in hook order (UI canvas, navigation,
// animation, audio, particle systems, legacy particles, 3D physics, 2D physics, terrain, terrain
// collider, text rendering, occlusion), runs the start-up callbacks, calls the first-run list and
// marks the modules initialised.
void InitializeEngineModules();
