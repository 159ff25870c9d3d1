#include "Game/Scene/Front/ScenePrefabs.h"

#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/Front/BossPrefab.h"
#include "Game/Scene/Front/SceneParticles.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bomb2.h"
#include "Game/Scene/Play/BreakableObject2.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Play/Button2.h"
#include "Game/Scene/Play/ColoredObject2.h"
#include "Game/Scene/Play/CritDeadChopped.h"
#include "Game/Scene/Play/CritDeadFire.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/CritterDeath.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/ElevMaskFixer.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/HateBotPosFixer.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LightSource2.h"
#include "Game/Scene/Play/OilDrum2.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Play/Zapper2.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
using Single = GameObject* LevelPrefabs::*;
using Several = Managed::ArrayOf<GameObject*>* LevelPrefabs::*;

struct RegistryField
{
    const char* name;
    Single single;
    Several several;
};

const RegistryField kRegistryFields[] = {
    {"Background", &LevelPrefabs::Background, nullptr},
    {"Bomb", &LevelPrefabs::Bomb, nullptr},
    {"BombStationary", &LevelPrefabs::BombStationary, nullptr},
    {"BubbleMaker", &LevelPrefabs::BubbleMaker, nullptr},
    {"ButtonLight", &LevelPrefabs::ButtonLight, nullptr},
    {"ButtonOneTouch", &LevelPrefabs::ButtonOneTouch, nullptr},
    {"ButtonPressure", &LevelPrefabs::ButtonPressure, nullptr},
    {"Buzzsaw", &LevelPrefabs::Buzzsaw, nullptr},
    {"BuzzsawSmall", &LevelPrefabs::BuzzsawSmall, nullptr},
    {"Cleanup", &LevelPrefabs::Cleanup, nullptr},
    {"ColoredBlock", &LevelPrefabs::ColoredBlock, nullptr},
    {"Critters", nullptr, &LevelPrefabs::Critters},
    {"DecalManager", &LevelPrefabs::DecalManager, nullptr},
    {"Elevator", &LevelPrefabs::Elevator, nullptr},
    {"Explosion", &LevelPrefabs::Explosion, nullptr},
    {"ExplosionNonLethal", &LevelPrefabs::ExplosionNonLethal, nullptr},
    {"Fan", &LevelPrefabs::Fan, nullptr},
    {"Fire", &LevelPrefabs::Fire, nullptr},
    {"FireCritter", &LevelPrefabs::FireCritter, nullptr},
    {"FireNew", &LevelPrefabs::FireNew, nullptr},
    {"Glass", &LevelPrefabs::Glass, nullptr},
    {"InfoPoint", &LevelPrefabs::InfoPoint, nullptr},
    {"HateBot", &LevelPrefabs::HateBot, nullptr},
    {"LightSourceBeam", &LevelPrefabs::LightSourceBeam, nullptr},
    {"LightSourceOrb", &LevelPrefabs::LightSourceOrb, nullptr},
    {"OilDrum", &LevelPrefabs::OilDrum, nullptr},
    {"Postcard", &LevelPrefabs::Postcard, nullptr},
    {"RulesSP", &LevelPrefabs::RulesSP, nullptr},
    {"SolidObjects", nullptr, &LevelPrefabs::SolidObjects},
    {"Spikes", &LevelPrefabs::Spikes, nullptr},
    {"Spring", &LevelPrefabs::Spring, nullptr},
    {"StopSign", &LevelPrefabs::StopSign, nullptr},
    {"Target", &LevelPrefabs::Target, nullptr},
    {"TutorialSP", &LevelPrefabs::TutorialSP, nullptr},
    {"UtilityBox", &LevelPrefabs::UtilityBox, nullptr},
    {"Zapper", &LevelPrefabs::Zapper, nullptr},
    {"Ammo", &LevelPrefabs::Ammo, nullptr},
    {"AmmoCreator", &LevelPrefabs::AmmoCreator, nullptr},
    {"Bullseye", &LevelPrefabs::Bullseye, nullptr},
    {"ElevatorDoor", &LevelPrefabs::ElevatorDoor, nullptr},
    {"ElevatorRope", &LevelPrefabs::ElevatorRope, nullptr},
    {"Livewire", &LevelPrefabs::Livewire, nullptr},
    {"PhysObject", &LevelPrefabs::PhysObject, nullptr},
    {"Powerup", &LevelPrefabs::Powerup, nullptr},
    {"StopBlock", &LevelPrefabs::StopBlock, nullptr},
    {"WaterPipe", &LevelPrefabs::WaterPipe, nullptr},
    {"SelectionMaterial", nullptr, nullptr},
    {"SpriteBasicWhite", nullptr, nullptr},
    {"FXBloodDecalSplash", &LevelPrefabs::FXBloodDecalSplash, nullptr},
    {"FXBloodSpackler", &LevelPrefabs::FXBloodSpackler, nullptr},
    {"FireFlamethrower", &LevelPrefabs::FireFlamethrower, nullptr},
    {"FXLeaves", &LevelPrefabs::FXLeaves, nullptr},
    {"FXSnowfall", &LevelPrefabs::FXSnowfall, nullptr},
    {"FXRainfall", &LevelPrefabs::FXRainfall, nullptr},
    {"FXFireflies", &LevelPrefabs::FXFireflies, nullptr},
    {"FXSparkleBox", &LevelPrefabs::FXSparkleBox, nullptr},
    {"FXFoglight", &LevelPrefabs::FXFoglight, nullptr},
    {"MaskLightFog", &LevelPrefabs::MaskLightFog, nullptr},
    {"MaskHeat", &LevelPrefabs::MaskHeat, nullptr},
    {"PostProcessingTemplates", &LevelPrefabs::PostProcessingTemplates, nullptr},
    {"OpenSaveFileBox", &LevelPrefabs::OpenSaveFileBox, nullptr},
};

const RegistryField* FieldNamed(std::string_view name)
{
    for (const RegistryField& field : kRegistryFields)
    {
        if (name == field.name)
        {
            return &field;
        }
    }
    return nullptr;
}

bool Carries(const PrefabDescription& d, std::string_view component)
{
    if (component == "LevelObject2")
    {
        return d.levelObject;
    }
    if (d.levelObject && d.levelClass != nullptr && component == d.levelClass)
    {
        return true;
    }
    if (component == "SpriteRenderer")
    {
        return d.art.name != nullptr;
    }
    if (component == "PredictionObstacle")
    {
        return d.obstacle != PrefabObstacle::None;
    }
    for (const char* name : d.components)
    {
        if (name != nullptr && component == name)
        {
            return true;
        }
    }
    return false;
}

// The game's scene classes first, then the engine's.
Managed::Class* ComponentClass(std::string_view name)
{
    if (Managed::Class* own = Managed::FindClassInAnyImage("Game.Scene", name))
    {
        return own;
    }
    return Managed::FindClassInAnyImage("VorlaEngine", name);
}

VorlaEngine::Component* AddNamed(GameObject* object, const char* name)
{
    Managed::Class* klass = ComponentClass(name);
    return klass != nullptr ? object->AddComponent(VorlaEngine::Object::TypeOf(klass)) : nullptr;
}

GameObject* NewChild(const char* name, GameObject* parent)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent->get_transform(), false);
    }
    return object;
}

VorlaEngine::SpriteRenderer* AddSprite(GameObject* object, const PrefabArt& art, int32_t order, PrefabArtSource& source)
{
    auto* renderer = object->AddComponent<VorlaEngine::SpriteRenderer>();
    if (renderer == nullptr)
    {
        return nullptr;
    }
    renderer->set_sprite(source.SpriteOf(art));
    renderer->set_sortingOrder(order);
    if (source.Material() != nullptr)
    {
        renderer->set_material(source.Material());
    }
    return renderer;
}

// A shape centred on the sprite: a top-left pivot puts the middle at (w/2, -h/2), a dropped picture's
// that much lower.
Vector2 SpriteCentre(const PrefabArt& art)
{
    return art.centred || art.name == nullptr
               ? Vector2(0.0f, 0.0f)
               : Vector2(float(art.width) * 0.5f, -float(art.height) * 0.5f - float(art.drop));
}

void AddShape(GameObject* object, const PrefabDescription& d)
{
    VorlaEngine::Collider2D* collider = nullptr;
    if (d.shape == PrefabShape::Box)
    {
        auto* box = object->AddComponent<VorlaEngine::BoxCollider2D>();
        if (box != nullptr)
        {
            box->set_size(Vector2(float(d.shapeWidth), float(d.shapeHeight)));
        }
        collider = box;
    }
    else if (d.shape == PrefabShape::Circle)
    {
        auto* circle = object->AddComponent<VorlaEngine::CircleCollider2D>();
        if (circle != nullptr)
        {
            circle->set_radius(float(d.shapeWidth) * 0.5f);
        }
        collider = circle;
    }
    if (collider != nullptr)
    {
        collider->set_offset(SpriteCentre(d.art) - Vector2(0.0f, float(d.shapeDrop)));
        collider->set_isTrigger(d.trigger);
    }
}

// The prefab is inactive, so the obstacle wakes, finding its collider, only in each copy.
void AddObstacle(GameObject* object, PrefabObstacle kind)
{
    if (kind == PrefabObstacle::None)
    {
        return;
    }
    if (auto* obstacle = object->AddComponent<PredictionObstacle>())
    {
        if (kind == PrefabObstacle::Solid)
        {
            obstacle->Type = PredictionType::Static;
            obstacle->ManualBounce = 0.0f;
        }
        else
        {
            obstacle->Type = PredictionType::StaticTrigger;
            obstacle->Instakill = true;
        }
    }
}

void AddBody(GameObject* object, PrefabBody kind)
{
    if (kind == PrefabBody::None)
    {
        return;
    }
    if (auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>())
    {
        body->set_isKinematic(kind == PrefabBody::Kinematic);
        if (kind == PrefabBody::Weightless)
        {
            body->set_gravityScale(0.0f);
            body->set_fixedAngle(true);
        }
    }
}

// An effect on a child of its own at `at`, still until its owner plays it (a critter's death, a
// bubble's pop).
VorlaEngine::ParticleSystem* CritterEffect(GameObject* prefab, const char* name, Vector2 at = Vector2(0.0f, 0.0f))
{
    GameObject* child = NewChild(name, prefab);
    child->get_transform()->set_localPosition(Vector3(at.x, at.y, 0.0f));
    auto* system = child->AddComponent<VorlaEngine::ParticleSystem>();
    if (system != nullptr)
    {
        system->set_playOnAwake(false);
    }
    return system;
}

// A half of a chopped critter: hidden, its trigger off and its behaviour still until the buzzsaw's
// death runs it; the two fly apart up and to each side, spinning opposite ways.
CritDeadChopped* ChoppedHalf(GameObject* halves, int32_t side)
{
    GameObject* object = NewChild(side == 0 ? "ChoppedLeft" : "ChoppedRight", halves);
    auto* renderer = object->AddComponent<VorlaEngine::SpriteRenderer>();
    if (renderer != nullptr)
    {
        renderer->set_enabled(false);
    }
    if (auto* box = object->AddComponent<VorlaEngine::BoxCollider2D>())
    {
        box->set_size(Vector2(20.0f, 30.0f));
        box->set_isTrigger(true);
        box->set_enabled(false);
    }
    if (auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>())
    {
        body->set_isKinematic(true);
    }
    auto* half = object->AddComponent<CritDeadChopped>();
    if (half != nullptr)
    {
        half->Renderer = renderer;
        half->Speed = 500.0f;
        half->Angle = side == 0 ? 110.0f : 70.0f;
        half->Spin = side == 0 ? -360.0f : 360.0f;
        half->set_enabled(false);
    }
    return half;
}

Vector2 BodyMiddle(GameObject* prefab)
{
    auto* body = prefab->GetComponent<VorlaEngine::Collider2D>();
    return body != nullptr ? body->get_offset() : Vector2(0.0f, 0.0f);
}

// The critter's body stays upright; its death sequencer waits, its flames are out, and the holder
// of the two halves a buzzsaw leaves is its child until it starts.
void WireCritter(GameObject* prefab, Critter2* critter)
{
    if (auto* body = prefab->GetComponent<VorlaEngine::Rigidbody2D>())
    {
        body->set_fixedAngle(true);
    }
    critter->CritterDeath = prefab->GetComponent<CritterDeath>();
    if (critter->CritterDeath != nullptr)
    {
        critter->CritterDeath->set_enabled(false);
    }
    critter->CritDeadFire = prefab->GetComponent<CritDeadFire>();
    if (critter->CritDeadFire != nullptr)
    {
        critter->CritDeadFire->set_enabled(false);
    }
    // The effects leave from the middle of the body, not the picture's corner the critter stands at.
    const Vector2 middle = BodyMiddle(prefab);
    critter->DeathSmokeFX = CritterEffect(prefab, "DeathSmoke", middle);
    critter->DeathShockFlashes = CritterEffect(prefab, "DeathShockFlashes", middle);
    critter->DeathShockSmoke = CritterEffect(prefab, "DeathShockSmoke", middle);
    critter->DeathShockSparks = CritterEffect(prefab, "DeathShockSparks", middle);
    critter->OilEmission = CritterEffect(prefab, "OilEmission", middle);
    critter->SpikeBlood = CritterEffect(prefab, "SpikeBlood", middle);
    critter->BuzzsawBlood = CritterEffect(prefab, "BuzzsawBlood", middle);
    critter->CapturedFX = CritterEffect(prefab, "CapturedFX", middle);
    GameObject* halves = NewChild("Chopped", prefab);
    critter->ChoppedTransform = halves->get_transform();
    auto* scripts = reinterpret_cast<Managed::ArrayOf<CritDeadChopped*>*>(
        Managed::NewArray(Managed::ClassOf<CritDeadChopped>(), 2));
    for (int32_t i = 0; i < 2; ++i)
    {
        (*scripts)[i] = ChoppedHalf(halves, i);
    }
    critter->ChoppedScripts = scripts;
}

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

// The elevator's doors, corner markers and colliders: the first box is the doorway's trigger, the
// second the editor's.
void WireElevator(GameObject* prefab, Elevator2* elevator, VorlaEngine::Material* mask)
{
    elevator->DoorL = ChildNamed(prefab, "DoorL");
    elevator->DoorR = ChildNamed(prefab, "DoorR");
    elevator->NW = ChildNamed(prefab, "NW");
    elevator->SE = ChildNamed(prefab, "SE");
    elevator->DefaultMaskMaterial = mask;
    // The doors are clipped to the interior the elevator publishes, as its captured critters are.
    for (GameObject* door : {elevator->DoorL, elevator->DoorR})
    {
        auto* renderer = door != nullptr ? door->GetComponent<VorlaEngine::SpriteRenderer>() : nullptr;
        if (renderer != nullptr && mask != nullptr)
        {
            renderer->set_material(mask);
        }
    }
    Managed::ArrayOf<VorlaEngine::BoxCollider2D*>* boxes = prefab->GetComponents<VorlaEngine::BoxCollider2D>();
    const int32_t count = boxes != nullptr ? boxes->Length() : 0;
    elevator->IngameCollider = count > 0 ? (*boxes)[0] : nullptr;
    elevator->LevelEditorCollider = count > 1 ? (*boxes)[1] : nullptr;
    // The trigger fills the doorway, centred where the closed doors meet.
    if (elevator->IngameCollider != nullptr && elevator->DoorL != nullptr)
    {
        const Vector3 meet = elevator->DoorL->get_transform()->get_localPosition();
        elevator->IngameCollider->set_offset(Vector2(meet.x, meet.y));
    }
}

// The beam box is a trigger; the beam stops on critters and solid ground, and two emitters mark its end.
void WireZapper(GameObject* prefab, Zapper2* zapper)
{
    VorlaEngine::Transform* own = prefab->get_transform();
    if (own->get_childCount() > 0)
    {
        if (auto* box = own->GetChild(0)->GetComponent<VorlaEngine::BoxCollider2D>())
        {
            box->set_isTrigger(true);
        }
    }
    zapper->CollideWith.set_value((1 << PrefabLayers::kCritters) | (1 << PrefabLayers::kSolidGround));
    for (const char* name : {"BeamEndSparks", "BeamEndGlow"})
    {
        NewChild(name, prefab)->AddComponent<VorlaEngine::ParticleSystem>();
    }
}

// The few references between a prefab's own parts that a description cannot say as data.
// The pictures of one set of the scene's sprite table, in table order.
Managed::ArrayOf<VorlaEngine::Sprite*>* SpritesOf(SceneSpriteSet set, PrefabArtSource& art)
{
    std::vector<VorlaEngine::Sprite*> sprites;
    for (const SceneSpriteArt& entry : kSceneSpriteSets)
    {
        if (entry.set == set)
        {
            sprites.push_back(art.SpriteOf(entry.art));
        }
    }
    auto* array = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Sprite*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Sprite>(), int32_t(sprites.size())));
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        (*array)[int32_t(i)] = sprites[i];
    }
    return array;
}

// The light a lamp casts, a white picture of its lit area's box on a layer only the light-and-fog mask
// camera draws: where the mask is white the fog over a dark level clears, just where touches reach.
void AddLampLight(GameObject* area, PrefabArtSource& art)
{
    auto* box = area->GetComponent<VorlaEngine::BoxCollider2D>();
    if (box == nullptr)
    {
        return;
    }
    GameObject* light = NewChild("Light", area);
    light->set_layer(PrefabLayers::kLampLight);
    const Vector2 offset = box->get_offset();
    const Vector2 size = box->get_size();
    light->get_transform()->set_localPosition(Vector3(offset.x, offset.y, 0.0f));
    AddSprite(light, PrefabArt{"sceneLampLight", int16_t(size.x), int16_t(size.y), true, true}, 0, art);
}

// The heat over a fire, a white picture of its flames' box on a layer only the heat mask camera draws:
// where the mask is white the heat pass ripples the image, over the flames alone. A fire without a
// picture of its own (a burning critter's) heats a critter-sized box around its centre.
void AddFireHeat(GameObject* fire, const PrefabArt& flames, PrefabArtSource& art)
{
    constexpr int16_t kUnpicturedFireHeat = 64;
    const bool pictured = flames.name != nullptr && flames.width > 0 && flames.height > 0;
    GameObject* heat = NewChild("Heat", fire);
    heat->set_layer(PrefabLayers::kHeat);
    const Vector2 centre = SpriteCentre(flames);
    heat->get_transform()->set_localPosition(Vector3(centre.x, centre.y, 0.0f));
    AddSprite(heat,
              PrefabArt{"sceneFireHeat", pictured ? flames.width : kUnpicturedFireHeat,
                        pictured ? flames.height : kUnpicturedFireHeat, true, true},
              0, art);
}

void FillDecalSprites(DecalManager2& decals, PrefabArtSource& art)
{
    decals.BloodSpatterSmall = SpritesOf(SceneSpriteSet::BloodSmall, art);
    decals.BloodSpatterLarge = SpritesOf(SceneSpriteSet::BloodLarge, art);
    decals.OilSpatter = SpritesOf(SceneSpriteSet::Oil, art);
    decals.CharMarks = SpritesOf(SceneSpriteSet::Scorch, art);
    decals.DefaultDecalMaterial = art.Material();
}

// The bubble a maker releases: its picture, a round trigger of its grown size on a weightless body
// (so that it meets the static ground it pops on) and its pop effect on a child. It waits in
// the holder, which is never active, so it runs only as a maker's copy.
GameObject* BuildBubble(GameObject* holder, PrefabArtSource& art)
{
    GameObject* object = NewChild("Bubble", holder);
    if (const PrefabArt* picture = ArtOfSet(SceneSpriteSet::Bubble))
    {
        AddSprite(object, *picture, 5, art);
    }
    auto* bubble = object->AddComponent<Bubble2>();
    if (auto* circle = object->AddComponent<VorlaEngine::CircleCollider2D>())
    {
        circle->set_radius(bubble != nullptr ? bubble->MatureRadius : 48.0f);
        circle->set_isTrigger(true);
    }
    AddBody(object, PrefabBody::Weightless);
    if (bubble != nullptr)
    {
        auto* layers = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 1));
        (*layers)[0] = PrefabLayers::kSolidGround;
        bubble->PopOnLayers = layers;
        bubble->Emitter = CritterEffect(object, "BubblePop");
    }
    DressParticleSystems(object, art);
    return object;
}

// The beam's line draws the painted sheet through the beam shader, one frame across the beam; the
// zapper repeats it along the beam and steps through the frames.
void DressZapperBeam(GameObject* prefab, PrefabArtSource& art)
{
    VorlaEngine::Transform* own = prefab->get_transform();
    auto* line = own->get_childCount() > 0 ? own->GetChild(0)->GetComponent<VorlaEngine::LineRenderer>() : nullptr;
    const PrefabArt* sheet = ArtOfSet(SceneSpriteSet::ZapperBeam);
    if (line == nullptr)
    {
        return;
    }
    // The zapper lays the beam out along its own up axis, in the beam's own space.
    line->set_useWorldSpace(false);
    VorlaEngine::Shader* shader = MakeSceneShader(EffectNames::kZapperBeamShader);
    if (shader == nullptr || sheet == nullptr)
    {
        return;
    }
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, shader);
    material->set_name(Managed::NewString("Zapper Beam"));
    if (VorlaEngine::Sprite* picture = art.SpriteOf(*sheet))
    {
        material->set_mainTexture(picture->get_texture());
    }
    material->set_mainTextureScale(Vector2(1.0f, Zapper2::kFrameStep));
    line->set_material(material);
}

// A pane's shards: its painted pieces burst up and out from its middle and stay in the level when the
// pane is gone.
void WireGlassShards(GameObject* prefab, Glass2& glass, const PrefabDescription& d, PrefabArtSource& art)
{
    GameObject* child = NewChild("Shards", prefab);
    const Vector2 centre = SpriteCentre(d.art);
    child->get_transform()->set_localPosition(Vector3(centre.x, centre.y, 0.0f));
    auto* shards = child->AddComponent<ParticleWorldCreator>();
    if (shards == nullptr)
    {
        return;
    }
    shards->Sprites = SpritesOf(SceneSpriteSet::GlassShards, art);
    shards->NumberOfParticles = 10;
    shards->WorldSimulate = true;
    shards->EmissionArc = 200.0f;
    shards->SpeedRange = Vector2(180.0f, 480.0f);
    shards->SpinRange = Vector2(-720.0f, 720.0f);
    shards->ScaleRange = Vector2(0.75f, 1.25f);
    shards->InitialSpreadRange = Vector2(0.0f, 32.0f);
    shards->ColliderScale = 8.0f;
    shards->BounceRange = Vector2(0.2f, 0.4f);
    shards->MaxBounces = 2;
    shards->MinVelocityForBounce = 60.0f;
    glass.ParticleCreator = shards;
}

// A debris emitter of the critter on a child of its own; its particles wait, hidden, for the death
// that fires them.
ParticleWorldCreator* CritterDebris(GameObject* prefab, const char* name, SceneSpriteSet set, PrefabArtSource& art)
{
    auto* creator = NewChild(name, prefab)->AddComponent<ParticleWorldCreator>();
    if (creator != nullptr)
    {
        creator->Sprites = SpritesOf(set, art);
    }
    return creator;
}

// What a critter leaves when it dies that a description cannot say as data: the bouncy and the
// dead-stop materials, the flame burst of catching fire and the eyes that pop on spikes.
void WireCritterRemains(GameObject* prefab, Critter2& critter, PrefabArtSource& art)
{
    critter.FullBounceMaterial = NewPhysicsMaterial("CritterFullBounce", 0.0f, 1.0f);
    critter.NoBounceMaterial = NewPhysicsMaterial("CritterNoBounce", 1.0f, 0.0f);
    if (VorlaEngine::ParticleSystem* flames = CritterEffect(prefab, "CaughtFire", BodyMiddle(prefab)))
    {
        critter.CaughtFire = flames->get_gameObject()->AddComponent<ParticlesArc>();
        if (critter.CaughtFire != nullptr)
        {
            critter.CaughtFire->ArcDegrees = 120.0f;
            critter.CaughtFire->Particles = 12;
        }
    }
    if (ParticleWorldCreator* eyes = CritterDebris(prefab, "Eyeballs", SceneSpriteSet::CritterEyes, art))
    {
        eyes->NumberOfParticles = 2;
        eyes->ColliderScale = 8.0f;
        eyes->EmissionArc = 60.0f;
        eyes->SpeedRange = Vector2(300.0f, 420.0f);
        eyes->SpinRange = Vector2(-540.0f, 540.0f);
        eyes->BounceRange = Vector2(0.3f, 0.5f);
        eyes->MaxBounces = 3;
        eyes->MinVelocityForBounce = 60.0f;
        critter.EyeballCreator = eyes;
    }
    // A chopped critter's halves are the two halves of its own picture, each turning about its middle.
    auto* own = prefab->GetComponent<VorlaEngine::SpriteRenderer>();
    VorlaEngine::Sprite* whole = own != nullptr ? own->get_sprite() : nullptr;
    VorlaEngine::Texture2D* texture = whole != nullptr ? whole->get_texture() : nullptr;
    for (int32_t i = 0; texture != nullptr && critter.ChoppedScripts != nullptr && i < critter.ChoppedScripts->Length();
         ++i)
    {
        CritDeadChopped* half = (*critter.ChoppedScripts)[i];
        if (half == nullptr || half->Renderer == nullptr)
        {
            continue;
        }
        const VorlaEngine::Rect rect = whole->get_textureRect();
        const float width = rect.width() * 0.5f;
        half->Renderer->set_sprite(VorlaEngine::Sprite::Create(
            texture, VorlaEngine::Rect(rect.x() + width * float(i), rect.y(), width, rect.height()),
            Vector2(0.5f, 0.5f), whole->get_pixelsPerUnit(), 0, VorlaEngine::SpriteMeshType::FullRect));
        half->Renderer->set_sortingOrder(own->get_sortingOrder());
        if (art.Material() != nullptr)
        {
            half->Renderer->set_material(art.Material());
        }
    }
    // The bits of a blown-up critter rain from above the screen onto where it lay, leaving blood.
    if (ParticleWorldCreator* bits = CritterDebris(prefab, "ExplodedBits", SceneSpriteSet::CritterBits, art))
    {
        bits->NumberOfParticles = 10;
        bits->WorldSimulate = true;
        bits->RandomDirFromArc = true;
        bits->ColliderScale = 8.0f;
        bits->InitialSpreadRange = Vector2(0.0f, 48.0f);
        bits->SpinRange = Vector2(-720.0f, 720.0f);
        bits->BounceRange = Vector2(0.2f, 0.4f);
        bits->MaxBounces = 2;
        bits->MinVelocityForBounce = 60.0f;
        bits->CreateDecals = true;
        bits->DecalType = DecalType::Blood;
        critter.ExplodedBitsCreator = bits;
    }
}

// The time bomb's picture is its child, which turns as it rolls; the level object draws through it.
void WireBomb(GameObject* prefab, Bomb2& bomb, VorlaEngine::SpriteRenderer* picture)
{
    bomb.Bomb = ChildNamed(prefab, "Bomb");
    bomb.transBomb = bomb.Bomb != nullptr ? bomb.Bomb->get_transform() : nullptr;
    bomb.Renderer = picture;
}

// The debris tints by style entry (the style table's other styles, the swamp, autumn, snow and
// storm), laid over the pale debris picture.
const VorlaEngine::Color kWallDebrisColours[] = {
    {0.86f, 0.78f, 0.62f, 1.0f}, {0.46f, 0.52f, 0.34f, 1.0f}, {0.78f, 0.46f, 0.22f, 1.0f},
    {0.86f, 0.92f, 1.0f, 1.0f},  {0.42f, 0.44f, 0.50f, 1.0f},
};

// A wall's debris emitter: idle and off until the wall picks it at its start; the pieces burst
// from the wall's middle, tumble, bounce once or twice on the ground and fall away.
ParticleWorldCreator* WallDebris(GameObject* prefab, const char* name, SceneSpriteSet set, PrefabArtSource& art)
{
    auto* creator = NewChild(name, prefab)->AddComponent<ParticleWorldCreator>();
    if (creator == nullptr)
    {
        return nullptr;
    }
    creator->Sprites = SpritesOf(set, art);
    creator->NumberOfParticles = 8;
    creator->ColliderScale = 8.0f;
    creator->ScaleRange = Vector2(0.6f, 1.0f);
    creator->InitialSpreadRange = Vector2(0.0f, 16.0f);
    creator->EmissionArc = 360.0f;
    creator->SpeedRange = Vector2(220.0f, 420.0f);
    creator->SpinRange = Vector2(-540.0f, 540.0f);
    creator->BounceRange = Vector2(0.2f, 0.4f);
    creator->MaxBounces = 2;
    creator->MinVelocityForBounce = 60.0f;
    creator->set_enabled(false);
    return creator;
}

void WireWall(GameObject* prefab, BreakableObject2& wall, PrefabArtSource& art)
{
    wall.TropicalDebris = WallDebris(prefab, "TropicalDebris", SceneSpriteSet::TropicalDebris, art);
    wall.NonTropicalDebris = WallDebris(prefab, "NonTropicalDebris", SceneSpriteSet::WallDebris, art);
    const int32_t count = int32_t(std::size(kWallDebrisColours));
    wall.Colors = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Color>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Color>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        (*wall.Colors)[i] = kWallDebrisColours[i];
    }
}

// The aim's pictures: the target's arrow, a prefab of its own beside the target's (the target makes
// its copy when it starts), and the prediction's dots and closing arrow with the prefabs' material.
void WireAim(GameObject* holder, GameObject* prefab, PrefabArtSource& art)
{
    if (auto* target = prefab->GetComponent<Target2>())
    {
        GameObject* arrow = NewChild(SceneNames::kTargetArrowName, holder);
        const PrefabArt* picture = ArtOfSet(SceneSpriteSet::TargetArrow);
        if (VorlaEngine::SpriteRenderer* renderer = picture != nullptr ? AddSprite(arrow, *picture, 0, art) : nullptr)
        {
            renderer->set_sortingLayerName(Managed::NewString(SceneNames::kTargetArrowSortingLayer));
        }
        target->TargetArrowPrefab = arrow;
    }
    if (auto* prediction = prefab->GetComponent<Prediction>())
    {
        const PrefabArt* dot = ArtOfSet(SceneSpriteSet::PredictionDot);
        const PrefabArt* end = ArtOfSet(SceneSpriteSet::PredictionArrow);
        prediction->SpriteDot = dot != nullptr ? art.SpriteOf(*dot) : nullptr;
        prediction->SpriteArrow = end != nullptr ? art.SpriteOf(*end) : nullptr;
        prediction->MarkerMaterial = art.Material();
        // The game's path: fine steps and a marker every second step (0.04 seconds of flight), so the
        // first dots sit just off the held critter and a short throw shows several. The time is a hair
        // short of 1.6 seconds so each marker's step is the same whatever the float sum of the steps.
        prediction->PhysicsStepMultiplier = 1.0f;
        prediction->PredictionTime = 1.59f;
        prediction->PredictionTicks = 40;
    }
}

void WireParts(GameObject* prefab, VorlaEngine::SpriteRenderer* own, VorlaEngine::SpriteRenderer* child,
               VorlaEngine::Material* mask)
{
    if (auto* bomb = prefab->GetComponent<Bomb2>())
    {
        WireBomb(prefab, *bomb, child);
    }
    if (auto* elevator = prefab->GetComponent<Elevator2>())
    {
        WireElevator(prefab, elevator, mask);
    }
    if (auto* zapper = prefab->GetComponent<Zapper2>())
    {
        WireZapper(prefab, zapper);
    }
    // The cap sinks into its housing through the cut material; each button cuts its own copy.
    if (prefab->GetComponent<Button2>() != nullptr && mask != nullptr && prefab->get_transform()->get_childCount() > 1)
    {
        if (auto* cap = prefab->get_transform()->GetChild(1)->GetComponent<VorlaEngine::SpriteRenderer>())
        {
            cap->set_material(mask);
        }
    }
    if (auto* light = prefab->GetComponent<ButtonLight2>())
    {
        if (VorlaEngine::Transform* glow = prefab->get_transform()->Find(Managed::NewString("LightGlow")))
        {
            light->LightGlowPrefab = glow->get_gameObject();
        }
    }
    if (auto* boss = prefab->GetComponent<HateBot2>())
    {
        boss->HateLogoRenderer = child;
    }
    if (auto* fixer = prefab->GetComponent<HateBotPosFixer>())
    {
        fixer->Renderer = own;
    }
    // A blast's flash fades as it grows, over the level's objects.
    if (auto* blast = prefab->GetComponent<Explosion2>())
    {
        blast->Renderer = own;
        if (own != nullptr)
        {
            own->set_sortingLayerName(Managed::NewString(SceneNames::kParticleSortingLayer));
        }
    }
    for (int32_t i = 0; i < prefab->get_transform()->get_childCount(); ++i)
    {
        GameObject* part = prefab->get_transform()->GetChild(i)->get_gameObject();
        if (auto* fixer = part->GetComponent<ElevMaskFixer>())
        {
            fixer->Renderer = part->GetComponent<VorlaEngine::SpriteRenderer>();
        }
    }
    // The traps' top triggers, on the trap or a child, record only what comes down onto them.
    if (auto* top = prefab->GetComponent<TopCollide>())
    {
        top->AboveOnly = true;
    }
    for (int32_t i = 0; i < prefab->get_transform()->get_childCount(); ++i)
    {
        if (auto* top = prefab->get_transform()->GetChild(i)->get_gameObject()->GetComponent<TopCollide>())
        {
            top->AboveOnly = true;
        }
    }
    if (auto* critter = prefab->GetComponent<Critter2>())
    {
        WireCritter(prefab, critter);
    }
    // A round bomb rolls: a turning body would carry its ground strip round with it, off the ground
    // half the time, and a bomb at rest on the floor could not be picked up and thrown.
    if (prefab->GetComponent<Bomb2>() != nullptr)
    {
        if (auto* body = prefab->GetComponent<VorlaEngine::Rigidbody2D>())
        {
            body->set_fixedAngle(true);
        }
    }
    if (auto* drum = prefab->GetComponent<OilDrum2>())
    {
        for (auto [part, field] :
             {std::pair{"OilStream", &drum->Emitter}, std::pair{"OilSplash", &drum->SplashEmitter}})
        {
            GameObject* child = ChildNamed(prefab, part);
            *field = child != nullptr ? child->GetComponent<VorlaEngine::ParticleSystem>() : nullptr;
            if (*field != nullptr)
            {
                (*field)->set_playOnAwake(false);
            }
        }
    }
}
} // namespace

std::string CheckPrefabDescriptions(std::span<const PrefabDescription> descriptions, std::span<const PrefabNeed> needs)
{
    for (const PrefabDescription& d : descriptions)
    {
        const RegistryField* field = d.field != nullptr ? FieldNamed(d.field) : nullptr;
        if (field == nullptr)
        {
            return std::string("prefab ") + (d.name != nullptr ? d.name : "(unnamed)") + ": no registry field " +
                   (d.field != nullptr ? d.field : "(none)");
        }
        if ((field->several != nullptr) != (d.element >= 0))
        {
            return std::string("prefab ") + d.name + ": field " + d.field +
                   (field->several != nullptr ? " is a list and needs an element" : " is no list");
        }
    }
    for (const PrefabNeed& need : needs)
    {
        bool described = false;
        for (const PrefabDescription& d : descriptions)
        {
            if (d.field == nullptr || std::string_view(d.field) != need.field)
            {
                continue;
            }
            described = true;
            if (!Carries(d, need.component))
            {
                return std::string("prefab ") + d.name + " (field " + need.field + ") has no " + need.component;
            }
        }
        if (!described)
        {
            return std::string("no prefab describes field ") + need.field;
        }
    }
    return {};
}

// The picture of a set of one.
const PrefabArt* ArtOfSet(SceneSpriteSet set)
{
    for (const SceneSpriteArt& entry : kSceneSpriteSets)
    {
        if (entry.set == set)
        {
            return &entry.art;
        }
    }
    return nullptr;
}

PrefabArtSource::PrefabArtSource(VorlaEngine::Material* material)
    : m_Material(material)
{
}

VorlaEngine::Sprite* PrefabArtSource::SpriteOf(const PrefabArt& art)
{
    if (art.name == nullptr || art.width <= 0 || art.height <= 0)
    {
        return White();
    }
    // The pivot is a fraction of the picture from its bottom edge: a dropped picture's lies above its top.
    const Vector2 pivot = art.centred ? Vector2(0.5f, 0.5f) : Vector2(0.0f, 1.0f + float(art.drop) / float(art.height));
    if (!art.generated)
    {
        auto* texture = VorlaEngine::Resources::Load<VorlaEngine::Texture2D>(
            Managed::NewString(std::string(kPrefabArtFolder) + art.name));
        if (VorlaEngine::Object::op_Implicit(texture) && texture->get_width() > 0 && texture->get_height() > 0)
        {
            // One texel a world unit whatever the picture's size, so the sprite keeps the described size.
            const float ppu = float(texture->get_width()) / float(art.width);
            return VorlaEngine::Sprite::Create(
                texture, VorlaEngine::Rect(0.0f, 0.0f, float(texture->get_width()), float(texture->get_height())),
                pivot, ppu, 0, VorlaEngine::SpriteMeshType::FullRect);
        }
    }
    return WhiteOfSize(art.width, art.height, art.centred);
}

VorlaEngine::Sprite* PrefabArtSource::White()
{
    if (m_White == nullptr)
    {
        m_White = WhiteOfSize(1, 1, true);
    }
    return m_White;
}

VorlaEngine::Sprite* PrefabArtSource::WhiteOfSize(int32_t width, int32_t height, bool centred)
{
    // A few texels stand for many units: the texture has the described shape, not its size.
    const int32_t unit = std::gcd(std::gcd(width, height), 64);
    const int32_t w = width / unit;
    const int32_t h = height / unit;
    VorlaEngine::Texture2D*& texture = m_WhiteTextures[{w, h}];
    if (texture == nullptr)
    {
        texture =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(texture, w, h);
        texture->set_name(Managed::NewString("White"));
        for (int32_t y = 0; y < h; ++y)
        {
            for (int32_t x = 0; x < w; ++x)
            {
                texture->SetPixel(x, y, VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
            }
        }
        texture->Apply();
    }
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(w), float(h)),
                                       centred ? Vector2(0.5f, 0.5f) : Vector2(0.0f, 1.0f), 1.0f / float(unit), 0,
                                       VorlaEngine::SpriteMeshType::FullRect);
}

GameObject* BuildPrefab(GameObject* holder, const PrefabDescription& d, PrefabArtSource& art)
{
    if (d.entry != PrefabEntry::Prefab)
    {
        return nullptr;
    }
    GameObject* prefab = NewChild(d.name, holder);
    prefab->set_layer(d.layer);
    VorlaEngine::SpriteRenderer* renderer =
        d.art.name != nullptr ? AddSprite(prefab, d.art, d.sortingOrder, art) : nullptr;
    if (d.levelObject)
    {
        VorlaEngine::Component* added =
            d.levelClass != nullptr ? AddNamed(prefab, d.levelClass) : prefab->AddComponent<LevelObject2>();
        if (auto* o2 = static_cast<LevelObject2*>(VorlaEngine::Object::CastTo(added, Managed::ClassOf<LevelObject2>())))
        {
            o2->Renderer = renderer;
            o2->LockRenderOrder = d.lockRenderOrder;
            o2->InitAdjustOrigin = d.initAdjustOrigin;
            o2->InitSubtractOrigin = d.initSubtractOrigin;
            o2->Linkable = d.linkable;
            o2->IsExplosive = d.isExplosive;
            o2->Permanent = d.permanent;
            o2->Toggleable = d.toggleable;
            if (d.editorArt.name != nullptr)
            {
                o2->LevelEditorSprite = art.SpriteOf(d.editorArt);
            }
            if (d.sound != PrefabSound::None)
            {
                o2->AudioSourceType = static_cast<AudioSourceType>(d.sound);
            }
        }
    }
    for (const char* component : d.components)
    {
        if (component != nullptr)
        {
            AddNamed(prefab, component);
        }
    }
    AddShape(prefab, d);
    if (d.editorCollider)
    {
        if (auto* box = prefab->AddComponent<VorlaEngine::BoxCollider2D>())
        {
            box->set_size(Vector2(float(d.art.width), float(d.art.height)));
            box->set_offset(SpriteCentre(d.art));
        }
    }
    AddBody(prefab, d.body);
    AddObstacle(prefab, d.obstacle);
    if (d.sound != PrefabSound::None)
    {
        if (auto* source = prefab->AddComponent<VorlaEngine::AudioSource>())
        {
            source->set_playOnAwake(false);
        }
    }
    if (d.animator)
    {
        SetSceneController(prefab->AddComponent<VorlaEngine::Animator>(), d.controller);
    }
    VorlaEngine::SpriteRenderer* childRenderer = nullptr;
    for (const PrefabChild& c : d.children)
    {
        if (c.name == nullptr)
        {
            continue;
        }
        GameObject* child = NewChild(c.name, prefab);
        child->set_layer(d.layer);
        child->get_transform()->set_localPosition(Vector3(c.x, c.y, 0.0f));
        if (c.art.name != nullptr)
        {
            childRenderer = AddSprite(child, c.art, c.sortingOrder, art);
            if (childRenderer != nullptr && c.hidden)
            {
                childRenderer->set_enabled(false);
            }
        }
        for (const PrefabBox& b : c.boxes)
        {
            if (b.width > 0)
            {
                auto* box = child->AddComponent<VorlaEngine::BoxCollider2D>();
                box->set_size(Vector2(float(b.width), float(b.height)));
                box->set_offset(Vector2(b.x, b.y));
                box->set_isTrigger(b.trigger);
            }
        }
        for (const char* component : c.components)
        {
            if (component != nullptr)
            {
                AddNamed(child, component);
            }
        }
    }
    VorlaEngine::Material* mask = nullptr;
    if (d.maskShader != nullptr)
    {
        mask = reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
        VorlaEngine::Material::Construct(mask, Game::MakeGameShader(d.maskShader));
        mask->set_name(Managed::NewString(d.maskShader));
    }
    WireParts(prefab, renderer, childRenderer, mask);
    if (auto* boss = prefab->GetComponent<HateBot2>())
    {
        WireBoss(prefab, boss, art);
    }
    if (auto* button = prefab->GetComponent<Button2>())
    {
        button->Pressure = std::string_view(d.field) == "ButtonPressure";
    }
    if (auto* lamp = prefab->GetComponent<LightSource2>())
    {
        lamp->IsOrb = std::string_view(d.field) == "LightSourceOrb";
        // The lamp's own preparation turns its area on in play.
        if (GameObject* area = ChildNamed(prefab, "LitArea"))
        {
            area->set_layer(PrefabLayers::kLitArea);
            area->SetActive(false);
            lamp->IngameChild = area;
            AddLampLight(area, art);
        }
    }
    if (prefab->GetComponent<Fire2>() != nullptr)
    {
        AddFireHeat(prefab, d.art, art);
    }
    if (auto* decals = prefab->GetComponent<DecalManager2>())
    {
        FillDecalSprites(*decals, art);
    }
    if (auto* critter = prefab->GetComponent<Critter2>())
    {
        WireCritterRemains(prefab, *critter, art);
    }
    WireAim(holder, prefab, art);
    if (auto* maker = prefab->GetComponent<BubbleMaker2>())
    {
        maker->BubbleTemplate = BuildBubble(holder, art);
    }
    if (prefab->GetComponent<Zapper2>() != nullptr)
    {
        DressZapperBeam(prefab, art);
    }
    if (auto* glass = prefab->GetComponent<Glass2>())
    {
        WireGlassShards(prefab, *glass, d, art);
    }
    if (auto* wall = prefab->GetComponent<BreakableObject2>())
    {
        WireWall(prefab, *wall, art);
    }
    DressParticleSystems(prefab, art);
    return prefab;
}

std::string BuildScenePrefabs(GameObject* holder, LevelPrefabs& prefabs,
                              std::span<const PrefabDescription> descriptions, PrefabArtSource& art)
{
    std::string error = CheckPrefabDescriptions(descriptions);
    if (!error.empty())
    {
        return error;
    }
    std::map<std::string_view, std::vector<GameObject*>> lists;
    for (const PrefabDescription& d : descriptions)
    {
        const RegistryField* field = FieldNamed(d.field);
        if (d.entry == PrefabEntry::Material)
        {
            if (art.Material() != nullptr)
            {
                auto* selection = reinterpret_cast<VorlaEngine::Material*>(
                    Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
                VorlaEngine::Material::Construct(selection, art.Material());
                selection->set_name(Managed::NewString(d.name));
                prefabs.SelectionMaterial = selection;
            }
            continue;
        }
        if (d.entry == PrefabEntry::Sprite)
        {
            prefabs.SpriteBasicWhite = art.White();
            continue;
        }
        GameObject* prefab = BuildPrefab(holder, d, art);
        if (field->single != nullptr)
        {
            prefabs.*(field->single) = prefab;
            continue;
        }
        std::vector<GameObject*>& list = lists[field->name];
        if (list.size() <= size_t(d.element))
        {
            list.resize(size_t(d.element) + 1, nullptr);
        }
        list[size_t(d.element)] = prefab;
    }
    for (const auto& [name, list] : lists)
    {
        auto* array = reinterpret_cast<Managed::ArrayOf<GameObject*>*>(
            Managed::NewArray(Managed::ClassOf<GameObject>(), int32_t(list.size())));
        for (size_t i = 0; i < list.size(); ++i)
        {
            (*array)[int32_t(i)] = list[i];
        }
        prefabs.*(FieldNamed(name)->several) = array;
    }
    for (GameObject* blast : {prefabs.Explosion, prefabs.ExplosionNonLethal})
    {
        if (auto* body = blast != nullptr ? blast->GetComponent<VorlaEngine::Rigidbody2D>() : nullptr)
        {
            body->set_gravityScale(0.0f);
        }
    }
    if (prefabs.ExplosionNonLethal != nullptr)
    {
        if (auto* blast = prefabs.ExplosionNonLethal->GetComponent<Explosion2>())
        {
            blast->NonLethal = true;
        }
    }
    return {};
}

void SetSceneController(VorlaEngine::Animator* animator, const char* name)
{
    // The controller is a resource of a game folder.
    if (animator == nullptr || name == nullptr || name[0] == '\0')
    {
        return;
    }
    auto* controller = VorlaEngine::Resources::Load<VorlaEngine::RuntimeAnimatorController>(
        Managed::NewString(std::string(kSceneAnimationFolder) + name));
    if (VorlaEngine::Object::op_Implicit(controller))
    {
        animator->set_runtimeAnimatorController(controller);
    }
}

VorlaEngine::PhysicsMaterial2D* NewPhysicsMaterial(const char* name, float friction, float bounciness)
{
    auto* material =
        static_cast<::PhysicsMaterial2D*>(CreateObjectByClassID(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
    if (material == nullptr)
    {
        return nullptr;
    }
    material->Reset();
    material->SetName(name);
    material->SetFriction(friction);
    material->SetBounciness(bounciness);
    return reinterpret_cast<VorlaEngine::PhysicsMaterial2D*>(GetOrCreateScriptingWrapper(material));
}
} // namespace Game::Scene
