// The scene build of a load on the play fixture: what a level is made of and where each part lands.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Effects/FSFX_FogScreen.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelEmulation.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LightSource2.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/TutorialSP.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
using Game::Scene::LevelLoader;
using Game::Scene::LevelPrefabs;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

// A level document with the given style, ruleset and objects' XML.
std::string LevelText(const char* style = "Desert", const char* ruleset = "Singleplayer",
                      const std::string& objects = "", const char* name = "Test Level")
{
    // The arguments go into the XML as they are, without escaping, so a name with a markup
    // character would spoil the document. With no arguments the result is a single-player desert
    // level without objects.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       "  <RulesetType>") +
           ruleset + "</RulesetType>\n  <Name>" + name + "</Name>\n  <LevelStyle>" + style +
           "</LevelStyle>\n  <ListAllObjects>" + objects + "</ListAllObjects>\n</Level>\n";
}

std::vector<std::string> ChildNames(Transform* parent)
{
    std::vector<std::string> names;
    // The parent is tested before its child count is read, so a null parent gives an empty list.
    // Only direct children are listed.
    for (int32_t i = 0; parent != nullptr && i < parent->get_childCount(); ++i)
    {
        names.push_back(Managed::ToUtf8(parent->GetChild(i)->get_name()));
    }
    return names;
}

// Returns the first direct child of that exact name, or null when there is none or the parent
// itself is null. Deeper descendants are not searched.
Transform* Child(Transform* parent, const std::string& name)
{
    for (int32_t i = 0; parent != nullptr && i < parent->get_childCount(); ++i)
    {
        if (Managed::ToUtf8(parent->GetChild(i)->get_name()) == name)
        {
            return parent->GetChild(i);
        }
    }
    return nullptr;
}

// An instance made from a prefab carries the prefab's name with this ending, so "RulesSP" is
// looked up as "RulesSP(Clone)". Objects the loader makes itself are looked up by their plain
// name.
std::string Clone(const char* name)
{
    return std::string(name) + "(Clone)";
}

class LevelAssembly : public SceneTesting::ScenePlayFixture
{
protected:
    // Read afresh at each call, because a load replaces the container. A transform kept from
    // before a load must not be used after it except to ask whether it still lives.
    Transform* Container() { return LevelLoader::Instance->LevelContainer; }

    // The fog pass sits on the scene's camera and not in the level container, so it is switched on
    // or off by a load and not made anew.
    Game::Scene::FSFX_FogScreen* Fog()
    {
        return m_Scene.camera->get_gameObject()->GetComponent<Game::Scene::FSFX_FogScreen>();
    }

    // The object list of an authored campaign level, as level XML.
    static std::string AuthoredObjects()
    {
        const std::string text = AuthoredLevelText("Campaign/FirstFlicks.xml");
        const size_t begin = text.find("<ListAllObjects>");
        const size_t end = text.find("</ListAllObjects>");
        // Without both tags the result is empty, which LevelText turns into a level with no
        // objects.
        if (begin == std::string::npos || end == std::string::npos)
        {
            return "";
        }
        // The opening tag is 16 characters long, so the list starts that far after it and is that
        // much shorter. With begin at 100 and end at 500, the text runs from 116 for 384
        // characters.
        return text.substr(begin + 16, end - begin - 16);
    }

    // Loads the authored level and checks each of its objects' drawn rectangle against its record's
    // (only the solid blocks' with `blocksOnly`), and that it has `blocks` solid blocks.
    // The number of blocks drawn, or -1 when the level does not load.
    int32_t ExpectObjectsDrawnAsRecorded(const std::string& file);

    // Gives -1 for a prefab that has no pool, which keeps it apart from a pool with 0 instances.
    int32_t PoolCount(GameObject* prefab)
    {
        Game::Scene::PoolMarker** pool = LevelPrefabs::PoolDictionary->Find(prefab);
        return pool != nullptr ? (*pool)->Instances->Count() : -1;
    }
};

TEST_F(LevelAssembly, AnEmptyLevelGetsItsServicesPoolsAndRulesAndOnlyTheInGameUIIsOnAtTheEnd)
{
    ASSERT_TRUE(LoadText("Empty", LevelText()));
    Transform* container = Container();
    // The engine's own test for a living object: it is false for a destroyed object as well as for
    // null, which a plain pointer comparison would not show.
    ASSERT_TRUE(Object::op_Implicit(container));
    EXPECT_EQ(Managed::ToUtf8(container->get_name()), Game::Scene::SceneNames::kLevelContainer);
    for (const std::string& name :
         {Clone("MaskHeat"), std::string(Game::Scene::SceneNames::kSignalRegistryObject), Clone("Background"),
          Clone("Cleanup"), Clone("RulesSP"), std::string(Game::Scene::SceneNames::kPoolParent),
          std::string(Game::Scene::SceneNames::kConsolidationObject)})
    {
        EXPECT_NE(Child(container, name), nullptr) << name << " in " << testing::PrintToString(ChildNames(container));
    }
    EXPECT_EQ(Child(container, Clone("TutorialSP")), nullptr) << "no tutorial outside campaign levels 1 and 2";
    EXPECT_EQ(Child(container, Clone("FXSnowfall")), nullptr) << "the desert has no weather";
    EXPECT_NE(Child(container, Clone("Target")), nullptr) << "the target moves under the container as it starts";
    // The registry object is made by name and not from a prefab, so its component is checked too;
    // the name alone would not prove that it works.
    EXPECT_NE(Child(container, Game::Scene::SceneNames::kSignalRegistryObject)
                  ->get_gameObject()
                  ->GetComponent<Game::Scene::InputOutput>(),
              nullptr);

    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    // The expected number of instances per prefab. The dictionary is keyed by the prefab object,
    // and the name here only serves the failure message.
    const std::map<std::string, std::pair<GameObject*, int32_t>> pools = {
        {"FireNew", {prefabs->FireNew, 160}},
        {"FXBloodSpackler", {prefabs->FXBloodSpackler, 512}},
        {"Explosion", {prefabs->Explosion, 32}},
        {"ExplosionNonLethal", {prefabs->ExplosionNonLethal, 8}},
        {"FXBloodDecalSplash", {prefabs->FXBloodDecalSplash, 64}},
    };
    for (const auto& [name, pool] : pools)
    {
        EXPECT_EQ(PoolCount(pool.first), pool.second) << name;
    }
    Game::Scene::PoolMarker** splash = LevelPrefabs::PoolDictionary->Find(prefabs->FXBloodDecalSplash);
    ASSERT_NE(splash, nullptr);
    // Pooled instances wait switched off, so a fresh pool shows nothing and does nothing until one
    // is taken out.
    EXPECT_FALSE((*(*splash)->Instances)[0]->get_gameObject()->get_activeInHierarchy());

    EXPECT_TRUE(m_Scene.ingame->get_enabled());
    // The load screen and the menus must all be off again by the end of the load; a canvas left on
    // would cover the game.
    for (VorlaEngine::Canvas* canvas :
         {m_Scene.mainMenu, m_Scene.campaignCanvas, m_Scene.loadScreen, m_Scene.reload, m_Scene.paused})
    {
        EXPECT_FALSE(canvas->get_enabled()) << Managed::ToUtf8(canvas->get_gameObject()->get_name());
    }
    EXPECT_EQ(m_Scene.camera->get_clearFlags(), VorlaEngine::CameraClearFlags::SolidColor);
    EXPECT_FALSE(LevelLoader::bLoadingLevel);
    EXPECT_FALSE(Game::Scene::PauseIngame::Instance->IsPaused);
    ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
    EXPECT_EQ(Managed::ToUtf8(LevelLoader::LevelCurrent->Name), "Test Level");
}

TEST_F(LevelAssembly, TheNextLoadReplacesTheContainerAndEverythingGrabbedIntoIt)
{
    ASSERT_TRUE(LoadText("First", LevelText("Desert", "Multiplayer")));
    Transform* first = Container();
    GameObject* grabbed = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(grabbed, Managed::NewString("Decal"));
    // Grab puts the object under the container, which ties its life to the level: the next load
    // destroys it together with the container.
    LevelLoader::Grab(grabbed);
    EXPECT_EQ(grabbed->get_transform()->get_parent(), first);
    EXPECT_EQ(Child(first, Clone("RulesSP")), nullptr) << "a multiplayer level has no single-player rules";

    // Looked up while the first container still lives. After the next load these pointers are
    // still not null, so only the engine's liveness test can tell that their objects are gone.
    Transform* firstTarget = Child(first, Clone("Target"));
    ASSERT_NE(firstTarget, nullptr);
    ASSERT_TRUE(LoadText("Second", LevelText()));
    EXPECT_FALSE(Object::op_Implicit(first));
    EXPECT_FALSE(Object::op_Implicit(grabbed));
    EXPECT_FALSE(Object::op_Implicit(firstTarget)) << "the target went with its level";
    EXPECT_NE(Child(Container(), Clone("Target")), nullptr);
    EXPECT_TRUE(Object::op_Implicit(Container()));
    // Still 160 and not 320: the second load does not add to the first one's pool, whose instances
    // went with their container.
    EXPECT_EQ(PoolCount(LevelPrefabs::Instance->FireNew), 160) << "the pools are made afresh";
}

TEST_F(LevelAssembly, WeatherFollowsTheStyleAndRainLoopsItsSound)
{
    // A null prefab marks a style without weather, and its position is then never read.
    struct Case
    {
        const char* style;
        const char* prefab;
        Vector3 at;
    };

    SceneTesting::SceneClips clips;
    // The clip has to be known to the sound manager before the Storm level loads, as the rain's
    // looped source is made during the load.
    m_Scene.sound->AllSounds = clips.Array({Game::Scene::SceneNames::kRainSound});
    // The expected places come from the view's size, so the cases hold for any size: the fireflies
    // sit at its middle, the snow and rain at its upper left corner.
    const float width = Game::Scene::CamMobile::Width;
    const float height = Game::Scene::CamMobile::Height;
    const Case cases[] = {
        {"Autumn", "FXLeaves", {width, height, 1.0f}},
        {"Snowy", "FXSnowfall", {0.0f, height, 1.0f}},
        {"Storm", "FXRainfall", {0.0f, height, 1.0f}},
        {"Swamp", "FXFireflies", {width * 0.5f, height * 0.5f, 1.0f}},
        {"Tropics", nullptr, {}},
        {"Forest", nullptr, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(LoadText(c.style, LevelText(c.style)));
        int32_t weather = 0;
        // All four weather prefabs are searched for in each style, so a wrong one, or a second one
        // beside the right one, is found as well as a missing one.
        for (const char* name : {"FXLeaves", "FXSnowfall", "FXRainfall", "FXFireflies"})
        {
            if (Transform* found = Child(Container(), Clone(name)))
            {
                ++weather;
                // Stops here for a style that should have no weather, because the next line builds
                // a string from the prefab's name and must not be given null.
                ASSERT_NE(c.prefab, nullptr) << name;
                EXPECT_EQ(std::string(name), c.prefab);
                const Vector3 at = found->get_position();
                EXPECT_FLOAT_EQ(at.x, c.at.x);
                EXPECT_FLOAT_EQ(at.y, c.at.y);
                EXPECT_FLOAT_EQ(at.z, c.at.z);
            }
        }
        EXPECT_EQ(weather, c.prefab != nullptr ? 1 : 0);
    }
    // Three more levels were loaded after Storm, so its rain has had to go. The sound manager's
    // own transform is checked in case the source was left there.
    EXPECT_EQ(m_Scene.sound->get_transform()->get_childCount(), 0) << "the storm's rain went with its level";
    ASSERT_TRUE(LoadText("Storm again", LevelText("Storm")));
    // The source's name is the clip's name with the looped suffix. Finding it directly under the
    // container is what ties the rain's sound to the level's life.
    Transform* rain = Child(Container(), std::string(Game::Scene::SceneNames::kRainSound) +
                                             Game::Scene::ServiceNames::kLoopedSourceSuffix);
    ASSERT_NE(rain, nullptr) << "the rain is part of the level";
    auto* source = rain->get_gameObject()->GetComponent<VorlaEngine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->get_loop());
    // The rain plays at a quarter of the sound volume, so a setting of 0.8 gives 0.2.
    EXPECT_FLOAT_EQ(source->get_volume(), m_Scene.sound->SoundVolume * 0.25f);
}

TEST_F(LevelAssembly, TheChooserForcesItsStagesStyleAndOtherStartsKeepTheLevelsOwn)
{
    // The stage and the previous canvas are both read by the load, so they are set first. The
    // level asks for Snowy, and stage 2 of the chooser turns that into Swamp.
    m_Scene.campaign->Stage = 2;
    LevelLoader::Instance->SetPrevCanvas(m_Scene.campaignCanvas);
    ASSERT_TRUE(LoadText("From the chooser", LevelText("Snowy")));
    EXPECT_EQ(LevelLoader::LevelCurrent->LevelStyle, Game::LevelStyle::Swamp);
    // The weather follows the forced style too, so the style must be replaced before the scene is
    // built and not after.
    EXPECT_NE(Child(Container(), Clone("FXFireflies")), nullptr);

    // The stage is still 2 here. Only the canvas the player came from has changed, and that alone
    // decides whether the level keeps its own style.
    LevelLoader::Instance->SetPrevCanvas(m_Scene.mainMenu);
    ASSERT_TRUE(LoadText("From the menu", LevelText("Snowy")));
    EXPECT_EQ(LevelLoader::LevelCurrent->LevelStyle, Game::LevelStyle::Snowy);
}

TEST_F(LevelAssembly, BossesLightsAndTheTutorialFollowTheLevelsContent)
{
    // The index is set before the load because the load decides on the tutorial from it. Index 1
    // gets one, and index 2 further down does not.
    LevelLoader::SetCampaignLevelIndex(1);
    ASSERT_TRUE(LoadText("Plain", LevelText("Desert", "Singleplayer", AuthoredObjects())));
    // The authored objects include critters but neither a boss nor a light source, which makes
    // this load the plain case that the second one is held against.
    EXPECT_FALSE(LevelLoader::LevelCurrent->BossLevel);
    EXPECT_FALSE(Fog()->get_enabled()) << "without a light source the fog pass is off";
    EXPECT_EQ(Child(Container(), Clone("MaskLightFog")), nullptr);
    EXPECT_NE(Child(Container(), Clone("TutorialSP")), nullptr) << "campaign level index 1 has the tutorial";

    // From here on every critter carries a boss and a light source.
    GameObject* critter = (*LevelPrefabs::Instance->Critters)[0];
    // Both components go on the prefab and not on an object in the scene, so the critters made by
    // the next load have them, and the load must find them on what it made rather than in the
    // level's text.
    critter->AddComponent<Game::Scene::HateBot2>();
    critter->AddComponent<Game::Scene::LightSource2>();
    LevelLoader::SetCampaignLevelIndex(2);
    ASSERT_TRUE(LoadText("Dark", LevelText("Desert", "Singleplayer", AuthoredObjects())));
    EXPECT_TRUE(LevelLoader::LevelCurrent->BossLevel);
    EXPECT_TRUE(Fog()->get_enabled());
    // The length is asserted before the first material is read, so a fog pass without one fails
    // here instead of reading past an empty array.
    ASSERT_EQ(Fog()->Materials->Length(), 1) << "the fog draws through its shader";
    EXPECT_EQ(Managed::ToUtf8((*Fog()->Materials)[0]->get_shader()->get_name()), "Game/Scene/Fog Screen");
    EXPECT_NE(Child(Container(), Clone("MaskLightFog")), nullptr);
    EXPECT_EQ(Child(Container(), Clone("TutorialSP")), nullptr);
}

TEST_F(LevelAssembly, TallViewsMoveTheContainerAndTheBackgroundKeepsItsPlace)
{
    // The whole test rests on a normal view height of 720, at which the container must not move at
    // all. The tall case below is measured against that.
    ASSERT_FLOAT_EQ(Game::Scene::CamMobile::Height, 720.0f);
    ASSERT_TRUE(LoadText("Normal", LevelText()));
    Vector3 at = Container()->get_position();
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    Transform* background = Child(Container(), Clone("Background"));
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->get_position().x, 0.0f);
    EXPECT_FLOAT_EQ(background->get_position().y, 720.0f);

    // As the camera of a view 800 high would report it.
    Game::Scene::CamMobile::Height = 800.0f;
    // Set before the load, which then makes the black background object the test looks for further
    // down.
    LevelLoader::Instance->BlackBackground = true;
    ASSERT_TRUE(LoadText("Tall", LevelText()));
    at = Container()->get_position();
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    // The snap goes down to a whole multiple of 16: 56 / 16 is 3.5, which becomes 3, and 3 x 16 is
    // 48. Rounding up would give 64.
    EXPECT_FLOAT_EQ(at.y, 48.0f) << "moved by 56 and snapped to 16";
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    background = Child(Container(), Clone("Background"));
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->get_position().y, 720.0f) << "grabbed after the shift, it keeps its world place";
    Transform* black = Child(Container(), Game::Scene::SceneNames::kBlackBackgroundObject);
    ASSERT_NE(black, nullptr);
    // The two backgrounds show the order within a load. What is in the container before the shift
    // moves by 48, from 720 to 768; what is grabbed later keeps its world place.
    EXPECT_FLOAT_EQ(black->get_position().y, 720.0f + 48.0f) << "grabbed before the shift, it moves along";
    Game::Scene::PauseIngame* pause = Game::Scene::PauseIngame::Instance;
    // In the tall view the button still has its picture but does not draw it, and the two outer
    // buttons are switched off as whole objects.
    EXPECT_FALSE(pause->PauseButton->GetComponent<VorlaEngine::UI::Image>()->get_enabled());
    EXPECT_NE(pause->PauseButton->GetComponent<VorlaEngine::UI::Image>()->get_sprite(), nullptr) << "its pause sign";
    EXPECT_FALSE(pause->OuterTrajectoryButton->get_activeInHierarchy());
    EXPECT_FALSE(pause->OuterInvertButton->get_activeInHierarchy());
}

TEST_F(LevelAssembly, EachRecordBecomesAnObjectInTheContainerAndTheRegistry)
{
    const std::string text = AuthoredLevelText("Campaign/FirstFlicks.xml");
    ASSERT_FALSE(text.empty());
    // The level is read here and the same object is handed to the load, so its records can be
    // compared by address with the ones the scene objects hold.
    Game::Level* level = ReadLevel(text);
    ASSERT_NE(level, nullptr);
    // The aiming target's record has no prefab: the scene makes its own target.
    std::vector<Game::LevelObject*> placed;
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        Game::LevelObject* record = (*level->ListAllObjects)[i];
        if (record->Kind != Game::LevelObjectKind::Target)
        {
            placed.push_back(record);
        }
    }
    ASSERT_GT(placed.size(), 1u);
    // Fewer placed records than records in all means that the level does have a target record, so
    // the rule that it is passed over is really put to the test.
    ASSERT_LT(placed.size(), size_t(level->ListAllObjects->Count()));
    ASSERT_TRUE(LoadRecord(level));
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(LevelLoader::ListAllObjects->Count(), int32_t(placed.size()));
    for (int32_t i = 0; i < int32_t(placed.size()); ++i)
    {
        Game::Scene::LevelObject2* made = (*LevelLoader::ListAllObjects)[i];
        EXPECT_EQ(made->get_transform()->get_parent(), Container());
        // The same record object and not merely an equal one, at the same index: the registry
        // keeps the order of the level's list with the target's record left out.
        EXPECT_EQ(made->Record, placed[size_t(i)]) << "in list order";
    }
    // The container's children stand in name order; the solid blocks rename themselves after their
    // place once they start, after the sort.
    std::vector<std::string> names;
    for (const std::string& name : ChildNames(Container()))
    {
        // Searching backwards from position 0 can only match at the very start, so this keeps the
        // names that do not begin with the solid block prefix.
        if (name.rfind(Game::Scene::SceneNames::kSolidBlockPrefix, 0) != 0)
        {
            names.push_back(name);
        }
    }
    // Each name is compared with the one before it, which is enough to prove the whole order. Both
    // are lowered first, because the container's order takes no account of case.
    for (size_t i = 1; i < names.size(); ++i)
    {
        std::string a = names[i - 1];
        std::string b = names[i];
        for (char& c : a)
        {
            // The cast comes first because std::tolower is undefined for a negative char, which a
            // byte outside ASCII can be.
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        for (char& c : b)
        {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        // Equal neighbours are allowed, as clones of one prefab share a name.
        EXPECT_LE(a, b) << names[i - 1] << " before " << names[i];
    }
}

TEST_F(LevelAssembly, TheCampaignLevelsObjectsDrawWhereAndAsLargeAsTheirRecordsSay)
{
    // Spring Step's blocks include sizes without a prefab of their own (24 x 64, 104 x 64).
    const std::pair<const char*, int32_t> levels[] = {{"FirstFlicks", 15}, {"MindTheSpikes", -1},  {"SpringStep", 42},
                                                      {"ColourCode", -1},  {"BehindGlass", -1},    {"HotFeet", -1},
                                                      {"ShortFuse", -1},   {"BubbleLift", -1},     {"LiveWires", -1},
                                                      {"PipeDreams", -1},  {"TargetPractice", -1}, {"RobotRumble", -1}};
    for (const auto& [name, blocks] : levels)
    {
        // The helper checks the objects and returns the number of solid blocks drawn. A count of
        // -1 in the table means that only the rectangles matter and any number above 0 will do.
        const int32_t drawn = ExpectObjectsDrawnAsRecorded(std::string("Campaign/") + name + ".xml");
        // This also catches a level that did not load, for which the helper returns -1.
        EXPECT_GT(drawn, 0) << name;
        if (blocks >= 0)
        {
            EXPECT_EQ(drawn, blocks) << name;
        }
    }
}

// First Flicks from its desktop file in the older layout and from its phone file in the current one.
const char* const kFirstFlicksFiles[] = {"Campaign/FirstFlicks.xml", "Campaign/Mobile/FirstFlicks.xml"};

// The phone file is the desktop level in the current layout: each object draws where and as large as
// the desktop file's object of the same id.
TEST_F(LevelAssembly, ThePhoneFileOfFirstFlicksDrawsEachObjectWhereTheDesktopFileDoes)
{
    // The first file fills this map by record id and the second is compared with it, so the
    // desktop file has to come first in the list.
    std::map<int32_t, VorlaEngine::Bounds> desktop;
    for (const char* file : kFirstFlicksFiles)
    {
        SCOPED_TRACE(file);
        Game::Level* level = ReadLevel(AuthoredLevelText(file));
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(LoadRecord(level));
        // The map is empty during the first pass only, provided the desktop file has an object at
        // all; that is how the loop tells the files apart.
        const bool phone = desktop.size() > 0;
        int32_t compared = 0;
        for (int32_t i = 0; i < LevelLoader::ListAllObjects->Count(); ++i)
        {
            Game::Scene::LevelObject2* made = (*LevelLoader::ListAllObjects)[i];
            auto* renderer = made->GetComponent<VorlaEngine::SpriteRenderer>();
            ASSERT_NE(renderer, nullptr);
            const VorlaEngine::Bounds drawn = renderer->get_bounds();
            if (!phone)
            {
                desktop[made->Record->UniqueID] = drawn;
                continue;
            }
            SCOPED_TRACE(Managed::ToUtf8(made->get_gameObject()->get_name()));
            const auto found = desktop.find(made->Record->UniqueID);
            // A phone object whose id the desktop file lacks stops the test here, before its
            // missing entry would be read.
            ASSERT_NE(found, desktop.end()) << made->Record->UniqueID;
            // Each edge may differ by up to one pixel, which leaves room for rounding between the
            // two layouts but not for a shifted or resized object.
            EXPECT_NEAR(drawn.min().x, found->second.min().x, 1.0f);
            EXPECT_NEAR(drawn.min().y, found->second.min().y, 1.0f);
            EXPECT_NEAR(drawn.max().x, found->second.max().x, 1.0f);
            EXPECT_NEAR(drawn.max().y, found->second.max().y, 1.0f);
            ++compared;
        }
        if (phone)
        {
            // The loop runs over the phone file's objects and so would not notice one that is
            // missing from it. Comparing the counts closes that gap.
            EXPECT_EQ(compared, int32_t(desktop.size()));
        }
    }
}

// The critters walk the floor's whole run of blocks, across every join, and stand on its top (64
// above the bottom of the 720-high area) all the way; none sinks into it or falls through.
TEST_F(LevelAssembly, FirstFlicksCrittersWalkAcrossTheFloorsBlockJoinsOnItsTop)
{
    for (const char* file : kFirstFlicksFiles)
    {
        SCOPED_TRACE(file);
        Game::Level* level = ReadLevel(AuthoredLevelText(file));
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(LoadRecord(level));
        std::vector<Game::Scene::Critter2*> critters;
        for (int32_t i = 0; i < LevelLoader::ListAllObjects->Count(); ++i)
        {
            // Objects that are not critters have no such component and give null, so the
            // registry's mixed list is reduced to the walkers.
            if (auto* critter = (*LevelLoader::ListAllObjects)[i]->GetComponent<Game::Scene::Critter2>())
            {
                critters.push_back(critter);
            }
        }
        ASSERT_EQ(critters.size(), 3u);
        std::vector<float> startX;
        for (Game::Scene::Critter2* critter : critters)
        {
            // Taken before any frame runs, so the distance checked at the end counts from the
            // place where the level put each critter.
            startX.push_back(critter->get_transform()->get_position().x);
        }
        // Landed after a second; then eight seconds of walking take the leader from 360 to the wall.
        RunFrames(60);
        for (int32_t second = 0; second < 8; ++second)
        {
            // Sixty frames make a second. The critters are looked at once per second, so sinking
            // in at one join is noticed even if they are back on top later.
            RunFrames(60);
            for (size_t i = 0; i < critters.size(); ++i)
            {
                // The first look comes after the landing second and one second of walking, hence
                // the + 2: the loop's values 0 to 7 report seconds 2 to 9.
                SCOPED_TRACE(testing::Message() << "critter " << i << " after " << second + 2 << " s");
                // A destroyed critter must stop the test here, because the lines below read its
                // members.
                ASSERT_TRUE(Object::op_Implicit(critters[i]));
                EXPECT_FALSE(critters[i]->Dead);
                // World y points up, so the lower edge of the collider is its smallest y. It has
                // to stay between 62 and 66, around the floor's top at 64.
                EXPECT_NEAR(critters[i]->Collider->get_bounds().min().y, 64.0f, 2.0f);
            }
        }
        for (size_t i = 0; i < critters.size(); ++i)
        {
            // Standing on the floor is not enough, as a critter caught at a join would do that
            // too. Each one must have come more than 300 further to the right.
            EXPECT_GT(critters[i]->get_transform()->get_position().x, startX[i] + 300.0f)
                << "critter " << i << " walked on over the joins";
        }
    }
}

// Without a touch the critters only walk to the wall and stay before it: a minute of play (3,600
// frames) neither wins nor loses First Flicks.
TEST_F(LevelAssembly, FirstFlicksIsNeitherWonNorLostInAMinuteWithoutATouch)
{
    // Campaign levels are numbered from 1 here, and the name check makes sure that number 1 is the
    // level this test is about.
    ASSERT_TRUE(LoadCampaignLevel(1));
    ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
    EXPECT_EQ(Managed::ToUtf8(LevelLoader::LevelCurrent->Name), "First Flicks");
    RunFrames(3600);
    // This speaks for the level as a whole. The count below adds that no single critter has died
    // or been captured on the way.
    EXPECT_FALSE(Game::Scene::Rules2::LevelDone);
    int32_t living = 0;
    for (int32_t i = 0; i < LevelLoader::ListAllObjects->Count(); ++i)
    {
        auto* critter = (*LevelLoader::ListAllObjects)[i]->GetComponent<Game::Scene::Critter2>();
        // The null test comes first, so the flags are read from critters only. Each one that is
        // neither dead nor captured adds 1.
        living += critter != nullptr && !critter->Dead && !critter->Captured ? 1 : 0;
    }
    EXPECT_EQ(living, 3);
}

int32_t LevelAssembly::ExpectObjectsDrawnAsRecorded(const std::string& file)
{
    SCOPED_TRACE(file);
    Game::Level* level = ReadLevel(AuthoredLevelText(file));
    EXPECT_NE(level, nullptr);
    // A gtest ASSERT can only be used in a function that returns void. This one returns a count,
    // so it records the failure and leaves with -1 by hand.
    if (level == nullptr || !LoadRecord(level))
    {
        ADD_FAILURE() << file << " does not load";
        return -1;
    }
    int32_t blocks = 0;
    for (int32_t i = 0; i < LevelLoader::ListAllObjects->Count(); ++i)
    {
        Game::Scene::LevelObject2* made = (*LevelLoader::ListAllObjects)[i];
        const Game::LevelObject& record = *made->Record;
        auto* renderer = made->GetComponent<VorlaEngine::SpriteRenderer>();
        // An object without a sprite renderer, or with a disabled one, draws nothing to compare. A
        // solid block skipped here is not counted either, so the result is of blocks really drawn.
        if (renderer == nullptr || !renderer->get_enabled())
        {
            continue;
        }
        // The drawn rectangle in design pixels, y down from the top of the 720-high area.
        const VorlaEngine::Bounds drawn = renderer->get_bounds();
        // World y points up and the records' y points down, so the top is taken from the largest
        // world y. A floor whose upper edge is at 64 has its top at 720 - 64 = 656.
        const float left = drawn.min().x;
        const float top = 720.0f - drawn.max().y;
        const float width = drawn.size().x;
        const float height = drawn.size().y;
        const VorlaEngine::Rect& box = record.BoundingRect;
        const std::string what = Managed::ToUtf8(made->get_gameObject()->get_name());
        // A block, solid or coloured, is its rectangle exactly, whatever origin its record stores: a
        // coloured block drawn taller than its record overlaps the one below it in a stack and the
        // lowest sinks into the floor.
        if (record.Kind == Game::LevelObjectKind::LevelSolidObject ||
            record.Kind == Game::LevelObjectKind::LevelColoredObject)
        {
            EXPECT_FLOAT_EQ(left, box.x()) << what;
            EXPECT_FLOAT_EQ(top, box.y()) << what;
            EXPECT_FLOAT_EQ(width, box.width()) << what;
            EXPECT_FLOAT_EQ(height, box.height()) << what;
            // Coloured blocks are held to the same exact rectangle but do not add to the count,
            // which is of solid blocks only.
            blocks += record.Kind == Game::LevelObjectKind::LevelSolidObject ? 1 : 0;
            continue;
        }
        // The others draw a picture around their rectangle, to within a few pixels of its bottom edge
        // (the elevator's rectangle reaches 6 below the floor it stands on; a loose object settles a
        // pixel or two), and not far past it. A button's records put the picture a little off their
        // rectangle, as the sprite-batch drawing shows them too; a blade turns and travels and the boss
        // flies in from above, so they are left out. A fan and a fire starter stand on the floor their
        // rectangle stands on.
        const Game::LevelObjectKind kind = record.Kind;
        if (kind == Game::LevelObjectKind::Buzzsaw || kind == Game::LevelObjectKind::BossBot)
        {
            continue;
        }
        // A button gets 16 more in two places: its picture may start up to 17 right of the
        // rectangle's left edge, and may end up to 24 above its bottom edge. For the other kinds
        // these limits are 1 and 8.
        const float offX = kind == Game::LevelObjectKind::Button ? 16.0f : 0.0f;
        const float offY = kind == Game::LevelObjectKind::Button ? 16.0f : 0.0f;
        // The picture has to cover the rectangle up to these tolerances and yet be no more than
        // twice its size plus one. Around a rectangle 40 wide it may be at most 81 wide, and its
        // right edge may fall short by 1.
        const bool around = left <= box.x() + offX + 1.0f && left + width >= box.xMax() - 1.0f &&
                            top <= box.y() + 3.0f && top + height >= box.yMax() - 8.0f - offY &&
                            width <= box.width() * 2.0f + 1.0f && height <= box.height() * 2.0f + 1.0f;
        EXPECT_TRUE(around) << what << " drawn at (" << left << ", " << top << ") " << width << " x " << height
                            << ", its record at (" << box.x() << ", " << box.y() << ") " << box.width() << " x "
                            << box.height();
    }
    return blocks;
}

// Every campaign level loads into the play scene as the level chooser starts it: no load error, and
// every record becomes an object of the scene, none refused for want of one. The aiming target's
// record is passed over without a line: the scene's own target plays its part.
TEST_F(LevelAssembly, EachCampaignLevelLoadsWithAnObjectForEveryRecord)
{
    // The number of levels is asserted so that a campaign that came up short, or empty, cannot
    // pass by giving the loop less to do.
    const int32_t count = Game::Campaign::Instance->get_NumLevels();
    ASSERT_EQ(count, 12);
    for (int32_t number = 1; number <= count; ++number)
    {
        SCOPED_TRACE(testing::Message() << "campaign level " << number);
        bool loaded = false;
        // The load runs inside the capture, so whatever it reports ends up in the text, while its
        // result comes out through the captured reference. A load can succeed and still have
        // reported an object it could not make.
        const std::string log = CaptureReports([&] { loaded = LoadCampaignLevel(number); });
        ASSERT_TRUE(loaded) << log;
        Game::Level* level = LevelLoader::LevelCurrent;
        ASSERT_NE(level, nullptr);
        // Level numbers start at 1 and the list's indices at 0, so level 12 is entry 11.
        EXPECT_EQ(Managed::ToUtf8(level->Name), Managed::ToUtf8((*Game::Campaign::Instance->LevelList)[number - 1]));
        // Each of these lines would mean a failed load or a record that got no object. The whole
        // log is shown on failure, so the report names its cause.
        for (const char* line : {Game::Scene::SceneNames::kLoadErrorLog, Game::Scene::SceneNames::kFailToLoadLog,
                                 Game::Scene::SceneNames::kNoLevelObjectLog, Game::Scene::SceneNames::kNoPrefabLog})
        {
            EXPECT_EQ(log.find(line), std::string::npos) << log;
        }

        // The records split into targets, which get no registry entry, and the rest, which get one
        // each. A level of 20 records with 1 target must therefore leave 19 objects in the
        // registry.
        int32_t targets = 0;
        for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
        {
            targets += (*level->ListAllObjects)[i]->Kind == Game::LevelObjectKind::Target ? 1 : 0;
        }
        EXPECT_EQ(targets + LevelLoader::ListAllObjects->Count(), level->ListAllObjects->Count()) << log;
    }
}

TEST_F(LevelAssembly, TheEmulationSeedsTheSharedPalette)
{
    // The list is static and is filled by the scene rather than by this test, so it is checked for
    // null and then for its length before the entries are compared.
    ASSERT_NE(Game::MKIngame::ColorList, nullptr);
    ASSERT_EQ(Game::MKIngame::ColorList->Count(), m_Scene.emulation->Colors->Length());
    for (int32_t i = 0; i < Game::MKIngame::ColorList->Count(); ++i)
    {
        // The order counts as well as the content: entry i of the shared list has to be colour i
        // of the emulation.
        EXPECT_EQ((*Game::MKIngame::ColorList)[i], (*m_Scene.emulation->Colors)[i]);
    }
}
} // namespace
