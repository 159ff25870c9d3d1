#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <array>
#include <cstdint>
#include <string>

namespace Game
{
struct ExitButton;
struct Level;
struct MenuEntry;
struct MenuSystem;
struct Message;
struct MessageBox;

// The title screen: the main list, the campaign, special and custom level lists and the About box.
// The constructor builds the empty lists and every caption, description, hint and status line with
// its font, colour and place, registers them with the HUD and fills the campaign's unlock costs; the
// screen's update and drawing fill the lists and show, hide and move the messages.
struct MKMainMenu : Managed::Object
{
    // The addresses the three web-link captions open (news, updates feed, community page); empty
    // addresses open nothing, and nothing is set by default.
    struct Settings
    {
        std::array<std::u16string, 3> LinkAddresses;
    };

    static Settings& GetSettings();

    static constexpr int32_t kStages = 6;
    // The main list's fixed captions; the service's two follow its display name (MainCaption).
    static constexpr const char* strSingleplayer = "Singleplayer";
    static constexpr const char* strMultiplayer = "Multiplayer";
    static constexpr const char* strLevelEditor = "Level Editor";
    static constexpr const char* strOptions = "Options";
    static constexpr const char* strUpdates = "Updates and Info";
    static constexpr const char* strExit = "Exit";
    static constexpr const char* strAchievements = "Achievements";
    static constexpr const char* strLevelOfTheWeek = "Level of the Week";
    // The two captions that name the desktop service, by its display name.
    static Managed::String* strGreenlight();
    static Managed::String* strWorkshop();

    static bool customLevelsUpdated;
    static bool SetSpecialRules;
    // The level list shown last: 0 the campaign's, 1 the special levels', 2 the custom levels'.
    static int32_t menuLastActive;
    // A campaign row chosen before the rows exist (a level started from the command line); the rows
    // take it when they are built. -1 when none waits.
    static int32_t PendingCampaignSelection;
    static Managed::List<Managed::String*>* SPCampaignShadowList;
    // Critters needed to open each campaign level; appended to by every construction.
    static Managed::List<int32_t>* SPCampaignCostList;
    static Managed::List<Level*>* SPCampaignLevelList;
    static bool NotifySpecialLevelUnlock;
    static bool NotifyUsedAimingTools;
    // May be null.
    static Level* LevelOfTheWeek;
    static bool IsLevelOfTheWeek;
    static int32_t currentMenuNumber;

    MenuSystem* MainMenu;
    MenuSystem* SPCampaignMenu;
    MenuSystem* menuCustomLevels;
    MenuSystem* menuSpecialLevels;
    int32_t msgIndex;
    // One description per main-list caption; the last is the level of the week's.
    Managed::ArrayOf<Message*>* msgBlurb;
    Message* msgCampaignRT;
    Message* msgCampaignLT;
    Message* msgSpecialRT;
    Message* msgSpecialLT;
    Message* msgCustomRT;
    Message* msgCustomLT;
    Message* msgFastL;
    Message* msgFastR;
    Message* msgLinkBlog;
    Message* msgLinkTwitter;
    Message* msgLinkFacebook;
    Message* msgBack;
    Message* msgNotBeaten;
    Message* msgUnlockNeeded;
    Message* msgBeatSpecial;
    Message* msgBeatStage;
    Message* msgPerfect;
    Message* msgSomeSaved;
    // Not registered with the HUD.
    Managed::ArrayOf<Message*>* msgSpecialLock;
    MessageBox* mboxInAbout;
    MessageBox* mboxAchievemint;
    int32_t progress;
    VorlaEngine::Vector2 vec2;
    VorlaEngine::Vector2 vec32;
    VorlaEngine::Vector2 vecCritterCount;
    VorlaEngine::Vector2 tempVec;
    Managed::String* tempstring;
    float tempHeight;
    float UpdateBounceTimer;
    bool reachedDisabledBoss;
    VorlaEngine::Vector2 vecUnlockOffset;
    // Main-list caption to its description.
    Managed::Dictionary<Managed::String*, Message*>* dictBlurb;
    Managed::ArrayOf<Managed::String*>* Months;
    bool bDebugUnlocked;
    Managed::ArrayOf<ExitButton*>* IconButtonDelete;
    MessageBox* mboxDeleteLevel;
    int32_t iSubscribedFileDeleteIndex;
    // The caption of the workshop row whose delete button was pressed; the HUD's answer deletes this
    // caption, never a row found again by index in a list rebuilt meanwhile. Null for none.
    Managed::String* strSubscribedFileDelete;
    int32_t t;
    VorlaEngine::Vector2 vecMainTitlePos;
    Managed::String* str0;
    Managed::String* strSlash;
    Managed::String* str10Slash;
    Managed::String* strSomeSave1;
    Managed::String* strSomeSave2;
    Managed::String* strSomeSave3;
    Managed::String* strPerfect1;
    Managed::String* strPerfect2;
    Managed::String* strNeed1;
    Managed::String* strNeed2;
    int32_t lastMenuNumber;
    Managed::List<Managed::String*>* strPlayerBestPossible;
    Managed::List<Managed::String*>* strCampaignCostList;
    Managed::String* laststring;

    // The menu menuLastActive names; null when it names none or that menu is not made.
    MenuSystem* LastActiveMenu() const;

    // The main list's captions in the order the descriptions follow; the level of the week's last.
    static int32_t MainCaptionCount();
    static Managed::String* MainCaption(int32_t index);

    // The Sunday a weekly level dated `modified` is announced with: Sunday to Thursday go back to
    // the Sunday before (or stay), Friday and Saturday forward to the next. False when that Sunday
    // lies outside the calendar.
    static bool AnnouncedSunday(Managed::DateTime modified, Managed::DateTime& sunday);

    static void Construct(MKMainMenu* self);
    static MKMainMenu* New();

    // The shell's outline switch.
    static bool get_DrawOutlines();
    // The campaign's first level is being played: never from the editor or as the level of the week;
    // otherwise the tutorial's preview ban stands in.
    static bool get_IsFirstLevel();

    // The screen's frame: on the first call the lists are filled and laid out; then the ring hints,
    // the lists' input, the unlock passes, the blurbs, the workshop delete buttons, the web links,
    // the choice of an entry, the ring of level lists and the way back to the main list.
    void Update();

    // Entry i of a per-level list; a list too short for the campaign (an older save) or missing
    // counts as 0 there.
    static int32_t CampaignValue(Managed::List<int32_t>* list, int32_t i);
    // Opens the campaign rows the player may start now: ordinary rows whose price is met (one per
    // frame), stage-end rows once the rest of their stage is beaten, and beaten rows always; sets
    // `progress` to the first unbeaten stage-end row. Runs while the hold-off timer has run out and
    // then counts it down by `delta` game seconds.
    void UpdateCampaignUnlocks(float delta);
    // Marks the one-time notices as seen in the progress record and asks for a progress save; waits
    // while a message box shows or a slide runs.
    void CheckMessages();
    // The decimal text of i, formatted again only when the campaign selection changed since the
    // last drawn frame.
    Managed::String* ReturnLastStoredstring(int32_t i);

    // The screen's drawing, after Update in the same frame.
    void Draw();

    // The folder a custom-list row's level file lies in (ending in a separator) and whether its
    // caption names a file there; false for a caption the level-name rule refuses or a path that
    // would leave the folder.
    static bool CustomLevelFolder(const MenuEntry& entry, Managed::String*& folder);

    // Back to the defaults of a fresh process.
    static void ResetStatics();

    // The descriptions of the main list; the weekly level's follows LevelOfTheWeek, so a weekly
    // answer that arrives after the menu is built rebuilds them.
    void BuildBlurbs();

private:
    void SetUpFirstFrame();
    void LayOutMainList();
    void PlaceShareButton();
    void LayOutSpecialList();
    // The campaign rows from the campaign's level list, in stages, and their layout.
    void BuildCampaignList();
    void UpdateDeleteButtons();
    void HandleChoice();
    void HandleMainChoice();
    // True when a level load started.
    bool StartCampaignLevel();
    bool StartCustomLevel();
    bool StartSpecialLevel();
    void MoveRing(bool forward);
    void DrawSpecialList();
    // The campaign list's title, rows, counter and notices; false when the list slides, which ends
    // the screen's drawing.
    bool DrawCampaignList();
    void DrawCampaignRow(int32_t row, float y);
    void ShowCampaignNotices();
    void BuildMessages();
    void RegisterAndPlace();
    void FillCostTable();
};
} // namespace Game
