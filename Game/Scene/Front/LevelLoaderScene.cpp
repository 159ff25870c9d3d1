// The level loader's scene build: everything a level is made of, in the order a load creates it.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Effects/FSFX_FogScreen.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/BloodSpackle.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LightSource2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace
{
// Raises a managed null reference instead of letting a build go on with a missing object;
// loadLevel catches it and abandons the load. Returning the value lets calls be nested inside one
// another.
template <class T>
T* Required(T* value)
{
    if (!Object::op_Implicit(value))
    {
        Managed::RaiseNullReference();
    }
    return value;
}

GameObject* NewGameObject(const char* name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object;
}

GameObject* Make(GameObject* prefab, const Vector3& position, const Quaternion& rotation)
{
    Required(prefab);
    return static_cast<GameObject*>(
        Object::CastTo(Object::Instantiate(prefab, position, rotation), Managed::ClassOf<GameObject>()));
}

// Places the copy where the prefab itself stands, with the prefab's own rotation.
GameObject* Make(GameObject* prefab)
{
    Required(prefab);
    return Make(prefab, prefab->get_transform()->get_position(), prefab->get_transform()->get_rotation());
}

// The build's grabs leave the sort to its end, as one sort of the whole container; an error ends
// the build with the flag down.
struct BuildingScope
{
    explicit BuildingScope(bool& building)
        : flag(building)
    {
        flag = true;
    }

    // Runs on a normal return and while an error unwinds, so s_Building cannot stay raised after
    // BuildLevel is left.
    ~BuildingScope() { flag = false; }

    // A copy would lower the shared flag when it was destroyed, while the original scope was still
    // building.
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

    bool& flag;
};
} // namespace

void LevelLoader::BuildLevel(Game::Level* level)
{
    // The singletons are tested before anything is created, so a missing one raises without
    // leaving a half-built container.
    LevelLoader* loader = Required(Instance);
    LevelPrefabs* prefabs = Required(LevelPrefabs::Instance);
    CamMobile* mobile = Required(CamMobile::Instance);
    VorlaEngine::Camera* camera = Required(mobile->Camera);
    if (level == nullptr)
    {
        Managed::RaiseNullReference();
    }
    BuildingScope building(s_Building);
    // Drops a request that an earlier build may have left behind when it stopped before its final
    // sort.
    s_SortPending = false;

    GameObject* container = NewGameObject(SceneNames::kLevelContainer);
    // Stored at once, not at the end: if a later step raises, AbandonLoad finds the container
    // through this field and destroys it with what it holds.
    loader->LevelContainer = container->get_transform();
    if (ListAllObjects == nullptr)
    {
        ListAllObjects = Managed::NewList<LevelObject2*>();
    }
    // The list object is kept and emptied, so the previous level's entries are gone before the new
    // objects register themselves.
    ListAllObjects->Clear();

    Grab(Make(prefabs->MaskHeat));

    GameObject* signals = NewGameObject(SceneNames::kSignalRegistryObject);
    // The registry is created ahead of the loop over the records, so it is in place before the
    // level's own objects exist.
    signals->AddComponent<InputOutput>();
    Grab(signals);

    // The decal manager grabs itself when it starts; until it does, the load grabs it.
    Grab(Make(prefabs->DecalManager));

    // A load started from the campaign canvas takes its style from the stage and overwrites the
    // record's own. The stage must index CampaignStyles: with four styles, 0 to 3 pass and 4
    // raises.
    if (Object::op_Equality(loader->canvasPrev, loader->CampaignCanvas))
    {
        const int32_t stage = Required(Game::Campaign::Instance)->Stage;
        if (CampaignStyles == nullptr || stage < 0 || stage >= CampaignStyles->Length())
        {
            Managed::RaiseIndexOutOfRange();
        }
        level->LevelStyle = (*CampaignStyles)[stage];
    }

    GameObject* backgroundPrefab = Required(prefabs->Background);
    // Starts at the centre of the view; the block below moves it to the view's top left corner and
    // sets its depth to 0.
    GameObject* background = Make(backgroundPrefab, camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 100.0f)),
                                  backgroundPrefab->get_transform()->get_rotation());
    {
        // The sky is drawn for the 1280 x 720 room; a window of another shape shows more of the world
        // above and below it (or beside it), so the sky is stretched over the whole view, never shrunk.
        const float viewHeight = 2.0f * camera->get_orthographicSize();
        const float viewWidth = viewHeight * camera->get_aspect();
        // An orthographic size of 450 at 16:9 gives a view 900 high and 1600 wide, so both factors
        // are 1.25. At size 360 the view is 1280 x 720 and both are 1.
        const float scaleX = std::max(1.0f, viewWidth / 1280.0f);
        const float scaleY = std::max(1.0f, viewHeight / 720.0f);
        VorlaEngine::Transform* transform = background->get_transform();
        Vector3 at = transform->get_position();
        at.z = 0.0f;
        // Half of the stretched width, so the left edge meets the view's edge: at a factor of 1.25
        // the shift is 800, half of 1600. The next line raises it by half the view height.
        at.x -= 640.0f * scaleX;
        at.y += camera->get_orthographicSize();
        transform->set_position(at);
        // The factors multiply the prefab's own scale, so a sky that is not authored at scale 1
        // keeps its proportions.
        const Vector3 scale = transform->get_localScale();
        transform->set_localScale(Vector3(scale.x * scaleX, scale.y * scaleY, scale.z));
    }

    if (loader->BlackBackground)
    {
        GameObject* black = NewGameObject(SceneNames::kBlackBackgroundObject);
        auto* renderer = Required(black->AddComponent<VorlaEngine::SpriteRenderer>());
        renderer->set_sortingLayerName(Managed::NewString(SceneNames::kBlackBackgroundSortingLayer));
        renderer->set_color(VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        auto* shown = Required(backgroundPrefab->GetComponent<VorlaEngine::SpriteRenderer>());
        renderer->set_sprite(shown->get_sprite());
        renderer->set_material(shown->get_material());
        // Copies the place and stretch worked out above, so this has to come after the
        // background's transform is final.
        black->get_transform()->set_position(background->get_transform()->get_position());
        black->get_transform()->set_localScale(background->get_transform()->get_localScale());
        PauseIngame* pause = Required(PauseIngame::Instance);
        // Just the picture of the pause button is switched off and its object stays active, while
        // the two outer buttons are deactivated as whole objects.
        Required(Required(pause->PauseButton)->GetComponent<VorlaEngine::UI::Image>())->set_enabled(false);
        Required(pause->OuterTrajectoryButton)->SetActive(false);
        Required(pause->OuterInvertButton)->SetActive(false);
        Grab(black);
    }

    // A viewport y of -0.25 lies a quarter of the view height below the bottom edge, 180 units for
    // a view 720 high.
    Grab(Make(prefabs->Cleanup, camera->ViewportToWorldPoint(Vector3(0.5f, -0.25f, 1.0f)), Quaternion::identity()));

    CamMobile::TogglePostProcess(true);

    // Comes before the records are instantiated and the fire pool is made, so the reset cannot
    // wipe out what this level's fires set up.
    Fire2::ResetLevelState();

    // Each object registers itself and goes under the container; a record without a prefab is
    // skipped with its diagnostic line. The aiming target's record is not one: the scene's own
    // target takes its part, so it is passed over without a line.
    Managed::List<Game::LevelObject*>* records = level->ListAllObjects;
    for (int32_t i = 0; records != nullptr && i < records->Count(); ++i)
    {
        Game::LevelObject* record = (*records)[i];
        if (record != nullptr && record->Kind == Game::LevelObjectKind::Target)
        {
            continue;
        }
        LevelObject2::InstantiateMobile(record);
    }
    // A level with records is sorted at the end even if no grab asked for it; with no records an
    // earlier request still stands.
    s_SortPending = s_SortPending || (records != nullptr && records->Count() > 0);

    // Has to follow the loop, since the search looks at what the records created. It can set the
    // flag but does not clear it, so a record already marked as a boss level stays one.
    if (container->GetComponentInChildren<HateBot2>() != nullptr)
    {
        level->BossLevel = true;
    }

    // The aiming target replaces the previous level's when it wakes.
    Make(prefabs->Target);

    const float width = CamMobile::Width;
    const float height = CamMobile::Height;
    GameObject* weatherPrefab = nullptr;
    bool weather = true;
    Vector3 weatherAt;
    // The style picks both the prefab and its starting point. In a room of 1280 x 720, style 3
    // starts at (1280, 720), styles 4 and 5 at (0, 720) and style 0 at (640, 360); other styles
    // have no weather.
    switch (int32_t(level->LevelStyle))
    {
        case 3:
            weatherPrefab = prefabs->FXLeaves;
            weatherAt = Vector3(width, height, 1.0f);
            break;
        case 4:
            weatherPrefab = prefabs->FXSnowfall;
            weatherAt = Vector3(0.0f, height, 1.0f);
            break;
        case 5:
            weatherPrefab = prefabs->FXRainfall;
            weatherAt = Vector3(0.0f, height, 1.0f);
            break;
        case 0:
            weatherPrefab = prefabs->FXFireflies;
            weatherAt = Vector3(width * 0.5f, height * 0.5f, 1.0f);
            break;
        default:
            weather = false;
            break;
    }
    if (weather)
    {
        // A style that calls for weather but has no prefab assigned ends the build, unlike a style
        // without weather, which skips this block.
        Required(weatherPrefab);
        Grab(Make(weatherPrefab, weatherAt, weatherPrefab->get_transform()->get_rotation()));
        if (int32_t(level->LevelStyle) == 5)
        {
            // The rain ends with its level: its source is grabbed, or each storm would add a rain.
            if (VorlaEngine::AudioSource* rain =
                    Required(SoundManager::Instance)
                        ->PlayLooped(Managed::NewString(SceneNames::kRainSound), 0.25f, 1.0f))
            {
                Grab(rain->get_gameObject());
            }
        }
    }

    FSFX_FogScreen* fog = Required(camera->get_gameObject()->GetComponent<FSFX_FogScreen>());
    // The component belongs to the camera, not to the level, so it is switched off first;
    // otherwise fog from the previous level would carry over into one without light sources.
    fog->set_enabled(false);
    // Depends on the records having been instantiated, since it looks for a light among the
    // container's children.
    if (container->GetComponentInChildren<LightSource2>() != nullptr)
    {
        Grab(Make(prefabs->MaskLightFog));
        fog->set_enabled(true);
    }

    if (level->RulesetType == Game::RulesetType::Singleplayer)
    {
        GameObject* rules = Make(prefabs->RulesSP);
        Grab(rules);
        // Rules is set just when the prefab carries the component; otherwise, and for other
        // rulesets, the record keeps the value it had.
        if (auto* sp = rules != nullptr ? rules->GetComponent<RulesSP>() : nullptr)
        {
            level->Rules = sp->AsObject();
        }
    }

    // Raises the level in rooms taller than 720: half the extra height plus 16, before snapping. A
    // height of 800 gives 80 * 0.5 + 16 = 56.
    if (height > 720.0f)
    {
        VorlaEngine::Transform* transform = container->get_transform();
        Vector3 at = transform->get_position();
        at.y += (height - 720.0f) * 0.5f + 16.0f;
        transform->set_position(LevelEditor2::Snap16(at));
    }

    // Grabbed after the container has moved, so the shift is not applied to a sky that was already
    // fitted to the camera's view.
    Grab(background);

    if (iCampaignLevelIndex == 0 || iCampaignLevelIndex == 1)
    {
        Grab(Make(prefabs->TutorialSP));
    }

    Managed::String* none = Managed::NewString("");
    LevelPrefabs::PoolCreate<Fire2>(prefabs->FireNew, 160, none, none);
    LevelPrefabs::PoolCreate<BloodSpackle>(prefabs->FXBloodSpackler, 512, none, none);
    // Explosion2 gets two pools, one for each prefab, so the type alone does not tell them apart.
    LevelPrefabs::PoolCreate<Explosion2>(prefabs->Explosion, 32, none, none);
    LevelPrefabs::PoolCreate<Explosion2>(prefabs->ExplosionNonLethal, 8, none, none);
    LevelPrefabs::PoolCreate<VorlaEngine::ParticleSystem>(prefabs->FXBloodDecalSplash, 64, none, none);

    Managed::ArrayOf<VorlaEngine::Canvas*>* canvases = Object::FindObjectsOfType<VorlaEngine::Canvas>();
    for (int32_t i = 0; canvases != nullptr && i < canvases->Length(); ++i)
    {
        VorlaEngine::Canvas* canvas = (*canvases)[i];
        // The load screen is spared because loadLevel checks it right after the build and may
        // still be showing it. UI_Ingame is switched on again at the end of loadLevel.
        if (canvas != loader->LoadScreenCanvas)
        {
            canvas->set_enabled(false);
        }
    }

    if (s_SortPending)
    {
        // Lowered before the sort, so an error in SortObjects leaves no request pending. The
        // building flag is still up here, because its scope lasts to the end of the function.
        s_SortPending = false;
        SortObjects(loader->LevelContainer);
    }
}
} // namespace Game::Scene
