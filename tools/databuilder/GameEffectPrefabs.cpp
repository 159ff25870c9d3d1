/*
 * Builds the special-level alert as live engine objects and describes it as a bundle entry. Making
 * goes from the bottom up: the shader, the material that refers to it, then the game object whose
 * renderer draws with that material. Destroying goes the other way and accepts a half-made set,
 * which is how a failed build cleans up after itself. The entry only borrows the objects, so they
 * have to stay alive until the bundle has been written.
 */
#include "tools/databuilder/GameEffectPrefabs.h"

#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

extern const char* const kAlertGlitterShaderText;

namespace
{
constexpr const char* kAlertGlitterShaderName = "Game/Alert Glitter";
} // namespace

bool MakeSpecialLevelAlert(SpecialLevelAlertObjects& alert)
{
    // The objects gather in a local set that is handed over at the end, so a failure leaves the
    // caller's alert as it was.
    SpecialLevelAlertObjects made;
    made.shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    if (made.shader == nullptr)
    {
        return false;
    }
    // Stored as text, as the built-in shaders are: the builder has no device to compile it for, and
    // the player parses it when it loads it.
    made.shader->SetName(kAlertGlitterShaderName);
    made.shader->SetTextWithoutParsing(EngineString(kAlertGlitterShaderText), EngineString(kAlertGlitterShaderName));
    // Made bare rather than through the engine's material creation, which starts a material on the
    // error shader: the builder has no built-in resources to find it in.
    made.material = dynamic_cast<Material*>(CreateObjectByClassID(Material::kClassID, 0, kMemBaseObject));
    if (made.material == nullptr)
    {
        DestroySpecialLevelAlert(made);
        return false;
    }
    made.material->SetShader(made.shader);
    made.material->SetName("SpecialLevelAlert Sparks");
    // The particle system adds its own renderer.
    made.gameObject =
        &CreateGameObjectWithComponents(Game::ContentNames::kSpecialLevelAlert, "Transform", "ParticleSystem", nullptr);
    auto* system = dynamic_cast<ParticleSystem*>(made.gameObject->FindComponentOfExactClass(ParticleSystem::kClassID));
    auto* renderer = dynamic_cast<ParticleSystemRenderer*>(
        made.gameObject->FindComponentOfExactClass(ParticleSystemRenderer::kClassID));
    if (system == nullptr || renderer == nullptr)
    {
        DestroySpecialLevelAlert(made);
        return false;
    }

    ParticleSystemSettings& settings = system->GetSettings();
    settings.lengthInSec = 1.0f;
    settings.looping = true;
    settings.playOnAwake = true;
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.SetScalar(0.6f);
    initial.startSpeed.SetScalar(1.0f);
    initial.startSize.SetScalar(1.0f);
    initial.startColor.minMaxState = kMinMaxGradientColor;
    initial.startColor.maxColor = ColorRGBA32(255, 224, 96, 255);
    initial.maxNumParticles = 64;
    ShapeModule& shape = system->GetShapeModule();
    shape.SetEnabled(true);
    shape.type = kShapeBox;
    shape.boxX = 1.0f;
    shape.boxY = 1.0f;
    // With no depth the box is a flat unit square, so the sparks start in one plane.
    shape.boxZ = 0.0f;
    EmissionModule& emission = system->GetEmissionModule();
    emission.SetEnabled(true);
    // At 30 sparks a second living 0.6 seconds each, about 18 are alive at once, well below the
    // limit of 64.
    emission.rate.SetScalar(30.0f);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, PPtr<Material>(made.material->GetInstanceID()));
    alert = made;
    return true;
}

void DestroySpecialLevelAlert(SpecialLevelAlertObjects& alert)
{
    if (alert.gameObject != nullptr)
    {
        DestroyGameObject(*alert.gameObject);
    }
    if (alert.material != nullptr)
    {
        DeleteObjectNow(alert.material);
    }
    if (alert.shader != nullptr)
    {
        DeleteObjectNow(alert.shader);
    }
    // Clearing the pointers makes a second call do nothing and keeps the caller from reaching
    // deleted objects.
    alert = SpecialLevelAlertObjects();
}

BundleAssetEntry SpecialLevelAlertEntry(const SpecialLevelAlertObjects& alert)
{
    BundleAssetEntry entry;
    entry.path = Game::ContentNames::kSpecialLevelAlert;
    entry.asset = alert.gameObject;
    // Without a game object the entry keeps its path, but its asset is null and its preload list
    // empty.
    if (alert.gameObject == nullptr)
    {
        return entry;
    }
    // The order follows the references: the shader before the material that uses it, both before
    // the renderer among the components, and the game object last.
    entry.preload.push_back(alert.shader);
    entry.preload.push_back(alert.material);
    for (size_t i = 0; i < alert.gameObject->GetComponentCount(); ++i)
    {
        entry.preload.push_back(alert.gameObject->GetComponentAtIndex(i));
    }
    entry.preload.push_back(alert.gameObject);
    return entry;
}
