#pragma once

#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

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

    // The set-up list's rows.
    static constexpr int32_t kRowHowToPlay = 0;
    static constexpr int32_t kRowGameType = 1;
    static constexpr int32_t kRowLimit = 2;
    static constexpr int32_t kRowSpeed = 3;
    static constexpr int32_t kRowLevel = 4;
    static constexpr int32_t kRowPowerups = 5;
    static constexpr int32_t kRowStart = 6;
    static constexpr int32_t kPowerupRows = 8;
    // The level style and texture index of the sheet holding the power-up icons.
    static constexpr int32_t kPowerupSheetStyle = 6;
    static constexpr int32_t kPowerupSheet = 56;

    // The class set-up: the two level lists and the player labels, once.
    static void InitializeClass();
    static void Construct(MKMultiplayerMenu* self);
    static MKMultiplayerMenu* New();

    // One frame in the versus set-up state: the lists, the labels and the keys.
    void Update();
    void Draw();

    // A stored power-up setting as the lists use it: 0 to 3; 0 for a row the record lacks.
    static int32_t PowerupValue(int32_t row);

private:
    void UpdateLabels();
    void KeyBlock();
    void ChangeValues();
    void Choose();
    void DrawPowerups();
    void DrawLevelList(MenuSystem* list, VorlaEngine::Texture2D* title, int32_t source, MenuSystem* other);
};
} // namespace Game
