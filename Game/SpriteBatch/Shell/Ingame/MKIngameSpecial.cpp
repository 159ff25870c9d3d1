// The session's share of the special levels: their set-up at activation and the check that stores a
// better result in the player's progress; and the fluid walls, the engine-side twins of the solid
// objects.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <string>

namespace Game
{
// Recognises six special levels by comparing the level's name with the names held in its rule set.
// ActivateSpecialFeatures writes the style, counters and extra objects of the matching level;
// CheckSpecialLevelScores later reads those counters, copies a better result into
// MKMain::PlayerInfo and sets HasCheckedSpecialScores. The fluid walls are a separate pair:
// SetupFluidPhysics appends to ListFluidWalls and ListFluidWallMaterials, and RemoveFluidPhysics
// destroys their contents and empties them. A second set-up therefore needs a removal before it,
// or the former walls stay beside the new ones.
bool MKIngame::HasCheckedSpecialScores = false;

namespace
{
// Slots in SpecialScores are 0 pigeons, 1 saws, 2 mass, 3 laser, 4 arena and 5 boss. A further
// level needs this count raised with its index, because SetScoreText pads the list up to the count
// and then writes without comparing the index.
constexpr int32_t kSpecialLevelCount = 6;
constexpr const char* kFluidWallName = "FluidWall";

// The texts are compared, not the pointers. A null on either side is no match, so a level without
// a name, or a rule set with an unset name, skips the branch.
bool Named(const Level* level, const Managed::String* name)
{
    return level != nullptr && level->Name != nullptr && name != nullptr &&
           Managed::ToUtf8(level->Name) == Managed::ToUtf8(name);
}

// The cast checks nothing: the level's field must hold a Ruleset or null. A null level gives null,
// so callers need a single test for both cases.
Ruleset* RulesOf(const Level* level)
{
    return level != nullptr ? reinterpret_cast<Ruleset*>(level->Ruleset) : nullptr;
}

// A counter text that was never set becomes an empty text, so a joined time keeps its separator
// and its other half instead of reading through null.
std::string Utf8(const Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Writes one entry of the stored result texts, padding a short list with empty texts first so that
// the write stays inside it.
void SetScoreText(PlayerStoredInfo* info, int32_t index, const std::string& text)
{
    // A profile without the list gets one at its first record, not before.
    if (info->SpecialScores == nullptr)
    {
        info->SpecialScores = Managed::NewList<Managed::String*>();
    }
    // With two entries stored and index 4 to write, four empty texts are added, the count reaches
    // six, and entry 4 is then replaced. A longer list is left as it is.
    while (info->SpecialScores->Count() < kSpecialLevelCount)
    {
        info->SpecialScores->Add(Managed::NewString(""));
    }
    (*info->SpecialScores)[index] = Managed::NewString(text);
}

// Without the font the width is 0, so a caption placed with half of it starts at the centre
// instead of being centred.
float CaptionWidth(const char* caption)
{
    return MKMain::Font48 != nullptr ? MKMain::Font48->Measurestring(Managed::NewString(caption)).x : 0.0f;
}

// Without the font the height is 0, and the score line of the mass level then moves down by its 16
// pixel gap alone.
float CaptionHeight(const char* caption)
{
    return MKMain::Font48 != nullptr ? MKMain::Font48->Measurestring(Managed::NewString(caption)).y : 0.0f;
}

void ResetSessionSpecialStatics()
{
    MKIngame::HasCheckedSpecialScores = false;
}

// Hands the reset function over when static objects are constructed. MKIngame::ResetStatics clears
// the same flag to the same value, so the order of the two resets does not matter.
const GameStaticsReset s_SpecialReset(&ResetSessionSpecialStatics);
} // namespace

// Gives each solid object of the current level an engine object with a sprite renderer and a box
// collider, laid over the place where the block is drawn. Positions change from design pixels with
// y growing downwards to screen pixels with y growing upwards: on a screen 1080 high with a factor
// of 1.5, a design y of 200 becomes 1080 - 300 = 780.
void MKIngame::SetupFluidPhysics()
{
    if (ListFluidWalls == nullptr)
    {
        ListFluidWalls = Managed::NewList<VorlaEngine::GameObject*>();
    }
    // Construct makes the wall list but not this one, so the first set-up has to make it.
    if (ListFluidWallMaterials == nullptr)
    {
        ListFluidWallMaterials = Managed::NewList<VorlaEngine::Material*>();
    }
    Level* level = LevelCurrent;
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    const VorlaEngine::Vector2 s = MKMain::get_ScreenMatrixMultiplier();
    const float screenHeight = float(VorlaEngine::Screen::get_height());
    SpriteBatch2* batch = SpriteBatch2::Instance;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        // Skipped objects leave no gap in ListFluidWalls, so an index there does not match the
        // object's index in ListAllObjects.
        if (obj == nullptr || !obj->IsSolidObject)
        {
            continue;
        }
        auto* wall =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(wall, Managed::NewString(kFluidWallName));
        auto* renderer = wall->AddComponent<VorlaEngine::SpriteRenderer>();
        if (renderer != nullptr)
        {
            VorlaEngine::Sprite** sprite = nullptr;
            if (SpriteBatch::TexToSpriteDict != nullptr)
            {
                sprite = SpriteBatch::TexToSpriteDict->Find(MKMain::GetTexture(level->LevelStyle, obj->TextureID));
            }
            // A texture with no entry in the dictionary leaves the renderer without a sprite; the
            // wall is still made and still gets its collider.
            if (sprite != nullptr)
            {
                renderer->set_sprite(*sprite);
            }
            if (batch != nullptr && batch->DrawDepthMaterial != nullptr)
            {
                auto* material = reinterpret_cast<VorlaEngine::Material*>(
                    Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
                // The renderer gets a copy of the depth material, so RemoveFluidPhysics can
                // destroy what is in the list without touching the material the sprite batch
                // holds.
                VorlaEngine::Material::Construct(material, batch->DrawDepthMaterial);
                renderer->set_material(material);
                ListFluidWallMaterials->Add(material);
            }
            else
            {
                // A renderer without a material draws in the engine's error colour, over the block the
                // sprite batch has drawn; with no depth material the wall is only its collider.
                renderer->set_enabled(false);
            }
        }
        wall->AddComponent<VorlaEngine::BoxCollider2D>();

        // Truncation goes towards zero: 100.7 becomes 100 and -3.6 becomes -3. The result is also
        // left in the object's screenPosition, not just used for the wall.
        obj->screenPosition = VorlaEngine::Vector2(std::trunc(obj->position.x), std::trunc(obj->position.y));
        VorlaEngine::Transform* transform = wall->get_transform();
        VorlaEngine::Vector3 at(obj->screenPosition.x * s.x, screenHeight - obj->screenPosition.y * s.y, 32.0f);
        const VorlaEngine::Vector2 origin = obj->get_Origin();
        // The step from the object's corner to its origin, in screen pixels, with y negated for
        // the upward axis. An origin of (64, 64) at factor 1.5 and Scale 1 gives (96, -96);
        // subtracting it moves the wall from the origin to the top left corner.
        const VorlaEngine::Vector3 o(origin.x * s.x * obj->Scale, -(origin.y * s.y * obj->Scale), 0.0f);
        const float length = std::sqrt(o.x * o.x + o.y * o.y);
        VorlaEngine::Quaternion rotation = VorlaEngine::Quaternion::identity();
        if (obj->Rotation == 0.0f)
        {
            at = at - o;
        }
        else if (length > 0.0f)
        {
            // Rotation is in radians. The factor turns it into degrees and flips its sign because
            // the y axis is flipped. A quarter turn, 1.5708, becomes -90 degrees, which turns the
            // offset (96, -96) into (-96, -96), so the wall's corner ends up 96 right of and 96
            // above the origin.
            rotation = VorlaEngine::Quaternion::Euler(0.0f, 0.0f, obj->Rotation * -57.29578f);
            const VorlaEngine::Vector3 turned = rotation * VorlaEngine::Vector3(o.x / length, o.y / length, 0.0f);
            const VorlaEngine::Vector2 d = Helper::NormVec2(VorlaEngine::Vector2(turned.x, turned.y));
            at = at - VorlaEngine::Vector3(d.x * length, d.y * length, 0.0f);
        }
        // A turned object whose origin is its corner has no offset to turn: it stays unturned and in
        // place, and the walls after it are still made.
        transform->set_position(at);
        transform->set_rotation(rotation);
        // These are the factors used for the origin offset above; a change to one without the
        // other would shift scaled walls off their blocks.
        transform->set_localScale(VorlaEngine::Vector3(obj->Scale * s.x, obj->Scale * s.y, 1.0f));
        ListFluidWalls->Add(wall);
    }
}

// Empties the lists but keeps them, so a second call finds nothing to destroy and the next set-up
// can append at once.
void MKIngame::RemoveFluidPhysics()
{
    if (ListFluidWalls == nullptr)
    {
        return;
    }
    for (int32_t k = ListFluidWalls->Count() - 1; k >= 0; --k)
    {
        if ((*ListFluidWalls)[k] != nullptr)
        {
            VorlaEngine::Object::DestroyImmediate((*ListFluidWalls)[k]);
        }
    }
    ListFluidWalls->Clear();
    // Each wall's material copy goes with it; as the walls alone, one copy per wall would leak at
    // every activation.
    if (ListFluidWallMaterials != nullptr)
    {
        for (int32_t k = ListFluidWallMaterials->Count() - 1; k >= 0; --k)
        {
            if ((*ListFluidWallMaterials)[k] != nullptr)
            {
                VorlaEngine::Object::DestroyImmediate((*ListFluidWallMaterials)[k]);
            }
        }
        ListFluidWallMaterials->Clear();
    }
}

// Compares the finished run's counters with the stored records. The three kinds of rule are a
// higher score, a shorter time for the saws and a longer time for the arena; an equal result is
// not stored again.
void MKIngame::CheckSpecialLevelScores()
{
    const Level* level = LevelCurrent;
    Ruleset* rules = RulesOf(level);
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // With no rule set or no profile there is nothing to compare, yet the flag is set so the check
    // counts as done.
    if (rules == nullptr || info == nullptr)
    {
        HasCheckedSpecialScores = true;
        return;
    }
    const std::string separator = SessionTexts::kColon;
    bool stored = false;
    // The record is taken by reference, so the assignment goes straight into the profile. With a
    // record of 12, a score of 12 changes nothing, while 13 replaces both the number and its text.
    const auto higher = [&](int32_t& best, int32_t index)
    {
        if (rules->get_Special_Score() > best)
        {
            best = rules->get_Special_Score();
            SetScoreText(info, index, Utf8(rules->Special_strScore));
            stored = true;
        }
    };
    if (Named(level, rules->strNamePigeons))
    {
        higher(info->Special_FlayPigeonsScore, 0);
    }
    if (Named(level, rules->strNameSaws))
    {
        const int32_t seconds = rules->Special_TimerSeconds;
        // The cast drops what is left below a thousandth: 0.4567 gives 456. This is also the unit
        // kept in Special_SawsTenths, whatever its name says.
        const int32_t thousandths = int32_t(rules->Special_Timer * 1000.0f);
        // A stored 0 s and 0 thousandths is a new profile's: any finished run is its first record.
        const bool noRecord = info->Special_SawsSeconds == 0 && info->Special_SawsTenths == 0;
        // Thousandths count only when the seconds are equal. Against a record of 12 s and 340, a
        // run of 12 s and 250 is shorter, and one of 13 s and 100 is not.
        const bool shorter = noRecord || seconds < info->Special_SawsSeconds ||
                             (seconds == info->Special_SawsSeconds && thousandths < info->Special_SawsTenths);
        // A timer still at zero is not a run. Stored, it would also look the same as the empty
        // record tested above.
        if (shorter && !(seconds == 0 && rules->Special_TimerTenths == 0))
        {
            info->Special_SawsSeconds = seconds;
            info->Special_SawsTenths = thousandths;
            SetScoreText(info, 1, Utf8(rules->Special_strSeconds) + separator + Utf8(rules->Special_strTenths));
            stored = true;
        }
    }
    if (Named(level, rules->strNameMass))
    {
        higher(info->Special_MassacreScore, 2);
    }
    if (Named(level, rules->strNameLaser))
    {
        higher(info->Special_LaserScore, 3);
    }
    if (Named(level, rules->strNameArena))
    {
        // Minutes and seconds are joined before comparing, so 1 minute 5 seconds, 65, beats 59
        // seconds although its seconds field is smaller. Fractions of a second do not count.
        const int32_t run = rules->Special_TimerMinutes * 60 + rules->Special_TimerSeconds;
        if (run > info->Special_RainMinutes * 60 + info->Special_RainSeconds)
        {
            info->Special_RainMinutes = rules->Special_TimerMinutes;
            info->Special_RainSeconds = rules->Special_TimerSeconds;
            SetScoreText(info, 4, Utf8(rules->Special_strMinutes) + separator + Utf8(rules->Special_strSeconds));
            stored = true;
        }
    }
    if (Named(level, rules->strNameBoss))
    {
        higher(info->Special_BossScore, 5);
    }
    // One save is scheduled however the record was reached, and none when the run was no better.
    if (stored)
    {
        StorageHandler::ScheduleSavePlayerProgress();
    }
    HasCheckedSpecialScores = true;
}

void MKIngame::ActivateSpecialFeatures()
{
    Level* level = LevelCurrent;
    Ruleset* rules = RulesOf(level);
    if (rules == nullptr)
    {
        return;
    }
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    const float centreX = safe.center().x;
    const float top = safe.m_YMin + 32.0f;
    // Half the caption's width is taken off the centre: at a centre of 640, a caption 200 wide
    // starts at 540. Both lines get the same height here, before the branches below adjust them.
    rules->Special_vecScore = VorlaEngine::Vector2(centreX - 0.5f * CaptionWidth(SessionTexts::kScoreCaption), top);
    rules->Special_vecTimer = VorlaEngine::Vector2(centreX - 0.5f * CaptionWidth(SessionTexts::kTimerCaption), top);
    MKIngame* session = MKMain::MKIngame;
    if (session != nullptr && session->msgSpecialComplete != nullptr)
    {
        // Clears the text left from an earlier run before any name is tested, so this happens for
        // each level that has a rule set.
        session->msgSpecialComplete->Text = Managed::NewString("");
    }
    if (Named(level, rules->strNamePigeons))
    {
        rules->Special_ScoreEnable = true;
        level->LevelStyle = LevelStyle::Tropics;
    }
    if (Named(level, rules->strNameArena))
    {
        level->LevelStyle = LevelStyle::Snowy;
        rules->Special_TimerLongEnabled = true;
        // The arena's timer runs from the start, while the saws, mass and laser levels begin with
        // theirs paused.
        rules->Special_TimerPaused = false;
        rules->Special_strSeconds = Managed::NewString(SessionTexts::kZero);
    }
    if (Named(level, rules->strNameSaws))
    {
        rules->Special_TimerShortEnabled = true;
        rules->Special_TimerPaused = true;
        level->LevelStyle = LevelStyle::Desert;
    }
    if (Named(level, rules->strNameMass))
    {
        level->LevelStyle = LevelStyle::Swamp;
        rules->Special_ScoreEnable = true;
        rules->Special_TimerShortEnabled = true;
        rules->Special_TimerPaused = true;
        // The number and its displayed texts are separate fields, so a change to this 10 must be
        // carried over to kCountdownSeconds.
        rules->Special_TimerSeconds = 10;
        rules->Special_strSeconds = Managed::NewString(SessionTexts::kCountdownSeconds);
        rules->Special_strTenths = Managed::NewString(SessionTexts::kZero);
        // The score goes below the timer: a caption 48 high moves it down by 64.
        rules->Special_vecScore.y += CaptionHeight(SessionTexts::kScoreCaption) + 16.0f;
        // Replaces the position worked out above, which was measured with a different caption.
        rules->Special_vecTimer =
            VorlaEngine::Vector2(centreX - 0.5f * CaptionWidth(SessionTexts::kCountdownCaption), top);
    }
    if (Named(level, rules->strNameLaser))
    {
        level->LevelStyle = LevelStyle::Autumn;
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            LevelObject* obj = (*objects)[k];
            if (obj != nullptr && obj->Kind == LevelObjectKind::Critter)
            {
                // The Kind test just above is what makes this cast valid; static_cast itself
                // checks nothing.
                auto* critter = static_cast<Critter*>(obj);
                // Gravity and velocity are both cleared: a critter with speed left would drift on
                // even without gravity.
                critter->Gravity = 0.0f;
                critter->Velocity = VorlaEngine::Vector2(0.0f, 0.0f);
                if (MKMain::ParticleManager != nullptr)
                {
                    MKMain::ParticleManager->CreateFX_CritterGravityGlow(critter);
                }
            }
        }
        // The player's one shot: a laser in the first player's second slot.
        PowerupSlot2[0] = PowerupType::Laser;
        // The slot's type and its frame are held in separate arrays and have to be changed
        // together.
        PowerupSlot2Frame[0] = rectPU_Laser;
        rules->Special_TimerShortEnabled = true;
        rules->Special_TimerPaused = true;
        rules->Special_strTenths = Managed::NewString(SessionTexts::kZero);
        rules->Special_ScoreEnable = true;
    }
    if (Named(level, rules->strNameBoss))
    {
        level->LevelStyle = LevelStyle::Storm;
        const Target* target = TargetPlayer != nullptr && TargetPlayer->Length() > 0 ? (*TargetPlayer)[0] : nullptr;
        if (target == nullptr)
        {
            VorlaEngine::Debug::LogWarning(
                Managed::NewString("The Boss: the level has no target; the first boss is placed by the screen's foot"));
        }
        // The boss takes its height from the first target, or from the lower edge of the
        // title-safe area when there is none, plus the bomb boss's offset. Its x is the centre of
        // that area in both cases.
        const float y = (target != nullptr ? target->get_Position().y : safe.yMax()) + Ruleset::BossHeightBomb;
        BossBot* boss = BossBot::New(VorlaEngine::Rect(0.0f, 0.0f, 256.0f, 256.0f), 48);
        boss->set_Position(VorlaEngine::Vector2(centreX, y));
        boss->BossType = BossBotType::Timebombs;
        if (level->ListAllObjects != nullptr)
        {
            // Being in this list is what gets the boss its update in UpdateObjects.
            level->ListAllObjects->Add(boss);
        }
        level->BossLevel = true;
        rules->Special_ScoreEnable = true;
        // Activation prepared the backgrounds for the style the file was stored with.
        PrepSpecialLevelBackgrounds();
    }
}
} // namespace Game
