// Putting the level stored in MKIngame::LevelCurrent into play: the session's per-level state, the
// players' targets and elevators, the rule set, the objects' own activation, the particle manager, the
// spatial index, the effect managers and the depth order.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/LevelLights.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// The style of each campaign stage (and of each special level, by its place in the menu).
constexpr LevelStyle kStageStyles[] = {LevelStyle::Tropics, LevelStyle::Desert, LevelStyle::Swamp,
                                       LevelStyle::Autumn,  LevelStyle::Snowy,  LevelStyle::Storm};

// One lamp glow placed on the Snowy background. Positions are given for the background at its
// origin; Activate shifts y by however far the background has moved from there.
struct SnowyLamp
{
    Vector2 position;
    float scale;
    float period;
    // Applied while the bloom runs at its usual fraction, where the lamps would look too small.
    float bloomFactor;
};

// Scale times bloomFactor comes out close to 2 for each row (2.0, 2.09, 2.0, 1.80, 1.95), so at
// the usual bloom fraction the lamps end up nearly equal in size although their plain scales
// differ. Change the two numbers of a row together to keep that.
constexpr SnowyLamp kSnowyLamps[] = {
    {{260.0f, 579.0f}, 1.0f, 1.2f, 2.0f}, {{418.0f, 601.0f}, 1.25f, 1.0f, 1.67f},
    {{631.0f, 712.0f}, 0.8f, 1.2f, 2.5f}, {{752.0f, 510.0f}, 1.33f, 1.0f, 1.35f},
    {{848.0f, 498.0f}, 1.5f, 1.2f, 1.3f},
};

// Searches the method table of LevelObject itself by name, which gives the base entry that
// overrides are resolved against. A null result makes LegacyActivate below do nothing for any
// object.
const Managed::Method* LegacyActivateSlot()
{
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        if (method->name == "LegacyActivate")
        {
            return method;
        }
    }
    return nullptr;
}

// Runs the kind's own LegacyActivate; the base's form does nothing.
void LegacyActivate(LevelObject* obj, Level* level)
{
    // Looked up on the first call and kept, so the scan by name runs once and not once per object.
    // A failed lookup is kept as well.
    static const Managed::Method* const base = LegacyActivateSlot();
    const Managed::Method* method = base != nullptr ? Managed::GetVirtualMethod(obj, base) : nullptr;
    // Resolving to the base method itself means the object's class does not override it, so the
    // invoke is skipped.
    if (method == nullptr || method == base)
    {
        return;
    }
    void* const args[] = {level};
    // The pointer is not read after the call, so Activate goes on to the next object whatever it
    // holds.
    Managed::Object* exception = nullptr;
    Managed::Invoke(method, obj, args, 1, &exception);
}

// Accepts null, so callers can pass button fields without checking them first.
void Hide(CommandButton* button)
{
    if (button != nullptr)
    {
        button->set_Visible(false);
    }
}

void Hide(Message* msg)
{
    if (msg != nullptr)
    {
        msg->Visible = false;
    }
}

// Falls back to white when there is no palette or the index lies outside it. With 8 colours, index
// 7 gives the last one while 8 and -1 both give white, so callers need not check ColorIndex.
Color PaletteColour(int32_t index)
{
    Managed::List<Color>* palette = MKIngame::ColorList;
    return palette != nullptr && index >= 0 && index < palette->Count() ? (*palette)[index] : MKHUD::cWhite;
}

Vector2 CentreOf(const Rect& r)
{
    return Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f);
}

// The stage the main menu played from: the campaign's stage, or the special level's place.
bool StageFromMenu(int32_t& stage)
{
    // On a false return stage is left untouched. The caller starts it at -1 and also checks the
    // upper bound, since the values taken from the menus are not limited to the style table here.
    const MKMainMenu* menu = MKMain::MKMainMenu;
    if (menu == nullptr)
    {
        return false;
    }
    // A level of the week played from the campaign menu fails both conditions, so the function
    // returns false and the level keeps the style it came with.
    if (MKMainMenu::menuLastActive == 0 && !MKMainMenu::IsLevelOfTheWeek)
    {
        const Campaign* campaign = Campaign::Instance;
        // The check on LevelsPerStage also protects the division below from a zero divisor.
        if (menu->SPCampaignMenu == nullptr || campaign == nullptr || campaign->LevelsPerStage <= 0)
        {
            return false;
        }
        // Integer division maps a run of levels to one stage: with 20 levels per stage, selection
        // 45 gives stage 2.
        stage = menu->SPCampaignMenu->get_CurrentSelection() / campaign->LevelsPerStage;
        return true;
    }
    if (MKMainMenu::menuLastActive == 1 && menu->menuSpecialLevels != nullptr)
    {
        stage = menu->menuSpecialLevels->get_CurrentSelection();
        return true;
    }
    return false;
}

// Supplies a target when the level has none for a player. It goes into the current level, so
// LevelCurrent must already be set. The rectangle is built around the title-safe centre, but the
// position is then set to vecCenterScreen, which Activate later compares against when it spreads
// two targets apart.
Target* NewTargetAtCentre()
{
    const Vector2 c = CentreOf(MKMain::TITLESAFEAREA);
    auto* target = reinterpret_cast<Target*>(Managed::NewObject(Managed::ClassOf<Target>()));
    Target::ConstructEditor(target, Rect(c.x - 32.0f, c.y - 32.0f, 64.0f, 64.0f), 6);
    target->set_Position(MKIngame::vecCenterScreen);
    // Made in play, so the level owns and draws it like every other object.
    AppendToCurrentLevel(target);
    return target;
}

} // namespace

// Needs LevelCurrent with an object list, otherwise it returns before changing anything. The
// session may be null, and each use of it is guarded. The order of steps matters: style before
// textures, targets before collisions and bullseyes, the objects' own activation before the lists
// built from them, and draw order overrides before the final sort.
void MKIngame::Activate()
{
    Level* level = LevelCurrent;
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    MKIngame* session = MKMain::MKIngame;
    // Count is read again on each step, so an object appended to this list during a walk is
    // visited in the same walk. Null entries are skipped. Loops that must not meet their own
    // additions run backwards by hand instead.
    const auto each = [objects](auto&& visit)
    {
        for (int32_t k = 0; k < objects->Count(); ++k)
        {
            if (LevelObject* obj = (*objects)[k])
            {
                visit(obj);
            }
        }
    };

    if (session != nullptr)
    {
        for (CommandButton* button :
             {session->btnQuit, session->btnRestart, session->btnNext, session->btnMenu, session->btnInsufficient})
        {
            Hide(button);
        }
    }
    get_ListCritterAudio()->Clear();
    // White is the starting colour; colorable objects get their palette colour in a later pass,
    // after their own activation has run.
    each([](LevelObject* obj) { obj->Color = MKHUD::cWhite; });
    HasCheckedSpecialScores = false;
    IgnoreRecentMouseMovement = true;
    QuitLevelFromMenu = false;
    UpdateBloodFX = false;
    UpdateFirstBlood = true;
    if (JunkList == nullptr)
    {
        JunkList = Managed::NewList<Managed::Object*>();
    }
    // Removing from the end keeps the remaining indexes valid.
    for (int32_t k = JunkList->Count() - 1; k >= 0; --k)
    {
        (*JunkList)[k] = nullptr;
        JunkList->RemoveAt(k);
    }

    const bool playing = MKMain::GameState == GameState::Ingame;
    int32_t stage = -1;
    // Only a single-player level in actual play takes its style from the menu. In other cases, or
    // when the stage falls outside the table, the level's stored style stays.
    if (playing && level->RulesetType == RulesetType::Singleplayer && StageFromMenu(stage) && stage >= 0 &&
        stage < int32_t(std::size(kStageStyles)))
    {
        // Must come before the next pass, which picks textures by this style.
        level->LevelStyle = kStageStyles[stage];
    }

    each(
        [level](LevelObject* obj)
        {
            if (obj->Kind != LevelObjectKind::LevelSolidObject)
            {
                return;
            }
            // Without a texture the object keeps the origin it had. With one, the origin is the
            // middle of the image: 64 by 32 pixels gives (32, 16).
            if (VorlaEngine::Texture2D* texture = MKMain::GetTexture(level->LevelStyle, obj->TextureID))
            {
                obj->origin = Vector2(float(texture->get_width()) * 0.5f, float(texture->get_height()) * 0.5f);
            }
        });

    if (MKMain::SCREENAREA.height() > 720.0f && playing)
    {
        // Half of the height beyond 720 moves the objects down so that they stay vertically
        // centred: a height of 800 gives an offset of 40. This runs before missing targets are
        // created, so those are placed at the centre without this shift.
        Vector2 offset(0.0f, (MKMain::SCREENAREA.height() - 720.0f) * 0.5f);
        MKMain::CorrectScreenOffset(offset);
        // No debug line here: the HUD would draw it over the level's first play frame.
        each([offset](LevelObject* obj) { obj->set_Position(obj->get_Position() + offset); });
    }

    // A level may be put into play before the session object exists (headless sessions, the editor).
    EnsureClassArrays();
    // Cleared so that a null after the walk reliably means the level names no such target.
    level->TargetPlayer1 = nullptr;
    level->TargetPlayer2 = nullptr;
    Elevator* lastElevator = nullptr;
    bool namedFirstElevator = false;
    each(
        [&](LevelObject* obj)
        {
            if (obj->Kind == LevelObjectKind::Target)
            {
                auto* target = static_cast<Target*>(obj);
                if (obj->UniqueID == level->MP_TargetPlayer1)
                {
                    level->TargetPlayer1 = target;
                    // Taken from the rectangle at its full size. The target rectangles are cut to
                    // 16 by 16 further down with their corner unchanged, so reading the centre
                    // after that would move it: x 100 with width 64 gives 132, with width 16 only
                    // 108.
                    posTargetPlayer[0] = CentreOf(obj->BoundingRect);
                }
                else if (obj->UniqueID == level->MP_TargetPlayer2)
                {
                    level->TargetPlayer2 = target;
                    posTargetPlayer[1] = CentreOf(obj->BoundingRect);
                }
            }
            else if (obj->Kind == LevelObjectKind::Elevator)
            {
                auto* elevator = static_cast<Elevator*>(obj);
                lastElevator = elevator;
                if (obj->UniqueID == level->MP_Elevator1)
                {
                    level->Elevator1 = elevator;
                    namedFirstElevator = true;
                }
                else if (obj->UniqueID == level->MP_Elevator2)
                {
                    level->Elevator2 = elevator;
                }
            }
        });
    // When no elevator carries the id in MP_Elevator1, the last one in list order stands in. That
    // can be the same object already stored as Elevator2.
    if (!namedFirstElevator && lastElevator != nullptr)
    {
        level->Elevator1 = lastElevator;
    }
    if (level->TargetPlayer1 == nullptr)
    {
        level->TargetPlayer1 = NewTargetAtCentre();
    }
    if (level->RulesetType == RulesetType::Multiplayer && level->TargetPlayer2 == nullptr)
    {
        Target* second = NewTargetAtCentre();
        second->set_Position(vecCenterScreen + Vector2(128.0f, 0.0f));
        level->TargetPlayer2 = second;
        auto* first = static_cast<LevelObject*>(level->TargetPlayer1);
        if (first->get_Position() == vecCenterScreen)
        {
            first->set_Position(first->get_Position() - Vector2(128.0f, 0.0f));
        }
    }
    (*TargetPlayer)[0] = level->TargetPlayer1;
    if (level->TargetPlayer2 != nullptr)
    {
        (*TargetPlayer)[1] = level->TargetPlayer2;
    }
    // Emptied once the targets have their final places and before UpdateTargetCollisions, so that
    // call does not start from the previous level's collision state.
    TargetCollisionList = nullptr;
    MouseMovementTargetCollider.m_Width = 0.0f;
    MouseMovementTargetCollider.m_Height = 0.0f;
    UpdateTargetCollisions();

    if (level->Ruleset == nullptr)
    {
        level->Ruleset = Ruleset::New(level->RulesetType);
    }
    else
    {
        // Tear-down detached the kept rule set; the same level played again must still end.
        reinterpret_cast<Ruleset*>(level->Ruleset)->Resubscribe();
    }
    auto* rules = reinterpret_cast<Ruleset*>(level->Ruleset);

    ResetGhostTrail();
    PhysObject::GhostObject = nullptr;
    PhysObject::GhostAvailable = false;
    PhysObject::GhostVisible = false;
    PhysObject::GhostTimer = 0.0f;
    PhysObject::GhostTimerStep = 0;

    OriginalCritterCount = 0;
    TotalSaveableCritters = 0;
    TotalDeadCritters = 0;
    AutoLevelEndDelay = 0.0f;
    each(
        [](LevelObject* obj)
        {
            if (obj->Kind == LevelObjectKind::Critter)
            {
                ++OriginalCritterCount;
                // Critters that start disabled are the saveable ones. Five critters of which two
                // are disabled give an original count of 5 and a saveable count of 2.
                if (!obj->Enabled)
                {
                    ++TotalSaveableCritters;
                }
            }
        });

    // Comes after the target setup, because only then is a second target certain to exist in
    // multiplayer.
    if (level->RulesetType == RulesetType::Multiplayer && rules != nullptr)
    {
        ActivateMultiplayerBullseyes(level);
    }

    for (Target* target : {level->TargetPlayer1, level->TargetPlayer2})
    {
        if (target != nullptr)
        {
            LevelObject* obj = target;
            obj->BoundingRect.m_Width = 16.0f;
            obj->BoundingRect.m_Height = 16.0f;
        }
    }

    // Light buttons are gathered during the walk and get their glows afterwards, so position and
    // colour index are read once the objects' activations are done.
    std::vector<LevelObject*> lights;
    for (int32_t k = objects->Count() - 1; k >= 0; --k)
    {
        // An object's activation may add objects behind the walked range; they are not visited.
        if (k >= objects->Count() || (*objects)[k] == nullptr)
        {
            continue;
        }
        LevelObject* obj = (*objects)[k];
        LegacyActivate(obj, level);
        if (obj->Kind == LevelObjectKind::ButtonLight)
        {
            lights.push_back(obj);
        }
    }
    for (LevelObject* light : lights)
    {
        LightGlow* glow =
            LightGlow::New(light->get_Position(), 2.0f, PaletteColour(light->ColorIndex), 1.5f, 0.6f, 1.0f);
        if (glow != nullptr)
        {
            glow->Parent = light;
            glow->Alpha = 0.25f;
        }
    }

    if (ParticleManager* particles = MKMain::ParticleManager)
    {
        particles->Activate(level);
        particles->RefreshGlobalParticleList();
        // Built after the objects' own activation, so solid objects added to the level by it are
        // included. Buttons, buzzsaws, bombs and bullseyes are left out even when they are flagged
        // solid.
        particles->ListOfSolidObjects = Managed::NewList<LevelObject*>();
        each(
            [particles](LevelObject* obj)
            {
                const LevelObjectKind kind = obj->Kind;
                if (obj->IsSolidObject && kind != LevelObjectKind::Button && kind != LevelObjectKind::Buzzsaw &&
                    kind != LevelObjectKind::Bomb && kind != LevelObjectKind::Bullseye)
                {
                    particles->ListOfSolidObjects->Add(obj);
                }
            });
        // A separate copy of the list's size; code that changes the list later has to update this
        // too.
        particles->CountOfSolidObjects = particles->ListOfSolidObjects->Count();
    }

    Quadtree = Quadtree::New();
    if (session != nullptr)
    {
        session->SetupFluidPhysics();
    }
    set_ShakeLimit(0.0f);

    bool boss = false;
    // Recomputed from the objects present, replacing whatever value the level held. One BossBot is
    // enough.
    each([&boss](LevelObject* obj) { boss = boss || obj->Kind == LevelObjectKind::BossBot; });
    level->BossLevel = boss;

    texLight_Mask = nullptr;
    EndLevelCircleSize = 0.0f;
    set_EndLevelCheck(false);
    EndLevelWait = 0.0f;
    deadCheck = 0;
    waitForDeadMessage = false;
    if (session != nullptr && session->msgEverythingDied != nullptr)
    {
        session->msgEverythingDied->Visible = false;
        session->msgEverythingDied->DisplayTime = 3.0f;
    }
    Hide(msgFailureQuit);
    Hide(msgFailureRestart);
    InitOffset = -1;

    each(
        [](LevelObject* obj)
        {
            // The two draws are independent, so (0, 0) is a possible direction. Diagonals are not
            // normalised: (1, 1) has a length of about 1.41.
            const int32_t i = VorlaEngine::Random::Range(-1, 2);
            const int32_t j = VorlaEngine::Random::Range(-1, 2);
            obj->InitOffsetDir = Vector2(float(i), float(j));
            obj->InitOffsetAmount = 1024.0f;
        });
    each(
        [](LevelObject* obj)
        {
            if (obj->Colorable)
            {
                obj->Color = PaletteColour(obj->ColorIndex);
            }
        });
    // Runs backwards with a start fixed beforehand, so objects appended while the glows are made
    // are not visited.
    for (int32_t k = objects->Count() - 1; k >= 0; --k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj != nullptr && obj->Kind == LevelObjectKind::ButtonLight)
        {
            ButtonLightGlow::New(obj, 1);
            ButtonLightGlow::New(obj, -1);
        }
    }
    each(
        [](LevelObject* obj)
        {
            // -1 marks an object without an override. It is exactly representable as a float, so
            // the direct comparison works. This pass must precede SortByDrawOrder, which would
            // otherwise sort by the old values.
            if (obj->DrawOrderOverride != -1.0f)
            {
                obj->DrawOrder = obj->DrawOrderOverride;
            }
        });
    level->rectOutOfBounds = Level::DefaultOutOfBounds();

    // These collections belong to the managers and not to the level, so effects of the previous
    // level would carry over without the clearing. TotalDecals is a separate counter and is reset
    // along with its list.
    BubbleManager::get_Bubbles()->Clear();
    DecalManager::get_Decals()->Clear();
    DecalManager::TotalDecals = 0;
    FireManager::get_Fires()->Clear();
    ExplosionManager::get_Explosions()->Clear();
    ExplosionManager::get_Flashes()->Clear();
    ExplosionManager::get_Splashes()->Clear();
    ExplosionManager::LevelCurrent = level;

    fireTimer = 0.0f;
    ShakeOffset = Vector2(0.0f, 0.0f);
    AudioManager::set_BloodGushersActive(0);
    for (int32_t p = 0; p < 2; ++p)
    {
        (*get_lvlDragObject())[p] = nullptr;
        lvlHighlightObject[p] = nullptr;
        PowerupSlot1[p] = PowerupType::None;
        PowerupSlot2[p] = PowerupType::None;
    }

    each([](LevelObject* obj) { obj->GenerateAnimFrames(); });
    PrepSpecialLevelBackgrounds();

    if (level->LevelStyle == LevelStyle::Snowy)
    {
        // The distance the background has moved up from its origin. With an origin y of 360 and a
        // current y of 340, d is 20 and the lamp listed at 579 is placed at 559.
        const float d = vecBackgroundOrigin.y - vecBackgroundPos.y;
        const Color lampColour(216.0f / 255.0f, 165.0f / 255.0f, 121.0f / 255.0f, 1.0f);
        const bool usualBloom = session != nullptr && session->BloomFraction == 4.0f;
        for (const SnowyLamp& lamp : kSnowyLamps)
        {
            LightGlow* glow = LightGlow::New(Vector2(lamp.position.x, lamp.position.y - d), lamp.scale, lampColour,
                                             lamp.period, 0.5f, 1.0f);
            if (glow == nullptr)
            {
                continue;
            }
            if (usualBloom)
            {
                glow->Scale *= lamp.bloomFactor;
            }
            // Lamps start hidden, and nothing further down in this method shows them.
            glow->Visible = false;
        }
        if (session != nullptr)
        {
            session->deltaMouseVec = Vector2(0.0f, 0.0f);
            // Scales from a layout 1280 units wide to real pixels: a screen width of 1920 gives
            // 1.5, so a centre of (640, 360) becomes (960, 540).
            const float pixelsPerUnit = float(VorlaEngine::Screen::get_width()) / 1280.0f;
            session->simMouseVec = CentreOf(MKMain::SCREENAREA) * pixelsPerUnit;
            for (Managed::List<Vector2>* aims : session->TargetAimList)
            {
                if (aims != nullptr)
                {
                    aims->Clear();
                }
            }
        }
    }

    // Placed after the steps above that create objects or change DrawOrder, so one sort covers
    // them.
    SortByDrawOrder(objects);
    // Read this late so that it reflects the screen offset and the multiplayer shift of the first
    // target.
    if (session != nullptr && (*TargetPlayer)[0] != nullptr)
    {
        session->wtfvec = static_cast<LevelObject*>((*TargetPlayer)[0])->get_Position();
    }
    if (level->SpecialLevel)
    {
        ActivateSpecialFeatures();
    }
}
} // namespace Game
