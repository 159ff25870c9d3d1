#pragma once

#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
struct Message;
struct MessageBox;

// The versus set-up screen: the game type, score, time and speed captions, the level lists and the
// power-ups. The constructor builds the captions, the instructions box and the set-up menu; the
// screen's update and drawing place and colour them each frame.
struct MKMultiplayerMenu : Managed::Object
{
    static MenuSystem* menuMultiplayer;
    // Made when the class is first used, eight rows each.
    static MenuSystem* menuOfficialLevels;
    static MenuSystem* menuCustomLevels;
    static MenuSystem* menuPowerups;
    static bool customLevelsUpdated;
    // 0 official, 1 custom.
    static int32_t selectedSource;
    static int32_t selectedLevel;
    static Message* msgPlayer1Name;
    static Message* msgPlayer2Name;
    static bool bTimerNotScore;
    static int32_t ScoreSelection;
    static int32_t TimerSelection;
    static int32_t SpeedSelection;

    MessageBox* mboxInMP;
    Message* msgGametype1;
    Message* msgGametype2;
    Message* msgScoretype1;
    Message* msgScoretype2;
    Message* msgScoretype3;
    Message* msgScoretype4;
    Message* msgTimetype1;
    Message* msgTimetype2;
    Message* msgTimetype3;
    Message* msgGamespeed1;
    Message* msgGamespeed2;
    Message* msgGamespeed3;
    Message* msgBack;
    Message* msgChangeLevelViewCL;
    Message* msgChangeLevelViewOL;
    Managed::ArrayOf<Managed::String*>* strPUfrequency;
    Managed::ArrayOf<Managed::String*>* strPUrarity;
    bool bLeftPressed;
    bool bRightPressed;
    VorlaEngine::Rect rectPowerupFrame;
    VorlaEngine::Vector2 tempVec;
    MenuEntry me;

    // The class set-up: the two level lists, once.
    static void InitializeClass();
    static void Construct(MKMultiplayerMenu* self);
    static MKMultiplayerMenu* New();
};
} // namespace Game
