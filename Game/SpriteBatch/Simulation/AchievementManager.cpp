/*
 * Tests the level in play, the session and the stored progress about once a second, and grants the
 * achievements whose conditions are newly met. Check consults the saved flag before it calls
 * Grant, which sets the flag, schedules a save and queues the notice, so later passes stay quiet.
 * Achievement numbers index the textures and name the service entries, while kSlots maps them to
 * positions in the saved list. Flags and statistics can also be read from Steam, where a list of
 * flags travels as the bits of one integer.
 */
#include "Game/SpriteBatch/Simulation/AchievementManager.h"

#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/FXMisc.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Time.h"

#include <string>

namespace Game
{
// Seconds gathered since the last pass, kept between frames.
float AchievementManager::CheckTime = 0.0f;
// This count and the two below hold the figures of the latest evaluation; they are rewritten by
// each new one and do not add up over time.
int32_t AchievementManager::Stage1PerfectCheck = 0;
int32_t AchievementManager::BloodCheckSolid = 0;
int32_t AchievementManager::BloodCheckBlood = 0;
bool AchievementManager::bShowSpecialLevelFX = false;
Managed::List<SteamMgrAchievement*>* SteamMgrAchievement::Achievements = nullptr;

namespace
{
static_assert(SessionTexts::kAchievementCount == AchievementManager::kCount, "one name per achievement");

using Extensions::MyExtensions;

// Grant copies old flags into such an array and leaves the rest as allocated, so it relies on new
// elements being false.
Managed::ArrayOf<bool>* NewBools(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, length));
}

// Saved lists are read within their lengths: a missing entry counts as 0, empty or not set.
int32_t EntryOf(Managed::List<int32_t>* list, int32_t i)
{
    return list != nullptr && i >= 0 && i < list->Count() ? (*list)[i] : 0;
}

bool FlagOf(Managed::ArrayOf<bool>* flags, int32_t i)
{
    return flags != nullptr && i >= 0 && i < flags->Length() && (*flags)[i];
}

bool IsSpecial(int32_t achievement)
{
    return achievement >= AchievementManager::kFirstSpecial && achievement <= AchievementManager::kLastSpecial;
}

// What one check reads of the level in play.
struct Play
{
    Level* level;
    const Ruleset* rules;
    // True once the elevator has departed. Most level conditions ask for it, so a good count in
    // the middle of a run is not enough for them.
    bool finished;
    int32_t saved;

    // Takes one reading for the whole pass. A missing level or ruleset gives an unfinished play
    // with 0 saved, so the conditions need no null tests of their own.
    explicit Play(Level* lvl)
        : level(lvl)
        , rules(lvl != nullptr ? reinterpret_cast<const Ruleset*>(lvl->Ruleset) : nullptr)
        , finished(rules != nullptr && rules->Tracker_ElevatorDeparted)
        , saved(rules != nullptr ? rules->crittersSaved : 0)
    {
    }

    // The level carries the campaign name N1 to N13.
    bool Named(int32_t label) const
    {
        // Labels start at 1 and the name table at 0, so Named(1) reads entry 0. The label must lie
        // between 1 and 13, as it is not checked.
        return level != nullptr && level->Name != nullptr &&
               Managed::ToUtf8(level->Name) == SessionTexts::kAchievementLevels[label - 1];
    }

    // Exactly one critter must be saved; two already fail.
    bool NamedAndSavedOne(int32_t label) const { return Named(label) && saved == 1 && finished; }

    bool IsCampaignLevel(int32_t i) const
    {
        // Levels are matched by the text of their names, so an index past the list, or one without
        // a name, matches nothing. The index must not be negative.
        Managed::List<Managed::String*>* names = MKMainMenu::SPCampaignShadowList;
        Managed::String* name = names != nullptr && i < names->Count() ? (*names)[i] : nullptr;
        return level != nullptr && level->Name != nullptr && name != nullptr &&
               Managed::ToUtf8(level->Name) == Managed::ToUtf8(name);
    }

    // How many of the first `levels` campaign levels have a result that `enough` accepts against the
    // best possible; the level in play counts with this run's result once it is finished, a level
    // missing from the stored results with 0.
    template <class Enough>
    int32_t CountResults(int32_t levels, Enough enough) const
    {
        int32_t count = 0;
        // A level whose best possible result is not recorded cannot be judged, so it is not counted.
        const int32_t recorded = MKMain::PlayerBestPossible != nullptr ? MKMain::PlayerBestPossible->Count() : 0;
        // Stops at the shorter of the two lengths, so a caller that needs all levels counted
        // cannot succeed while some have no recorded best.
        for (int32_t i = 0; i < levels && i < recorded; ++i)
        {
            int32_t result = EntryOf(MKMain::PlayerBestResults, i);
            // The stored result of the level in play is set aside. With bests 5, 4, 6 and stored
            // results 5, 4, 0, finishing the third level with 6 saved gives a count of 3 under
            // equality; before it is finished the count is 2.
            if (IsCampaignLevel(i))
            {
                if (!finished)
                {
                    continue;
                }
                result = saved;
            }
            if (enough(result, EntryOf(MKMain::PlayerBestPossible, i)))
            {
                ++count;
            }
        }
        return count;
    }
};

// The number must be a valid achievement, since it indexes kSlots directly. A missing or short
// saved list reads as not granted, and Grant then lengthens it.
bool Granted(int32_t achievement)
{
    const PlayerStoredInfo* info = MKMain::PlayerInfo;
    return info != nullptr && FlagOf(info->SpecialUnlocked, AchievementManager::kSlots[achievement]);
}

// Grants the achievement when it is still open and the condition holds.
void Check(int32_t achievement, bool condition)
{
    // The condition is worked out before this call, even for an achievement already granted. That
    // is why callers wrap the costly ones, which walk objects or results, in their own Granted
    // test.
    if (condition && !Granted(achievement))
    {
        AchievementManager::Grant(achievement);
    }
}

bool EveryBlockBloodied(const Level* level)
{
    AchievementManager::BloodCheckSolid = 0;
    AchievementManager::BloodCheckBlood = 0;
    Managed::List<Decal*>* decals = DecalManager::get_Decals();
    for (int32_t k = 0; level->ListAllObjects != nullptr && k < level->ListAllObjects->Count(); ++k)
    {
        const LevelObject* obj = (*level->ListAllObjects)[k];
        // Prison blocks are left out of both counts, so blood on them neither helps nor hurts.
        if (obj == nullptr || obj->Kind != LevelObjectKind::LevelSolidObject ||
            obj->CollisionRules == CollisionRules::Prison)
        {
            continue;
        }
        ++AchievementManager::BloodCheckSolid;
        for (int32_t d = 0; d < decals->Count(); ++d)
        {
            Decal* decal = (*decals)[d];
            if (decal != nullptr && decal->DecalType == DecalType::Blood &&
                MyExtensions::Intersects(obj->BoundingRect, decal->get_BoundingRect()))
            {
                ++AchievementManager::BloodCheckBlood;
                // One splash is enough for a block. Without the break, a block with several would
                // count several times and could make up for a bare one: three blocks with three
                // splashes on the first must give 3 against 1, not 3 against 3.
                break;
            }
        }
    }
    return AchievementManager::BloodCheckSolid == AchievementManager::BloodCheckBlood;
}

bool BlueCaptive()
{
    const Level* level = MKIngame::LevelCurrent;
    for (int32_t k = 0; level != nullptr && level->ListAllObjects != nullptr && k < level->ListAllObjects->Count(); ++k)
    {
        const LevelObject* obj = (*level->ListAllObjects)[k];
        // The colour test wants a blue part below 0.38 and also below the red part: red 0.9 with
        // blue 0.2 passes, red 0.2 with blue 0.3 does not. The critter must be captured at the
        // moment of the pass.
        if (obj != nullptr && obj->Kind == LevelObjectKind::Critter && obj->Captured && obj->Color.b < 0.38f &&
            obj->Color.b < obj->Color.r)
        {
            return true;
        }
    }
    return false;
}

bool AllKillTypes(const PlayerStoredInfo* info)
{
    // A missing entry reads as not set, so a list shorter than six fails.
    for (int32_t k = 0; k < 6; ++k)
    {
        if (!FlagOf(info->Ac_KillTypes, k))
        {
            return false;
        }
    }
    return true;
}

// A critter outside the screen at any check spoils the tidy level for this play.
void MarkCrittersOffScreen(Level* level)
{
    for (int32_t k = 0; level->ListAllObjects != nullptr && k < level->ListAllObjects->Count(); ++k)
    {
        const LevelObject* obj = (*level->ListAllObjects)[k];
        if (obj != nullptr && obj->Kind == LevelObjectKind::Critter &&
            !MyExtensions::Intersects(obj->BoundingRect, MKMain::SCREENAREA))
        {
            // Nothing in this pass sets the mark back, so a critter that returns to the screen
            // does not undo it.
            level->testVar = 1;
        }
    }
}

void AdvanceDespair(PlayerStoredInfo* info)
{
    // Moves a state from 1 to 2 and leaves 0 and 2 alone. Since the finished level is seen again
    // on later passes, this keeps the save and the statistic from being sent every second.
    for (int32_t* state : {&info->Ac_Despair01, &info->Ac_Despair02})
    {
        if (*state == 1)
        {
            *state = 2;
            StorageHandler::ScheduleSavePlayerProgress();
            if (SteamMgr::get_IsRunning())
            {
                // The service receives both states as bits: the first alone gives 1, the second
                // alone 2, both together 3.
                Managed::ArrayOf<bool>* pair = NewBools(2);
                (*pair)[0] = info->Ac_Despair01 == 2;
                (*pair)[1] = info->Ac_Despair02 == 2;
                SteamMgr::SetStat(Managed::NewString(SessionTexts::kStatDespair),
                                  AchievementManager::BoolArrayToInt(pair), true);
            }
        }
    }
}
} // namespace

void AchievementManager::CheckForEarnedAchievements(Level* curLevel)
{
    const GameState state = MKMain::GameState;
    // Leaves before the timer is advanced, so time spent in a level test does not count towards
    // the next pass.
    if (state == GameState::Preview || (state == GameState::Ingame && MKMainMenu::menuLastActive == 2))
    {
        return;
    }
    CheckTime += VorlaEngine::Time::get_deltaTime();
    if (CheckTime < 1.0f)
    {
        return;
    }
    // Set to 0 instead of reduced by 1, so a long frame causes one pass and its surplus is
    // dropped. This happens before the null tests, so a missing level is looked for again a second
    // later.
    CheckTime = 0.0f;
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr || curLevel == nullptr)
    {
        return;
    }
    const Play play(curLevel);
    const Campaign* campaign = Campaign::Instance;

    // The stage length must be above 0, or a count of 0 would satisfy the comparison below.
    if (!Granted(12) && campaign != nullptr && campaign->LevelsPerStage > 0)
    {
        // A result must equal the recorded best here, while achievement 22 also accepts a higher
        // one.
        Stage1PerfectCheck =
            play.CountResults(campaign->LevelsPerStage, [](int32_t r, int32_t best) { return r == best; });
        Check(12, Stage1PerfectCheck >= campaign->LevelsPerStage);
    }
    if (!Granted(13))
    {
        Check(13, EveryBlockBloodied(curLevel));
    }
    Managed::ArrayOf<PhysObject*>* dragged = MKIngame::get_lvlDragObject();
    // Only the first drag slot is looked at.
    const LevelObject* held = dragged->Length() > 0 ? (*dragged)[0] : nullptr;
    Check(1, held != nullptr && held->Kind == LevelObjectKind::Critter);
    const float quickLimit = MKMain::IsOnPC ? 45.0f : 30.0f;
    // Does not ask for a finished level: exactly four saved while the level's timer is within the
    // limit is enough.
    Check(14, play.Named(1) && play.saved == 4 && curLevel->InternalTimer <= quickLimit);
    Check(15, play.Named(2) && play.saved == 5 && play.finished);
    // Counts the fires alive at this pass; they are not summed over the level.
    Check(16, play.Named(3) && FireManager::get_Fires()->Count() >= 40);
    Check(17, play.NamedAndSavedOne(4));
    Check(0, play.NamedAndSavedOne(5));
    Check(2, info->LevelRestarts >= 30);
    if (!Granted(4))
    {
        // Runs before the check below, so a state that reaches 2 now can complete the achievement
        // in the same pass. A state still at 0 is not moved by finishing the level.
        if (play.Named(6) && play.saved >= 1 && play.finished)
        {
            AdvanceDespair(info);
        }
        Check(4, info->Ac_Despair01 == 2 && info->Ac_Despair02 == 2);
    }
    if (!Granted(5))
    {
        Check(5, BlueCaptive());
    }
    Check(6, play.Named(7) && play.saved >= 1 && play.finished && !curLevel->testBool);
    Check(7, AllKillTypes(info));
    // The three kill limits are tested separately, so a total that jumps from 90 to 260 grants 8
    // and 9 in one pass.
    Check(8, info->Ac_TotalKills >= 100);
    Check(9, info->Ac_TotalKills >= 250);
    Check(10, info->Ac_TotalKills >= 500);
    Check(18, play.NamedAndSavedOne(8));
    Check(19, play.NamedAndSavedOne(9));
    Check(20, play.NamedAndSavedOne(10));
    Check(21, play.NamedAndSavedOne(11));
    // An empty campaign list has nothing to be perfect at.
    const int32_t levels = campaign != nullptr && campaign->LevelList != nullptr ? campaign->LevelList->Length() : 0;
    if (!Granted(22) && levels > 0)
    {
        // Needs a best recorded for every level of the list, because CountResults leaves out the
        // others.
        Check(22, play.CountResults(levels, [](int32_t r, int32_t best) { return r >= best; }) >= levels);
    }
    const MKIngame* session = MKMain::MKIngame;
    const Message* died = session != nullptr ? session->msgEverythingDied : nullptr;
    // All parts must hold in the same pass. A level that began with a single critter does not
    // qualify, nor does the level with label 12.
    Check(11, died != nullptr && died->Visible && MKIngame::OriginalCritterCount >= 2 && curLevel->testTimer <= 1.0f &&
                  !play.Named(12));
    if (!Granted(23) && play.Named(13))
    {
        // Marks first, so a critter off the screen in this very pass already blocks the grant.
        // Positions are sampled once per pass; a trip out and back between two passes goes
        // unnoticed.
        MarkCrittersOffScreen(curLevel);
        Check(23, play.saved == 1 && play.finished && curLevel->testVar == 0);
    }
}

// Does not test whether the achievement is already granted, so a direct second call would queue
// the notice again; Check is what prevents that.
void AchievementManager::Grant(int32_t achievement)
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // The range test protects the kSlots lookup below.
    if (info == nullptr || achievement < 0 || achievement >= kCount)
    {
        return;
    }
    const int32_t slot = kSlots[achievement];
    // A short saved list is padded before the flag is set, keeping the flags it has.
    if (info->SpecialUnlocked == nullptr || info->SpecialUnlocked->Length() <= slot)
    {
        // The new list has kCount entries, so the values in kSlots must stay below kCount. A list
        // of 5 flags asked for slot 7 keeps its 5, and the others stay unset until granted.
        Managed::ArrayOf<bool>* padded = NewBools(kCount);
        for (int32_t k = 0; info->SpecialUnlocked != nullptr && k < info->SpecialUnlocked->Length() && k < kCount; ++k)
        {
            (*padded)[k] = (*info->SpecialUnlocked)[k];
        }
        info->SpecialUnlocked = padded;
    }
    (*info->SpecialUnlocked)[slot] = true;
    // Scheduled after the flag is set, so the save finds it in the player's record.
    StorageHandler::ScheduleSavePlayerProgress();
    const bool special = IsSpecial(achievement);
    if (special)
    {
        CreateSpecialLevelFX();
    }
    MKHUD::TexArray textures = MKHUD::get_texAchievement();
    // A missing picture gives null and the notice is queued all the same. The pictures are ordered
    // by achievement number, not by slot.
    VorlaEngine::Texture2D* texture =
        textures != nullptr && achievement < textures->Length() ? (*textures)[achievement] : nullptr;
    MKHUD::QueueAchievement(texture, achievement, special);
}

void AchievementManager::CreateSpecialLevelFX()
{
    const MKMainMenu* menu = MKMain::MKMainMenu;
    // The two alerts need both the effects object and the menu. The flag below is raised even when
    // they cannot be created.
    if (FXMisc::Instance != nullptr && menu != nullptr)
    {
        FXMisc::Instance->CreateFX_SpecialLevelAlert(menu->msgSpecialLT, 10.0f, 32.0f, 128.0f, 0);
        FXMisc::Instance->CreateFX_SpecialLevelAlert(menu->msgSpecialRT, 10.0f, 32.0f, 128.0f, 1);
    }
    bShowSpecialLevelFX = true;
}

void AchievementManager::GetSteamAchievements(PlayerStoredInfo* info)
{
    if (!SteamMgr::get_IsRunning() || info == nullptr)
    {
        return;
    }
    for (int32_t n = 0; n < kCount; ++n)
    {
        const int32_t slot = kSlots[n];
        // The service's answer replaces the saved flag in both directions, so a flag set locally
        // is cleared if the service does not have it. The list is not lengthened here; slots past
        // its end are skipped.
        if (info->SpecialUnlocked != nullptr && slot < info->SpecialUnlocked->Length())
        {
            (*info->SpecialUnlocked)[slot] = SteamMgr::GetAchievement(Managed::NewString(ServiceName(n)));
        }
    }
    SteamMgr* service = SteamMgr::get_Instance();
    // Each name is paired with the address of its number, so one loop can serve the player's
    // record and the service's packed values alike.
    const std::pair<const char*, int32_t*> stats[] = {
        {SessionTexts::kStatRestarts, &info->LevelRestarts},
        {SessionTexts::kStatTotalKills, &info->Ac_TotalKills},
        {SessionTexts::kStatDespair, &service->iConvertToBoolsDM},
        {SessionTexts::kStatKillTypes, &service->iConvertToBoolsKT},
    };
    for (const auto& [name, value] : stats)
    {
        SteamMgr::GetStat(Managed::NewString(name), *value);
        VorlaEngine::Debug::Log(Managed::NewString(std::string(name) + ": " + std::to_string(*value)));
    }
    // Unpacks the six kill kinds for the log lines below; a packed value of 5 shows kinds 0 and 2
    // as true.
    Managed::ArrayOf<bool>* kinds = IntToBoolArray(service->iConvertToBoolsKT, 6);
    for (int32_t k = 0; k < kinds->Length(); ++k)
    {
        VorlaEngine::Debug::Log(Managed::NewString(std::string(SessionTexts::kStatKillTypes) + " " + std::to_string(k) +
                                                   ": " + ((*kinds)[k] ? "true" : "false")));
    }
}

Managed::ArrayOf<bool>* AchievementManager::IntToBoolArray(int32_t i, int32_t expected)
{
    // Past 31 bits a 32-bit value holds nothing more.
    const int32_t count = expected < 0 ? 0 : (expected > 31 ? 31 : expected);
    Managed::ArrayOf<bool>* bools = NewBools(count);
    int64_t remaining = i;
    // Weight of the highest wanted bit, or 0 when no bits are wanted and the loop does not run.
    int64_t c = count > 0 ? int64_t(1) << (count - 1) : 0;
    // Recorded from the highest bit down, stored from the lowest up.
    for (int32_t step = 0; step < count; ++step)
    {
        // With 5 and three bits, 5 >= 4 sets entry 2 and leaves 1, 1 >= 2 leaves entry 1 clear,
        // and 1 >= 1 sets entry 0. A negative value sets nothing; a value too large for the bits,
        // such as 9 in three, sets all of them.
        const bool set = remaining >= c;
        if (set)
        {
            remaining -= c;
        }
        (*bools)[count - 1 - step] = set;
        c /= 2;
    }
    return bools;
}

// The reverse of IntToBoolArray: entries 0 and 2 set give 1 + 4 = 5. A null array gives 0.
int32_t AchievementManager::BoolArrayToInt(Managed::ArrayOf<bool>* array)
{
    int32_t packed = 0;
    // Stops after 31 entries, so the sum stays within a signed 32-bit value; later entries are
    // ignored.
    for (int32_t k = 0; array != nullptr && k < array->Length() && k < 31; ++k)
    {
        if ((*array)[k])
        {
            packed += int32_t(1) << k;
        }
    }
    return packed;
}

int32_t AchievementManager::BoolArrayToUnlockTotal(Managed::ArrayOf<bool>* bools)
{
    int32_t total = 0;
    for (int32_t k = 0; bools != nullptr && k < bools->Length(); ++k)
    {
        total += (*bools)[k] ? 1 : 0;
    }
    return total;
}

void AchievementManager::CheckResetAchievements()
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr)
    {
        return;
    }
    for (int32_t* state : {&info->Ac_Despair01, &info->Ac_Despair02})
    {
        // Drops a state that was begun but not completed. A 2 is kept, so the two halves can be
        // earned in separate plays. No save is scheduled here.
        if (*state == 1)
        {
            *state = 0;
        }
    }
}

std::string AchievementManager::ServiceName(int32_t achievement)
{
    // Service names count from 1 and pad single digits: achievement 8 becomes 9 with the zero in
    // front, achievement 9 becomes 10 without it.
    const int32_t number = achievement + 1;
    return std::string(SessionTexts::kAchievementPrefix) + (number < 10 ? SessionTexts::kZero : "") +
           std::to_string(number);
}

void AchievementManager::ResetStatics()
{
    CheckTime = 0.0f;
    Stage1PerfectCheck = 0;
    BloodCheckSolid = 0;
    BloodCheckBlood = 0;
    bShowSpecialLevelFX = false;
    SteamMgrAchievement::Achievements = nullptr;
    // Belongs to another class but is cleared here too, which is why CreateSpecialLevelFX tests it
    // for null.
    FXMisc::Instance = nullptr;
}

Managed::List<SteamMgrAchievement*>* SteamMgrAchievement::get_Achievements()
{
    // Created on first use, so after ResetStatics the next caller starts with an empty list.
    if (Achievements == nullptr)
    {
        Achievements = Managed::NewList<SteamMgrAchievement*>();
    }
    return Achievements;
}

SteamMgrAchievement* SteamMgrAchievement::New(int32_t index)
{
    auto* record = reinterpret_cast<SteamMgrAchievement*>(Managed::NewObject(Managed::ClassOf<SteamMgrAchievement>()));
    if (record != nullptr)
    {
        record->Index = index;
        // Creating a record also enters it in the shared list. The getter is used because the
        // field may still be null, and an index given twice makes two entries.
        get_Achievements()->Add(record);
    }
    return record;
}

namespace
{
const GameStaticsReset s_AchievementReset(&AchievementManager::ResetStatics);
Managed::Class* const s_SteamMgrAchievement =
    Managed::ClassBuilder<SteamMgrAchievement>(kGameImage, "Game", "SteamMgrAchievement")
        .Field<&SteamMgrAchievement::Index>("Index")
        .Field<&SteamMgrAchievement::IsAwarded>("IsAwarded")
        .Field<&SteamMgrAchievement::Name>("Name")
        .Field<&SteamMgrAchievement::Description>("Description")
        .StaticField<Managed::List<SteamMgrAchievement*>*>("Achievements", &SteamMgrAchievement::Achievements)
        .Register();
} // namespace
} // namespace Game
