// A level document played: arbitrary text through the level reader; an accepted level is put into play
// as the session's activation does and stepped 120 frames of 1/60 s on a desktop screen with a fixed
// input (the target steered right, a pointer pull and release, the hold, end and restart keys). Every
// frame must return.
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Time/TimeManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

constexpr int32_t kFrames = 120;
constexpr int32_t kMouse0 = 323;

double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

class FuzzScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1280; }

    int32_t GetHeight() const override { return 720; }
};

ScreenManager* MakeScreen()
{
    return new FuzzScreen();
}

Message* Hidden()
{
    Message* msg = Message::New();
    msg->Visible = false;
    return msg;
}

MKIngame* NewSession()
{
    MKIngame* session = MKIngame::New();
    for (Message** msg :
         {&session->msgEverythingDied, &session->msgSpecialComplete, &session->msgResetLevel, &session->msgEndLevel,
          &session->msgReadMessage, &session->msgVictoryNext, &session->msgVictoryMenu, &session->msgVictoryIns,
          &session->msgSpecialRetry, &session->msgSpecialQuit, &MKIngame::msgFailureRestart, &MKIngame::msgFailureQuit})
    {
        *msg = Hidden();
    }
    for (MenuButton** button :
         {&session->btnRestart, &session->btnQuit, &session->btnNext, &session->btnMenu, &session->btnInsufficient})
    {
        *button = MenuButton::New(nullptr, Managed::NewString("b"), VorlaEngine::Color(1, 1, 1, 1));
        (*button)->Width = 96;
        (*button)->Height = 32;
        (*button)->set_Visible(false);
    }
    return session;
}

// What the session's activation does: the targets and the elevator, a rule set when the level has
// none, every object's activation, a new quadtree and the particle manager.
void PutIntoPlay(Level* level)
{
    MKIngame::LevelCurrent = level;
    if (level->Ruleset == nullptr)
    {
        level->Ruleset = reinterpret_cast<Managed::Object*>(Ruleset::New(level->RulesetType));
    }
    const Managed::Method* activate = nullptr;
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        if (method->name == "LegacyActivate")
        {
            activate = method;
        }
    }
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Target*>*>(Managed::NewArray(Managed::ClassOf<Target>(), 2));
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    const int32_t count = objects != nullptr ? objects->Count() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr)
        {
            continue;
        }
        if (obj->Kind == LevelObjectKind::Target && level->TargetPlayer1 == nullptr)
        {
            level->TargetPlayer1 = reinterpret_cast<Target*>(obj);
        }
        else if (obj->Kind == LevelObjectKind::Elevator && level->Elevator1 == nullptr)
        {
            level->Elevator1 = reinterpret_cast<Elevator*>(obj);
        }
        void* const args[] = {level};
        Managed::Object* exception = nullptr;
        Managed::Invoke(Managed::GetVirtualMethod(obj, activate), obj, args, 1, &exception);
    }
    (*MKIngame::TargetPlayer)[0] = level->TargetPlayer1;
    MKIngame::Quadtree = Quadtree::New();
    MKMain::ParticleManager = ParticleManager::New();
    MKMain::ParticleManager->Activate(level);
}

void ScriptedInput(::InputManager& input, int32_t frame)
{
    input.SetKeyState('d', frame >= 5 && frame < 25);
    input.SetKeyState(kMouse0, frame >= 30 && frame < 40);
    input.SetKeyState('s', frame >= 50 && frame < 70);
    input.SetKeyState(' ', frame >= 34 && frame < 38);
    input.SetKeyState('f', frame >= 80 && frame < 100);
    input.SetKeyState('q', frame == 45);
    input.SetKeyState('r', frame >= 110);
    MKMain::MousePoint = frame >= 32 ? Point(600 - frame, 400 + frame) : Point(640, 360);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    RunInitCallbacks();
    StartEngineClasses();
    ResolveManagerClassIDs();
    SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
    SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    GetInputManager()->SetSimulateMouseWithTouches(false);
    GetTimeManager()->SetMaximumDeltaTime(10.0f);
    GetTimeManager()->SetClock(&SteppedClock, nullptr);
    GetTimeManager()->ResetTime(true);
    SetScreenManagerFactory(&MakeScreen);
    InitializeScreenManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Game::ResetGameStatics();
    GameEvents::Reset();
    MKIngame::FlickHandler = nullptr;
    MKIngame::TargetCollisionList = nullptr;
    MKIngame::lvlGhostObject = nullptr;
    PhysObject::GhostObject = nullptr;
    Level* level = nullptr;
    try
    {
        level = Level::ReadText(text);
    }
    catch (const Managed::ManagedException&)
    {
        return 0;
    }
    MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
    MKMain::GameState = GameState::Ingame;
    MKMain::GT = 1.0f;
    MKMain::IsOnPC = true;
    MKMain::isFocused = true;
    MKMain::PlayerOptions = PlayerOptionsInfo::New();
    MKMain::PlayerInfo = PlayerStoredInfo::New();
    MKIngame* session = NewSession();
    MKMain::MKIngame = session;
    PutIntoPlay(level);
    ::InputManager& input = *GetInputManager();
    for (int32_t frame = 0; frame < kFrames; ++frame)
    {
        g_Seconds += 1.0 / 60.0;
        GetTimeManager()->UpdateTime();
        ScriptedInput(input, frame);
        MKIngame::AtDOL = true;
        session->Update();
        if (MKMain::ParticleManager != nullptr)
        {
            MKMain::ParticleManager->Update();
        }
        MKMain::OldMousePoint = MKMain::MousePoint;
        input.InputEndFrame();
    }
    for (int32_t key : {int32_t('d'), kMouse0, int32_t('s'), int32_t(' '), int32_t('f'), int32_t('q'), int32_t('r')})
    {
        input.SetKeyState(key, false);
    }
    input.InputEndFrame();
    MKIngame::LevelCurrent = nullptr;
    MKMain::MKIngame = nullptr;
    return 0;
}
