// The game scene's prefabs from their descriptions: every registry reference filled, each prefab
// with the parts its description gives, and a table missing what the code needs refused.
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Front/SceneParticles.h"
#include "Game/Scene/Front/ScenePrefabs.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Play/CritDeadChopped.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/ElevMaskFixer.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/HB_Buzzsaw.h"
#include "Game/Scene/Play/HB_Drill.h"
#include "Game/Scene/Play/HB_Flamethrower.h"
#include "Game/Scene/Play/HB_Rampaging.h"
#include "Game/Scene/Play/HB_Zapper.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/HateBotPosFixer.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/ParticleWorld.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/SpriteTextureSwap.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Play/Zapper2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Game::Scene::kPrefabDescriptions;
using Game::Scene::LevelObject2;
using Game::Scene::LevelPrefabs;
using Game::Scene::PrefabDescription;
using Game::Scene::PrefabEntry;
using VorlaEngine::GameObject;

// Compares the prefabs built under the scene's holder with the description table they come from.
// Most tests only read the registry: a description leads through reflection to the registry field,
// and from there to the prefab's components, children and references. Prefabs are inactive, so the
// tests of behaviour instantiate a copy, place it away from the origin where position matters, and
// run frames before looking at the outcome. The last test spoils copies of the table and expects
// the checker and the builder to give the same error while the holder stays as it was.
class ScenePrefabs : public SceneTesting::ScenePlayFixture
{
protected:
    // The registry's prefab for a description, read back by the field's name.
    GameObject* PrefabOf(const PrefabDescription& d)
    {
        // The table names registry fields as text, so the field is found through the runtime's
        // class data instead of a C++ member. This lets one loop cover every prefab row, and a
        // renamed field shows up as a failure here.
        const Managed::Class* registry = Managed::GetObjectClass(reinterpret_cast<Managed::Object*>(m_Scene.prefabs));
        const Managed::Field* field = nullptr;
        for (const Managed::Field* candidate : registry->fields)
        {
            if (candidate->name == d.field)
            {
                field = candidate;
            }
        }
        // ASSERT_NE returns without a value, which works only in void functions. The failure is
        // therefore recorded with EXPECT_NE and null is returned by hand, which the caller then
        // asserts on.
        EXPECT_NE(field, nullptr) << d.field;
        if (field == nullptr)
        {
            return nullptr;
        }
        // The field's offset counts bytes from the start of the object, hence the cast to char*
        // before adding it.
        void* at = reinterpret_cast<char*>(m_Scene.prefabs) + field->offset;
        // A negative element marks a field that holds the prefab directly; zero or above is an
        // index into a field that holds an array. The two need different casts of the same
        // address.
        if (d.element < 0)
        {
            return *static_cast<GameObject**>(at);
        }
        auto* list = *static_cast<Managed::ArrayOf<GameObject*>**>(at);
        // Negative indices have already left above, so only the upper bound is tested. A missing
        // or too short list gives null: element 5 of a list of 5 is refused, element 4 is
        // returned.
        return list != nullptr && d.element < list->Length() ? (*list)[d.element] : nullptr;
    }

    // The sprite's size in world units.
    static std::pair<float, float> Units(VorlaEngine::Sprite* sprite)
    {
        // Dividing by pixels per unit makes the result independent of the picture's resolution:
        // 256 pixels at 2 pixels per unit and 128 pixels at 1 both give 128 units. Descriptions
        // state their sizes in these units.
        const VorlaEngine::Rect rect = sprite->get_rect();
        return {rect.width() / sprite->get_pixelsPerUnit(), rect.height() / sprite->get_pixelsPerUnit()};
    }
};

TEST_F(ScenePrefabs, EveryReferenceOfTheRegistryIsBuiltFromItsDescription)
{
    // An empty error means the build went through. It is asserted first because everything below
    // follows references which a refused build would not have filled.
    ASSERT_EQ(m_Scene.prefabError, "");
    std::set<std::string> fields;
    for (const PrefabDescription& d : kPrefabDescriptions)
    {
        // A set counts a list field once however many rows fill it: the five solid objects add one
        // name, not five.
        fields.insert(d.field);
    }
    EXPECT_EQ(fields.size(), 61u) << "one description per registry reference";

    for (const PrefabDescription& d : kPrefabDescriptions)
    {
        SCOPED_TRACE(d.name);
        // Rows of another kind do not describe a GameObject, and PrefabOf would read their field
        // through the wrong type. The registry's white sprite and selection material are checked
        // by hand after the loop.
        if (d.entry != PrefabEntry::Prefab)
        {
            continue;
        }
        GameObject* prefab = PrefabOf(d);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(Managed::ToUtf8(prefab->get_name()), d.name);
        EXPECT_EQ(prefab->get_transform()->get_parent(), m_Scene.prefabHolder->get_transform());
        EXPECT_FALSE(prefab->get_activeInHierarchy()) << "a prefab runs nothing";
        EXPECT_EQ(prefab->get_layer(), d.layer);

        auto* renderer = prefab->GetComponent<VorlaEngine::SpriteRenderer>();
        // Comparing the two conditions checks both directions: a described picture must have its
        // renderer, and a prefab described without one must not have gained a renderer. The
        // level-object, collider, body and sound checks work the same way.
        EXPECT_EQ(renderer != nullptr, d.art.name != nullptr);
        // Generated pictures are left out of the size comparison; the others must come out at the
        // width and height of their description.
        if (renderer != nullptr && !d.art.generated)
        {
            const auto [w, h] = Units(renderer->get_sprite());
            EXPECT_FLOAT_EQ(w, float(d.art.width));
            EXPECT_FLOAT_EQ(h, float(d.art.height));
        }
        LevelObject2* o2 = prefab->GetComponent<LevelObject2>();
        EXPECT_EQ(o2 != nullptr, d.levelObject);
        if (o2 != nullptr)
        {
            // A level object without a picture of its own draws through its first child's (the rolling
            // bomb).
            VorlaEngine::SpriteRenderer* drawnBy = renderer;
            // The first child row is expected to become the transform's first child, so children
            // must be built in table order for this lookup to reach the right renderer.
            if (drawnBy == nullptr && d.children[0].art.name != nullptr)
            {
                drawnBy = prefab->get_transform()->GetChild(0)->GetComponent<VorlaEngine::SpriteRenderer>();
            }
            EXPECT_EQ(o2->Renderer, drawnBy);
            EXPECT_EQ(o2->InitAdjustOrigin, d.initAdjustOrigin);
            EXPECT_EQ(o2->IsExplosive, d.isExplosive);
            EXPECT_EQ(o2->Permanent, d.permanent);
        }
        // Unused slots of the component array are null and skipped. A name is looked up among the
        // game's classes first and the engine's second, so a game class wins if both have the
        // name.
        for (const char* component : d.components)
        {
            if (component != nullptr)
            {
                Managed::Class* klass = Managed::FindClassInAnyImage("Game.Scene", component);
                if (klass == nullptr)
                {
                    klass = Managed::FindClassInAnyImage("VorlaEngine", component);
                }
                ASSERT_NE(klass, nullptr) << component;
                EXPECT_NE(prefab->GetComponent(VorlaEngine::Object::TypeOf(klass)), nullptr) << component;
            }
        }
        EXPECT_EQ(prefab->GetComponent<VorlaEngine::Collider2D>() != nullptr,
                  d.shape != Game::Scene::PrefabShape::None);
        EXPECT_EQ(prefab->GetComponent<VorlaEngine::Rigidbody2D>() != nullptr, d.body != Game::Scene::PrefabBody::None);
        EXPECT_EQ(prefab->GetComponent<VorlaEngine::AudioSource>() != nullptr,
                  d.sound != Game::Scene::PrefabSound::None);
    }

    LevelPrefabs* p = m_Scene.prefabs;
    ASSERT_NE(p->SpriteBasicWhite, nullptr);
    EXPECT_FLOAT_EQ(Units(p->SpriteBasicWhite).first, 1.0f);
    ASSERT_NE(p->SelectionMaterial, nullptr);
    // The count of distinct fields above says nothing about how many entries a list has, so the
    // list lengths are pinned here. Another test indexes the solid objects up to 4 and relies on
    // there being five.
    EXPECT_EQ(p->Critters->Length(), 1);
    EXPECT_EQ(p->SolidObjects->Length(), 5);
}

TEST_F(ScenePrefabs, TheBossAndTheElevatorKnowTheirOwnParts)
{
    LevelPrefabs* p = m_Scene.prefabs;
    Game::Scene::HateBot2* boss = p->HateBot->GetComponent<Game::Scene::HateBot2>();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->HateLogoRenderer, nullptr);
    // Comparing the parent catches a reference that is set but points at a part of some other
    // object, which a null check alone would let through.
    EXPECT_EQ(boss->HateLogoRenderer->get_transform()->get_parent(), p->HateBot->get_transform());
    EXPECT_EQ(p->HateBot->GetComponent<Game::Scene::HateBotPosFixer>()->Renderer,
              p->HateBot->GetComponent<VorlaEngine::SpriteRenderer>());
    EXPECT_TRUE(boss->IsExplosive) << "blasts reach it";
    // The boss is not pulled down by gravity, and its material asks for a full rebound without
    // friction, so neither setting takes speed from it when it hits something.
    EXPECT_EQ(p->HateBot->GetComponent<VorlaEngine::Rigidbody2D>()->get_gravityScale(), 0.0f);
    VorlaEngine::PhysicsMaterial2D* bouncy = p->HateBot->GetComponent<VorlaEngine::Collider2D>()->get_sharedMaterial();
    ASSERT_NE(bouncy, nullptr);
    EXPECT_EQ(bouncy->get_bounciness(), 1.0f);
    EXPECT_EQ(bouncy->get_friction(), 0.0f);
    ASSERT_NE(boss->EmitterSmall, nullptr);
    ASSERT_NE(boss->EmitterLarge, nullptr);
    for (VorlaEngine::AudioSource* voice : {boss->SFXPhrase, boss->SFXHit, boss->SFXDying})
    {
        ASSERT_NE(voice, nullptr);
    }
    EXPECT_TRUE(boss->SFXPhrase->get_loop());
    EXPECT_NE(boss->Animator, nullptr);
    // Every attack waits disabled with its own suffix; the attachments are the robot's own children.
    Managed::ArrayOf<Game::Scene::HB_DefaultAttack*>* attacks =
        p->HateBot->GetComponents<Game::Scene::HB_DefaultAttack>();
    // Asking for the base type also returns the classes derived from it, and disabled components
    // count too, since every one of the six found here is disabled.
    ASSERT_EQ(attacks->Length(), 6);
    std::set<std::string> suffixes;
    for (int32_t i = 0; i < attacks->Length(); ++i)
    {
        EXPECT_FALSE((*attacks)[i]->get_enabled());
        suffixes.insert(Managed::ToUtf8((*attacks)[i]->AnimSuffix));
    }
    // Six different strings from six attacks means no two share a suffix; a repeated one would
    // leave the set at five.
    EXPECT_EQ(suffixes.size(), 6u);
    for (VorlaEngine::GameObject* part : {p->HateBot->GetComponent<Game::Scene::HB_Buzzsaw>()->Rotator,
                                          p->HateBot->GetComponent<Game::Scene::HB_Drill>()->Drill,
                                          p->HateBot->GetComponent<Game::Scene::HB_Flamethrower>()->Flamethrower,
                                          p->HateBot->GetComponent<Game::Scene::HB_Rampaging>()->Shield,
                                          p->HateBot->GetComponent<Game::Scene::HB_Zapper>()->Zapper})
    {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->get_transform()->get_parent(), p->HateBot->get_transform());
    }

    ASSERT_EQ(p->Elevator->get_transform()->get_childCount(), 5);
    // The mask is found by position, as the elevator's first child, so moving it in the
    // description's child order would make this lookup reach a different part.
    Game::Scene::ElevMaskFixer* mask =
        p->Elevator->get_transform()->GetChild(0)->GetComponent<Game::Scene::ElevMaskFixer>();
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(mask->Renderer, nullptr);
    EXPECT_EQ(mask->Renderer->get_gameObject(), mask->get_gameObject()) << "the fixer hides its own picture";
    EXPECT_FALSE(mask->Renderer->get_enabled()) << "hidden until the fixer shows it";

    auto* elevator = p->Elevator->GetComponent<Game::Scene::Elevator2>();
    ASSERT_NE(elevator, nullptr);
    for (VorlaEngine::GameObject* part : {elevator->DoorL, elevator->DoorR, elevator->NW, elevator->SE})
    {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->get_transform()->get_parent(), p->Elevator->get_transform());
    }
    EXPECT_NE(elevator->DoorL->GetComponent<VorlaEngine::SpriteRenderer>(), nullptr);
    ASSERT_NE(elevator->IngameCollider, nullptr);
    ASSERT_NE(elevator->LevelEditorCollider, nullptr);
    // The two colliders differ in kind: a trigger reports what enters it without blocking, while
    // the editor's collider is solid. Swapping the two references would leave both set and still
    // be wrong, which is why the flag is checked on each.
    EXPECT_TRUE(elevator->IngameCollider->get_isTrigger());
    EXPECT_FALSE(elevator->LevelEditorCollider->get_isTrigger());
    ASSERT_NE(elevator->DefaultMaskMaterial, nullptr);
    EXPECT_NE(p->Elevator->GetComponent<VorlaEngine::AudioSource>(), nullptr) << "the capture sound";
}

// The aiming target's hidden picture sets how far the finger goes for a full flick: without it every
// flick, however short the pull, was thrown at full power.
TEST_F(ScenePrefabs, TheAimingTargetMeasuresAFlicksPowerAgainstItsOwnHiddenPicture)
{
    // The prefab is inactive and runs nothing, so a copy is made and given one frame before its
    // radius is read.
    GameObject* target = VorlaEngine::Object::Instantiate(m_Scene.prefabs->Target);
    RunFrames(1);
    auto* aim = target->GetComponent<Game::Scene::Target2>();
    ASSERT_NE(aim, nullptr);
    EXPECT_FLOAT_EQ(aim->Radius, 128.0f);
    auto* picture = target->GetComponent<VorlaEngine::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->get_enabled());
}

TEST_F(ScenePrefabs, TheDecalManagerLaysEachKindWithItsOwnCentredPictures)
{
    auto* decals = m_Scene.prefabs->DecalManager->GetComponent<Game::Scene::DecalManager2>();
    ASSERT_NE(decals, nullptr);
    EXPECT_NE(decals->DefaultDecalMaterial, nullptr);
    // Each list of the manager is paired with the set its pictures must come from, so two lists
    // filled the wrong way round would fail on count, size or both unless their sets matched in
    // these.
    const std::pair<Managed::ArrayOf<VorlaEngine::Sprite*>*, Game::Scene::SceneSpriteSet> kinds[] = {
        {decals->BloodSpatterSmall, Game::Scene::SceneSpriteSet::BloodSmall},
        {decals->BloodSpatterLarge, Game::Scene::SceneSpriteSet::BloodLarge},
        {decals->OilSpatter, Game::Scene::SceneSpriteSet::Oil},
        {decals->CharMarks, Game::Scene::SceneSpriteSet::Scorch},
    };
    // Shared by all four kinds, so a sprite used twice is caught between two lists as well as
    // inside one.
    std::set<VorlaEngine::Sprite*> seen;
    auto* probeObject = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(probeObject, Managed::NewString("Probe"));
    auto* probe = probeObject->AddComponent<VorlaEngine::SpriteRenderer>();
    for (const auto& [sprites, set] : kinds)
    {
        ASSERT_NE(sprites, nullptr);
        std::vector<Game::Scene::PrefabArt> arts;
        // The pictures of a set are gathered in table order, and sprite i is then compared with
        // picture i. The order of the rows is therefore part of what is checked, not only their
        // number.
        for (const Game::Scene::SceneSpriteArt& entry : Game::Scene::kSceneSpriteSets)
        {
            if (entry.set == set)
            {
                arts.push_back(entry.art);
            }
        }
        ASSERT_EQ(sprites->Length(), int32_t(arts.size()));
        for (int32_t i = 0; i < sprites->Length(); ++i)
        {
            SCOPED_TRACE(arts[size_t(i)].name);
            VorlaEngine::Sprite* sprite = (*sprites)[i];
            ASSERT_NE(sprite, nullptr);
            EXPECT_TRUE(seen.insert(sprite).second) << "each picture its own sprite";
            // The pair is compared exactly, without the small tolerance of EXPECT_FLOAT_EQ, so
            // width over pixels per unit has to give the described number to the last bit.
            EXPECT_EQ(Units(sprite), std::make_pair(float(arts[size_t(i)].width), float(arts[size_t(i)].height)));
            probe->set_sprite(sprite);
            // The probe is never moved, so the centre of its bounds is the sprite's offset from
            // its pivot. With the pivot in a corner, a picture 64 units wide would give 32 here
            // instead of 0.
            const VorlaEngine::Vector3 centre = probe->get_bounds().m_Center;
            EXPECT_NEAR(centre.x, 0.0f, 1e-3f) << "laid centred on the spot";
            EXPECT_NEAR(centre.y, 0.0f, 1e-3f) << "laid centred on the spot";
        }
    }
}

TEST_F(ScenePrefabs, TheCritterCarriesItsDeathMaterialsFlameBurstAndEyes)
{
    auto* critter = (*m_Scene.prefabs->Critters)[0]->GetComponent<Game::Scene::Critter2>();
    ASSERT_NE(critter, nullptr);
    ASSERT_NE(critter->FullBounceMaterial, nullptr);
    ASSERT_NE(critter->NoBounceMaterial, nullptr);
    // The two materials are exact opposites, 1 and 0, so a mix-up between the references fails on
    // both lines.
    EXPECT_EQ(critter->FullBounceMaterial->get_bounciness(), 1.0f);
    EXPECT_EQ(critter->NoBounceMaterial->get_bounciness(), 0.0f);
    ASSERT_NE(critter->CaughtFire, nullptr);
    EXPECT_NE(critter->CaughtFire->GetComponent<VorlaEngine::ParticleSystem>(), nullptr) << "the burst's emitter";

    Game::Scene::ParticleWorldCreator* eyes = critter->EyeballCreator;
    ASSERT_NE(eyes, nullptr);
    EXPECT_EQ(eyes->get_transform()->get_parent(), critter->get_transform());
    ASSERT_NE(eyes->Sprites, nullptr);
    EXPECT_GT(eyes->Sprites->Length(), 0);
    EXPECT_GT(eyes->NumberOfParticles, 0);
    EXPECT_FALSE(eyes->WorldSimulate) << "the eyes pop from the body";

    // Both creators are of the same type and hang under the critter, so their settings tell them
    // apart. The number of bits is fixed at 10, while the eyes only need to be more than none.
    Game::Scene::ParticleWorldCreator* bits = critter->ExplodedBitsCreator;
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->get_transform()->get_parent(), critter->get_transform());
    ASSERT_NE(bits->Sprites, nullptr);
    EXPECT_GT(bits->Sprites->Length(), 0);
    EXPECT_EQ(bits->NumberOfParticles, 10);
    EXPECT_TRUE(bits->WorldSimulate) << "the bits rain down over the level, not with the body";
    EXPECT_TRUE(bits->CreateDecals);

    // The swap the options screen hands the chosen picture (at most one), beside the critter's own.
    auto* swap = critter->GetComponent<Game::Scene::SpriteTextureSwap>();
    ASSERT_NE(swap, nullptr);
    EXPECT_TRUE(swap->NewTexture == nullptr || swap->NewTexture->Length() <= 1);

    // The halves a saw leaves show the two halves of the critter's picture.
    VorlaEngine::Sprite* whole = critter->GetComponent<VorlaEngine::SpriteRenderer>()->get_sprite();
    ASSERT_NE(critter->ChoppedScripts, nullptr);
    // The halves are parts of the same texture, not pictures of their own. For a whole that starts
    // at 100 and is 128 wide, half 0 starts at 100 and half 1 at 164, each 64 wide. Measuring from
    // the whole's own x keeps this true wherever the picture lies in its texture.
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        VorlaEngine::Sprite* half = (*critter->ChoppedScripts)[i]->Renderer->get_sprite();
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->get_texture(), whole->get_texture());
        EXPECT_FLOAT_EQ(half->get_textureRect().width() * 2.0f, whole->get_textureRect().width());
        EXPECT_FLOAT_EQ(half->get_textureRect().x(),
                        whole->get_textureRect().x() + float(i) * half->get_textureRect().width());
    }
}

// The aim's pictures: the target's arrow prefab with its sprite above the level, the prediction's
// dots and closing arrow drawn with the prefabs' material; the blocks are solid obstacles of the
// path and the blades and spikes hazards that doom it.
TEST_F(ScenePrefabs, TheTargetCarriesTheAimsPicturesAndTheObstaclesTellThePathWhatTheyAre)
{
    GameObject* target = m_Scene.prefabs->Target;
    ASSERT_NE(target, nullptr);
    auto* aim = target->GetComponent<Game::Scene::Target2>();
    auto* prediction = target->GetComponent<Game::Scene::Prediction>();
    ASSERT_NE(aim, nullptr);
    ASSERT_NE(prediction, nullptr);
    ASSERT_NE(aim->TargetArrowPrefab, nullptr);
    auto* arrow = aim->TargetArrowPrefab->GetComponent<VorlaEngine::SpriteRenderer>();
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->get_sprite(), nullptr);
    EXPECT_EQ(Units(arrow->get_sprite()), std::make_pair(160.0f, 160.0f));
    ASSERT_NE(prediction->SpriteDot, nullptr);
    ASSERT_NE(prediction->SpriteArrow, nullptr);
    // Dot and arrow must be two different sprites; with the same one in both fields the null
    // checks would still pass.
    EXPECT_NE(prediction->SpriteDot, prediction->SpriteArrow);
    EXPECT_NE(prediction->MarkerMaterial, nullptr);

    using Game::Scene::PredictionObstacle;
    using Game::Scene::PredictionType;
    // Each row gives a prefab, the kind of obstacle it must report and whether touching it is
    // deadly. Only the first and last solid object stand for the blocks; the spikes and both saws
    // are triggers and deadly.
    const std::tuple<GameObject*, PredictionType, bool> obstacles[] = {
        {(*m_Scene.prefabs->SolidObjects)[0], PredictionType::Static, false},
        {(*m_Scene.prefabs->SolidObjects)[4], PredictionType::Static, false},
        {m_Scene.prefabs->Spikes, PredictionType::StaticTrigger, true},
        {m_Scene.prefabs->Buzzsaw, PredictionType::StaticTrigger, true},
        {m_Scene.prefabs->BuzzsawSmall, PredictionType::StaticTrigger, true},
    };
    for (const auto& [prefab, type, deadly] : obstacles)
    {
        ASSERT_NE(prefab, nullptr);
        SCOPED_TRACE(Managed::ToUtf8(prefab->get_name()));
        auto* obstacle = prefab->GetComponent<PredictionObstacle>();
        ASSERT_NE(obstacle, nullptr);
        EXPECT_EQ(obstacle->Type, type);
        EXPECT_EQ(obstacle->Instakill, deadly);
        if (!deadly)
        {
            EXPECT_EQ(obstacle->ManualBounce, 0.0f) << "a block has no material, and the physics bounces it with none";
        }
    }
    // The elevator must not carry the component at all, which is different from carrying one that
    // is not deadly.
    EXPECT_EQ(m_Scene.prefabs->Elevator->GetComponent<PredictionObstacle>(), nullptr);
}

// The bubble's body is dynamic and weightless: a kinematic one would never meet the static ground it
// pops on.
TEST_F(ScenePrefabs, TheMakersBubbleRisesAndPopsOnTheSolidGroundAboveIt)
{
    auto* maker = m_Scene.prefabs->BubbleMaker->GetComponent<Game::Scene::BubbleMaker2>();
    ASSERT_NE(maker, nullptr);
    ASSERT_NE(maker->BubbleTemplate, nullptr);
    EXPECT_FALSE(maker->BubbleTemplate->get_activeInHierarchy()) << "the template runs nothing";
    auto* ceiling = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(ceiling, Managed::NewString("Ceiling"));
    ceiling->set_layer(Game::Scene::PrefabLayers::kSolidGround);
    // Centred at 3300 and 64 high, the block has its underside at 3268, which is 268 units above
    // where the bubble starts. Its width of 512 leaves room to either side of the bubble, which
    // rises at the block's middle.
    ceiling->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(VorlaEngine::Vector2(512.0f, 64.0f));
    ceiling->get_transform()->set_position(VorlaEngine::Vector3(3000.0f, 3300.0f, 0.0f));

    GameObject* made = VorlaEngine::Object::Instantiate(maker->BubbleTemplate);
    made->get_transform()->set_position(VorlaEngine::Vector3(3000.0f, 3000.0f, 0.0f));
    auto* bubble = made->GetComponent<Game::Scene::Bubble2>();
    ASSERT_NE(bubble, nullptr);
    auto* circle = made->GetComponent<VorlaEngine::CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->get_isTrigger());
    // The collider starts at the grown radius, and the picture must be twice that wide, so what is
    // seen and what is hit have the same size once the bubble is mature.
    EXPECT_EQ(circle->get_radius(), bubble->MatureRadius);
    const auto [w, h] = Units(made->GetComponent<VorlaEngine::SpriteRenderer>()->get_sprite());
    EXPECT_FLOAT_EQ(w, 2.0f * bubble->MatureRadius) << "the picture fills the grown bubble";
    ASSERT_NE(bubble->Emitter, nullptr);
    EXPECT_EQ(bubble->Emitter->get_transform()->get_parent(), made->get_transform());
    // The bubble is marked mature by hand and then sent upward at its own Speed, so the flight
    // does not depend on a maker. The velocity is given only after two frames, when the copy has
    // already been running.
    bubble->IsMature = true;
    RunFrames(2);
    made->GetComponent<VorlaEngine::Rigidbody2D>()->set_velocity(VorlaEngine::Vector2(0.0f, bubble->Speed));
    RunFrames(60);
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(made)) << "weightless: it neither falls nor meets anything yet";
    // After 60 frames it must have risen more than 40 units and still exist. Checking this midway
    // shows that it moved before it popped, so a bubble that vanished at once does not pass for
    // one that reached the block.
    EXPECT_GT(made->get_transform()->get_position().y, 3040.0f);
    RunFrames(240);
    // The pointer itself does not become null when the object is destroyed, so its existence has
    // to be asked through op_Implicit.
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(made)) << "popped on the block above";
    VorlaEngine::Object::Destroy(ceiling);
}

// The beam's line draws the painted sheet, one frame across the beam; a pane leaves its shards
// flying when it shatters.
TEST_F(ScenePrefabs, TheBeamDrawsItsSheetAndAShatteredPaneLeavesItsShardsFlying)
{
    // The beam is the zapper's first child and is reached by that position, so the child order of
    // the description matters here too.
    GameObject* beam = m_Scene.prefabs->Zapper->get_transform()->GetChild(0)->get_gameObject();
    auto* line = beam->GetComponent<VorlaEngine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->get_useWorldSpace()) << "the beam runs up from the zapper";
    VorlaEngine::Material* material = line->get_material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Managed::ToUtf8(material->get_shader()->get_name()), Game::Scene::EffectNames::kZapperBeamShader);
    EXPECT_NE(material->get_mainTexture(), nullptr);
    EXPECT_EQ(material->get_mainTextureScale().y, Game::Scene::Zapper2::kFrameStep);

    GameObject* pane = VorlaEngine::Object::Instantiate(m_Scene.prefabs->Glass);
    pane->get_transform()->set_position(VorlaEngine::Vector3(-3000.0f, 3000.0f, 0.0f));
    auto* glass = pane->GetComponent<Game::Scene::Glass2>();
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->ParticleCreator, nullptr);
    EXPECT_EQ(glass->ParticleCreator->get_transform()->get_parent(), pane->get_transform());
    EXPECT_TRUE(glass->ParticleCreator->WorldSimulate) << "the shards outlive the pane";
    RunFrames(2);
    // The shader is read before the explosion because the pane is gone two frames later; the
    // shards are compared with this kept pointer.
    VorlaEngine::Shader* paneShader = pane->GetComponent<VorlaEngine::SpriteRenderer>()->get_material()->get_shader();
    glass->HandleExplosion();
    RunFrames(2);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(pane));
    int32_t flying = 0;
    // Shards are searched by type through the whole scene, since they no longer belong to the
    // pane. Any other ParticleWorld running at this point would be counted as well and upset the
    // total of 10.
    Managed::ArrayOf<Game::Scene::ParticleWorld*>* shards =
        VorlaEngine::Object::FindObjectsOfType<Game::Scene::ParticleWorld>();
    for (int32_t i = 0; shards != nullptr && i < shards->Length(); ++i)
    {
        // A shard counts only if both its behaviour and its renderer are on, so one that exists
        // without being drawn adds 0. The condition binds before the ?:, which gives 1 or 0 to
        // add.
        flying += (*shards)[i]->get_enabled() && (*shards)[i]->Renderer->get_enabled() ? 1 : 0;
        EXPECT_EQ((*shards)[i]->Renderer->get_material()->get_shader(), paneShader) << "drawn as the pane is";
    }
    EXPECT_EQ(flying, 10);
}

// Particle systems made with the engine's defaults had no material, so smoke, sparks, flames and blood
// never showed, and would have drawn one-unit dots living five seconds: every system of the prefabs
// (the bubbles' and the boss's parts too) has a look of its own, its painted picture in a material
// of its own, and sits on the particles' layer.
TEST_F(ScenePrefabs, EveryParticleSystemOfThePrefabsHasItsLookAndDrawsItsPicture)
{
    // The argument `true` includes inactive objects. All prefabs are inactive under the holder, so
    // without it the search would come back without their systems.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems =
        m_Scene.prefabHolder->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    ASSERT_NE(systems, nullptr);
    // A lower bound rather than an exact count: new systems may be added freely, but a search that
    // finds next to nothing cannot pass by leaving the loop with no work.
    ASSERT_GT(systems->Length(), 20);
    auto* probeObject = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(probeObject, Managed::NewString("LayerProbe"));
    auto* probe = probeObject->AddComponent<VorlaEngine::SpriteRenderer>();
    // The layer's id is found by giving a renderer the name and reading the id back. It must not
    // be 0, or systems whose layer id was left at 0 would pass the comparison below.
    probe->set_sortingLayerName(Managed::NewString(Game::Scene::SceneNames::kParticleSortingLayer));
    const int32_t particleLayer = probe->get_sortingLayerID();
    ASSERT_NE(particleLayer, 0);
    std::set<VorlaEngine::Material*> materials;
    for (int32_t i = 0; i < systems->Length(); ++i)
    {
        VorlaEngine::ParticleSystem* system = (*systems)[i];
        const std::string name = Managed::ToUtf8(system->get_gameObject()->get_name());
        SCOPED_TRACE(name);
        // The look is found by the name of the system's own game object, so renaming a child in
        // the descriptions also needs its look renamed.
        const Game::Scene::ParticleLook* look = Game::Scene::FindParticleLook(name);
        ASSERT_NE(look, nullptr) << "a system without a look of its own";
        EXPECT_FLOAT_EQ(system->get_startSize(), look->size);
        EXPECT_FLOAT_EQ(system->get_startLifetime(), look->lifetime);
        EXPECT_EQ(system->get_simulationSpace(), VorlaEngine::ParticleSystemSimulationSpace::World);
        auto* renderer = system->GetComponent<VorlaEngine::Renderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->get_sortingLayerID(), particleLayer);
        VorlaEngine::Material* material = renderer->get_material();
        ASSERT_TRUE(VorlaEngine::Object::op_Implicit(material));
        EXPECT_NE(material->get_mainTexture(), nullptr);
        EXPECT_EQ(material->get_shader(), m_Scene.prefabs->SelectionMaterial->get_shader()) << "the sprites' shader";
        materials.insert(material);
    }
    // Two systems sharing a material would add it to the set once: 21 systems with one shared pair
    // would leave 20 materials and fail.
    EXPECT_EQ(materials.size(), size_t(systems->Length())) << "one each";

    // A blast's fans point up the level's plane, and its flash is its own picture.
    auto* blast = m_Scene.prefabs->Explosion->GetComponent<Game::Scene::Explosion2>();
    ASSERT_NE(blast, nullptr);
    EXPECT_NE(blast->Renderer, nullptr);
    Managed::ArrayOf<Game::Scene::ParticlesArc*>* fans =
        m_Scene.prefabs->Explosion->GetComponentsInChildren<Game::Scene::ParticlesArc>(true);
    ASSERT_EQ(fans->Length(), 3);
    for (int32_t i = 0; i < fans->Length(); ++i)
    {
        // A direction has length 1, so y near 1 already forces x near 0, and x needs no line of
        // its own. The fans then spread around the level's upward axis instead of pointing into or
        // out of the picture.
        const VorlaEngine::Vector3 forward = (*fans)[i]->get_transform()->get_forward();
        EXPECT_NEAR(forward.y, 1.0f, 1e-4f);
        EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ((*fans)[i]->ArcDegrees, 360.0f);
    }
}

TEST_F(ScenePrefabs, ATableMissingWhatTheCodeNeedsIsRefusedNamingPrefabAndField)
{
    // One way of breaking the table: `what` labels the case in the test's output, `spoil` changes
    // a copy of the table in place, and `named` lists the words the error has to contain.
    struct Case
    {
        const char* what;
        void (*spoil)(std::vector<PrefabDescription>&);
        std::vector<std::string> named;
    };

    // Returns the first row with that field, by reference, so that a case can change it in place.
    // For a list such as SolidObjects this is the row of its first entry. If nothing matches, the
    // first row of the table is returned, so a case must name a field that exists.
    const auto find = [](std::vector<PrefabDescription>& table, const char* field) -> PrefabDescription&
    {
        for (PrefabDescription& d : table)
        {
            if (std::string(d.field) == field)
            {
                return d;
            }
        }
        return table.front();
    };
    // `spoil` is a plain function pointer, and only lambdas without captures convert to one. A
    // static local can be used inside them without being captured, which the local `find` could
    // not be.
    static decltype(find) s_Find = find;
    // Each case breaks one thing only, so its error can be tied to that change. The error has to
    // name what the table's maintainer would look for: the prefab, and the missing class or the
    // field at fault.
    const Case cases[] = {
        {"the boss without its behaviour",
         [](std::vector<PrefabDescription>& t) { s_Find(t, "HateBot").levelClass = nullptr; },
         {"HateBot", "HateBot2"}},
        {"a critter without the level-object behaviour",
         [](std::vector<PrefabDescription>& t) { s_Find(t, "Critters").levelObject = false; },
         {"Critter", "Critters", "LevelObject2"}},
        {"the background without a sprite",
         [](std::vector<PrefabDescription>& t) { s_Find(t, "Background").art = {}; },
         {"Background", "SpriteRenderer"}},
        {"a field the registry does not have",
         [](std::vector<PrefabDescription>& t) { s_Find(t, "Postcard").field = "Postcards"; },
         {"Postcard", "Postcards"}},
        {"a list entry without its element",
         [](std::vector<PrefabDescription>& t) { s_Find(t, "SolidObjects").element = -1; },
         {"LevelSolidObject64x64", "SolidObjects"}},
        {"no description of a needed field",
         [](std::vector<PrefabDescription>& t)
         { std::erase_if(t, [](auto& d) { return std::string(d.field) == "Target"; }); },
         {"Target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy, so one case's damage never reaches the next and the
        // real table stays unchanged.
        std::vector<PrefabDescription> table(std::begin(kPrefabDescriptions), std::end(kPrefabDescriptions));
        c.spoil(table);
        const std::string error = Game::Scene::CheckPrefabDescriptions(table);
        ASSERT_FALSE(error.empty());
        for (const std::string& name : c.named)
        {
            EXPECT_NE(error.find(name), std::string::npos) << error;
        }

        // The build stops before it makes anything.
        const int32_t before = m_Scene.prefabHolder->get_transform()->get_childCount();
        Game::Scene::PrefabArtSource art(nullptr);
        GameObject* holder = m_Scene.prefabHolder;
        // The builder must return the same text as the checker, which ties its refusal to the
        // table's fault and not to some later step, such as fetching art from the source made with
        // null.
        EXPECT_EQ(Game::Scene::BuildScenePrefabs(holder, *m_Scene.prefabs, table, art), error);
        EXPECT_EQ(m_Scene.prefabHolder->get_transform()->get_childCount(), before);
    }
    // The unspoiled table passes with an empty error, which shows that the errors above come from
    // the changes made to the copies.
    EXPECT_EQ(Game::Scene::CheckPrefabDescriptions(kPrefabDescriptions), "");
}
} // namespace
