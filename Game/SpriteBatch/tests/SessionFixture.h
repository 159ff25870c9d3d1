#pragma once

// A level put into play by hand for the play session's frame tests: the session with its messages and
// buttons, a single-player level with its rule set, the first target and a fresh particle manager,
// on a 1280 x 720 desktop screen. Frames run through GameHarness::RunSessionFrame.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"

#include <gtest/gtest.h>

namespace SessionTesting
{
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::MKIngame;
using Game::MKMain;
using Game::PhysObject;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

inline constexpr int32_t kMouse0 = 323;
inline constexpr int32_t kMouse1 = 324;
inline constexpr int32_t kKeyLeft = 'a';
inline constexpr int32_t kKeyRight = 'd';
inline constexpr int32_t kKeyHold = 's';
inline constexpr int32_t kKeyPreview = 'q';
inline constexpr int32_t kKeyGhost = 'e';
inline constexpr int32_t kKeyEndLevel = 'f';
inline constexpr int32_t kKeyRestart = 'r';
inline constexpr int32_t kKeyPrecision = ' ';

class SessionFrame : public GameTesting::GameHarness
{
protected:
    SessionFrame() { m_Settings.addXNAGame = false; }

    void SetUp() override
    {
        GameHarness::SetUp();
        BuildSession();
    }

    // Everything but the harness, so a test can start the session afresh.
    void BuildSession()
    {
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
        MKMain::GameState = Game::GameState::Ingame;
        MKMain::GT = 1.0f;
        MKMain::IsOnPC = true;
        // The tests script the pointer freely between their pulls; it steers the target only in the
        // tests about that and in the campaign's solutions, which play as the player does.
        MKIngame::UseMouseToMove = false;
        MKMain::PlayerOptions = Game::PlayerOptionsInfo::New();
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        Game::MKMainMenu::menuLastActive = 0;
        Game::MKMainMenu::IsLevelOfTheWeek = false;
        // The storage handler's box for a level it cannot load; an earlier test's box may hold that
        // test's fonts.
        Game::StorageHandler::mboxCantSL_Levels = Game::MessageBox::New(
            Managed::NewString("The level cannot be loaded."), nullptr, Game::MessageBoxPrompt::Okay, 640, 480);

        session = MKIngame::New();
        MKMain::MKIngame = session;
        for (Game::Message** msg : {&session->msgEverythingDied, &session->msgSpecialComplete, &session->msgResetLevel,
                                    &session->msgEndLevel, &session->msgReadMessage, &session->msgVictoryNext,
                                    &session->msgVictoryMenu, &session->msgVictoryIns, &session->msgSpecialRetry,
                                    &session->msgSpecialQuit, &MKIngame::msgFailureRestart, &MKIngame::msgFailureQuit})
        {
            *msg = Game::Message::New();
            (*msg)->Visible = false;
        }
        for (Game::MenuButton** button :
             {&session->btnRestart, &session->btnQuit, &session->btnNext, &session->btnMenu, &session->btnInsufficient})
        {
            *button = Game::MenuButton::New(nullptr, Managed::NewString("b"), Game::MKHUD::cWhite);
            (*button)->Width = 96;
            (*button)->Height = 32;
            (*button)->set_Visible(false);
        }

        level = Game::Level::New();
        level->Name = Managed::NewString("First Flicks");
        level->Ruleset = reinterpret_cast<Managed::Object*>(Game::Ruleset::New(Game::RulesetType::Singleplayer));
        MKIngame::LevelCurrent = level;
        MKIngame::Quadtree = Game::Quadtree::New();
        target = Place<Game::Target>(Rect(608, 328, 64, 64));
        level->TargetPlayer1 = target;
        MKIngame::TargetPlayer =
            reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
        (*MKIngame::TargetPlayer)[0] = target;
        Game::ParticleManager::InitializeClass();
        MKMain::ParticleManager = Game::ParticleManager::New();
        MKMain::ParticleManager->Activate(level);
        // A critter far off the screen keeps the everything-died failure away from levels that
        // hold no critter of their own.
        bystander = Place<Game::Critter>(Rect(-5000, -5000, 32, 64));
        bystander->Gravity = 0.0f;
        // The desktop's left button reaches the engine as a button, not through touches.
        GetInputManager()->SetSimulateMouseWithTouches(false);
        // The clock's first frames after its reset take a fixed small step; from then on they are exact.
        Frames(2);
    }

    void TearDown() override
    {
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        Game::MKHUD::MessageBoxOpen = false;
        MKIngame::LevelCurrent = nullptr;
        MKIngame::Quadtree = nullptr;
        MKIngame::TargetPlayer = nullptr;
        MKIngame::TargetCollisionList = nullptr;
        MKIngame::lvlGhostObject = nullptr;
        MKIngame::msgFailureRestart = nullptr;
        MKIngame::msgFailureQuit = nullptr;
        PhysObject::GhostObject = nullptr;
        PhysObject::GhostVectors = nullptr;
        PhysObject::GhostAvailable = false;
        PhysObject::GhostVisible = false;
        PhysObject::GhostTimer = 0.0f;
        PhysObject::GhostTimerStep = 0;
        MKMain::MKIngame = nullptr;
        MKMain::ParticleManager = nullptr;
        MKMain::PlayerOptions = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::MKMainMenu = nullptr;
        MKMain::IsOnPC = false;
        Game::StorageHandler::mboxCantSL_Levels = nullptr;
        MKMain::GameState = Game::GameState::Setup;
        GameHarness::TearDown();
    }

public:
    template <class T>
    T* Place(Rect r)
    {
        auto* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        obj->BoundingRect = r;
        obj->set_Position(r.center());
        level->ListAllObjects->Add(obj);
        return obj;
    }

    // A body that stays where it is put until it is flicked or dragged.
    PhysObject* Floating(Rect r)
    {
        PhysObject* body = Place<PhysObject>(r);
        body->Gravity = 0.0f;
        body->CollisionRules = Game::CollisionRules::Intangible;
        return body;
    }

    LevelObject* Wall(Rect r)
    {
        LevelObject* wall = Place<Game::LevelSolidObject>(r);
        wall->CollisionRules = Game::CollisionRules::Solid;
        wall->IsSolidObject = true;
        return wall;
    }

    // Leaves the level with its target and the bystander only.
    void ClearLevel()
    {
        level->ListAllObjects->Clear();
        level->ListAllObjects->Add(target);
        level->ListAllObjects->Add(bystander);
    }

    void Remove(LevelObject* obj)
    {
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = objects->Count() - 1; k >= 0; --k)
        {
            if ((*objects)[k] == obj)
            {
                objects->RemoveAt(k);
            }
        }
    }

    Game::Ruleset* Rules() const { return reinterpret_cast<Game::Ruleset*>(level->Ruleset); }

    void Frames(int32_t count, double dt = 1.0 / 60.0)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            RunSessionFrame(dt);
        }
    }

    // Scripts a pull of the pointer from the screen centre by `pull` design units while the first
    // button is held, starting at the next frame; the release comes `frames` frames after the press.
    // Returns the frame of the release.
    int32_t ScriptPull(Vector2 pull, int32_t frames = 2)
    {
        const int32_t start = FramesRun();
        m_Input.PointerTo(start, 640.0f, 360.0f);
        m_Input.KeyDown(start + 1, kMouse0);
        m_Input.PointerTo(start + 2, 640.0f + pull.x, 360.0f + pull.y);
        m_Input.KeyUp(start + 1 + frames, kMouse0);
        return start + 1 + frames;
    }

    MKIngame* session = nullptr;
    Game::Level* level = nullptr;
    Game::Target* target = nullptr;
    Game::Critter* bystander = nullptr;
};
} // namespace SessionTesting
