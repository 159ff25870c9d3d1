/*
 * Replaces the rules' front-end links with lambdas that tally into one global record, so a test
 * can see which parts of the level end were asked for without a panel in the scene. SetUp saves
 * the links and the loader's level, index and container, then puts in a new level record, an empty
 * container and a floor. A test adds critters, an elevator and the rules through the helpers,
 * which parent each object to that container. TearDown puts the saved values back before the base
 * fixture takes its scene down.
 */
#pragma once

// The play fixture with a level built in code under the loader's container: critters on a floor,
// the exit elevator made from its prefab, and the rules. The level-end panel, its quit buttons and
// the pause are recorded through the rules' links to the front end.
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <string>

namespace SceneTesting
{
// One tally for the whole test: the int members count calls, while the bools keep the arguments of
// the latest call.
struct LevelEndCalls
{
    int normalQuit = 0;
    int lastLevelButton = 0;
    int text = 0;
    bool beaten = false;
    bool perfect = false;
    bool next = false;
    int panelShown = 0;
    int pauseOff = 0;
    bool pauseSearched = false;
};

// Global because the lambdas capture nothing and need a fixed place to write to; inline gives one
// shared instance however many sources include the header.
inline LevelEndCalls g_LevelEnd;

class LevelEndScene : public PhysObjectScene
{
protected:
    static constexpr float kFloorTop = 170.0f;

    void SetUp() override
    {
        PhysObjectScene::SetUp();
        g_LevelEnd = {};
        // Copied before the links below are overwritten, since the links are static and would
        // otherwise carry the recorders into other tests.
        m_Front = Game::Scene::RulesSP::Front;
        Game::Scene::RulesSP::Front.ShowNormalQuit = []
        {
            ++g_LevelEnd.normalQuit;
        };
        Game::Scene::RulesSP::Front.ToggleLastLevelButton = []
        {
            ++g_LevelEnd.lastLevelButton;
        };
        Game::Scene::RulesSP::Front.SetPanelText = [](bool beaten, bool perfect, bool next)
        {
            ++g_LevelEnd.text;
            g_LevelEnd.beaten = beaten;
            g_LevelEnd.perfect = perfect;
            g_LevelEnd.next = next;
        };
        Game::Scene::RulesSP::Front.SetPanelEnabled = [](bool enable)
        {
            // Counts requests to show only; a call with false leaves the number as it is.
            g_LevelEnd.panelShown += enable ? 1 : 0;
        };
        Game::Scene::RulesSP::Front.SetPauseEnabled = [](bool enable, bool findInScene)
        {
            // The mirror case: only switching the pause off counts.
            g_LevelEnd.pauseOff += enable ? 0 : 1;
            g_LevelEnd.pauseSearched = findInScene;
        };
        m_PreviousLevel = Game::Scene::LevelLoader::LevelCurrent;
        m_PreviousIndex = Game::Scene::LevelLoader::iCampaignLevelIndex;
        m_PreviousContainer = m_Scene.loader->LevelContainer;
        Game::Scene::LevelLoader::LevelCurrent = Game::Level::New();
        m_Container = NewObject("Level");
        m_Scene.loader->LevelContainer = m_Container->get_transform();
        Floor(640.0f, kFloorTop - 10.0f, 1280.0f, 20.0f);
    }

    void TearDown() override
    {
        Game::Scene::RulesSP::Front = m_Front;
        if (Game::Scene::InputOutput::Subscribers != nullptr)
        {
            Game::Scene::InputOutput::Subscribers->Clear();
        }
        m_Scene.loader->LevelContainer = m_PreviousContainer;
        Game::Scene::LevelLoader::LevelCurrent = m_PreviousLevel;
        Game::Scene::LevelLoader::iCampaignLevelIndex = m_PreviousIndex;
        Game::Scene::Rules2::LevelDone = false;
        Game::Scene::Rules2::LevelWon = false;
        // Last, because the lines above still reach the loader through m_Scene.
        PhysObjectScene::TearDown();
    }

    void Adopt(VorlaEngine::GameObject* object)
    {
        object->get_transform()->SetParent(m_Container->get_transform(), true);
    }

    // A critter standing on the floor with its middle at x.
    Game::Scene::Critter2* AddCritter(float x, bool permanent = false)
    {
        // The box is 60 high, so a middle 31 above the floor top leaves its lower edge at 171, one
        // unit clear of the floor at 170.
        Game::Scene::Critter2* critter = Crate<Game::Scene::Critter2>(x, kFloorTop + 31.0f, 40.0f, 60.0f);
        critter->get_gameObject()->set_layer(Game::Scene::Elevator2::kCaptureLayer);
        critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
        critter->get_gameObject()->AddComponent<VorlaEngine::SpriteRenderer>();
        critter->Rigidbody->set_fixedAngle(true);
        critter->Permanent = permanent;
        Adopt(critter->get_gameObject());
        return critter;
    }

    // The prefab's elevator with its doorway standing on the floor, its middle at x.
    Game::Scene::Elevator2* AddElevator(float x, bool open)
    {
        auto* copy = VorlaEngine::Object::Instantiate<VorlaEngine::GameObject>(m_Scene.prefabs->Elevator);
        // The root is not the doorway: for x = 640 it goes to (512, 378), and Doorway adds (128,
        // -128) to reach (640, 250), 80 above the floor top.
        copy->get_transform()->set_position(VorlaEngine::Vector3(x - 128.0f, kFloorTop + 208.0f, 1.0f));
        Adopt(copy);
        auto* elevator = copy->GetComponent<Game::Scene::Elevator2>();
        elevator->Enabled = open;
        return elevator;
    }

    Game::Scene::RulesSP* StartRules()
    {
        VorlaEngine::GameObject* object = NewObject("Rules");
        Adopt(object);
        auto* rules = object->AddComponent<Game::Scene::RulesSP>();
        // The level record must know its rules, so this relies on the record SetUp made.
        Game::Scene::LevelLoader::LevelCurrent->Rules = rules->AsObject();
        return rules;
    }

    // The doorway's middle (the doors' closed place) of an elevator: the prefab's trigger centre.
    static VorlaEngine::Vector3 Doorway(Game::Scene::Elevator2* elevator)
    {
        return elevator->get_transform()->get_position() + VorlaEngine::Vector3(128.0f, -128.0f, 0.0f);
    }

    Game::Scene::RulesSP::FrontEnd m_Front;
    Game::Level* m_PreviousLevel = nullptr;
    int32_t m_PreviousIndex = -1;
    VorlaEngine::Transform* m_PreviousContainer = nullptr;
    VorlaEngine::GameObject* m_Container = nullptr;
};
} // namespace SceneTesting
