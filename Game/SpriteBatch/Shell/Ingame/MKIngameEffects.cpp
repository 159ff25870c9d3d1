// The play session's composite effects over the finished world, and the aiming-tools penalty that
// marks the score line.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameDrawing.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game
{
using SessionDrawing::WithAlpha;
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// Clears the texture pointers this class keeps in static members, so none of them outlives a
// reset. It only forgets the pointers and releases nothing itself.
void ResetEffectStatics()
{
    // The list holds the addresses of the static members, because a list of their values would
    // null only copies. A further static texture has to be added here to be cleared by this
    // function.
    for (VorlaEngine::Texture2D** tex :
         {&MKIngame::texFXbubble, &MKIngame::texFXbubbleEffect, &MKIngame::texExplosionFlash, &MKIngame::texTarget,
          &MKIngame::texTargetArrow, &MKIngame::texTargetFillBar, &MKIngame::texLightCircle512})
    {
        *tex = nullptr;
    }
}

// A namespace-scope object, so the reset function is handed over during static initialisation and
// no code in the session has to call it.
const GameStaticsReset s_EffectsReset(&ResetEffectStatics);

// The beam texture lies along a zapper's length unless the zapper is turned off the vertical.
bool BeamIsTurned(float rotation)
{
    // Rotation is in radians and the limits below are in degrees. A rotation of 1.5708 gives 90
    // and counts as turned, while 3.1416 gives 180, falls between 170 and 190, and counts as
    // vertical.
    float d = rotation * 57.29578f;
    if (d < 0.0f)
    {
        d += 360.0f;
    }
    d = std::fabs(d);
    return !(d < 2.0f || (d > 170.0f && d < 190.0f));
}

// The arrow-colour ramp's pixel for an arrow scale; the colour stays when the ramp is missing.
void PickArrowColor(MKIngame* session, float scale)
{
    // The ramp runs backwards along x: scale 0 reads column 255, scale 0.5 reads 255 - 127 = 128,
    // and scale 1 reads column 0. The column is kept in rectTargetFillColor, whose YMin chooses
    // the row.
    session->rectTargetFillColor.m_XMin = 255.0f - std::trunc(scale * 255.0f);
    if (session->texTargetFillColor != nullptr && session->arrowColor != nullptr && session->arrowColor->Length() > 0)
    {
        (*session->arrowColor)[0] = session->texTargetFillColor->GetPixel(int32_t(session->rectTargetFillColor.m_XMin),
                                                                          int32_t(session->rectTargetFillColor.m_YMin));
    }
}
} // namespace

// Runs a series of separate batches in a fixed order: bubbles, zapper beams, explosion flashes,
// powerup slots, targets and arrows, the recorded ghost trail, then the trajectory preview. Each
// stage ends its batch before the next begins, and what is submitted later goes over what came
// before. It reads state that other steps prepared, such as GhostPosition from UpdateAimingTools,
// and writes back flash alphas, testVector and the shared arrow colour.
void MKIngame::DrawCompositeEffects()
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    Level* level = LevelCurrent;
    if (batch == nullptr || level == nullptr)
    {
        return;
    }
    const Vector2 shake = ShakeOffset;
    const Color white = MKHUD::cWhite;
    constexpr SpriteBatch2* kWhole = nullptr;

    Managed::List<Bubble*>* bubbles = BubbleManager::Bubbles;
    if (bubbles != nullptr && bubbles->Count() > 0)
    {
        // The background is rendered before its target is bound as the global scene texture.
        // Without a camera or target the bind is skipped and the global texture stays as it was.
        RenderBubblesBackground();
        if (MainCamera::Instance != nullptr && MainCamera::Instance->rtBubbles != nullptr)
        {
            VorlaEngine::Shader::SetGlobalTexture(strSceneTex, MainCamera::Instance->rtBubbles->Texture);
        }
        const float k = MKMain::get_ScreenMatrixMultiplier().x;
        // A missing effect texture counts as size 0, which makes the relative size below zero
        // instead of reading through null.
        const float W = texFXbubbleEffect != nullptr ? float(texFXbubbleEffect->get_width()) : 0.0f;
        const float H = texFXbubbleEffect != nullptr ? float(texFXbubbleEffect->get_height()) : 0.0f;
        // At least 1 in each direction, because both values are divisors below and a window can
        // report a size of 0.
        const float screenW = float(std::max(1, VorlaEngine::Screen::get_width()));
        const float screenH = float(std::max(1, VorlaEngine::Screen::get_height()));
        SpriteBatch2* configuration = SpriteBatch2::Instance;
        MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
        for (int32_t k2 = 0; k2 < bubbles->Count(); ++k2)
        {
            Bubble* bubble = (*bubbles)[k2];
            if (bubble == nullptr)
            {
                continue;
            }
            const float size = bubble->Scale * bubble->ScaleModifier;
            VorlaEngine::Material* material = batch->CurrentMaterial(MaterialType::Bubble);
            batch->SetMaterial(material);
            if (material != nullptr)
            {
                // The bubble's size as a fraction of the screen. With k 1, a 512 wide texture,
                // size 1 and a 1280 wide screen, x is 0.25 * 512 / 1280 = 0.1. It must be set
                // before the draw that uses this material.
                material->SetVector(strRelativeSize, VorlaEngine::Vector4(k * 0.25f * W * size / screenW,
                                                                          k * 0.25f * H * size / screenH, 0.0f, 0.0f));
            }
            // The half scale and the doubled origin cancel out: Origin * 2 * size * 0.5 is Origin
            // * size. The effect therefore stays anchored at the bubble's position like the
            // overlay drawn in the second pass.
            batch->Draw(texFXbubbleEffect, bubble->Position + shake, kWhole, white, 0.0f, bubble->Origin * 2.0f,
                        size * 0.5f, SpriteEffects::None, 0.0f);
            // Ended once per bubble, so this draw is finished before the next bubble takes a
            // material and sets its own vector.
            batch->End();
            // Each bubble keeps its own material instance, so each keeps its own relative size.
            if (configuration != nullptr && configuration->iAvailableMaterial != nullptr)
            {
                int32_t& next = (*configuration->iAvailableMaterial)[int32_t(MaterialType::Bubble)];
                // Steps to the next material column and stops at the last one. With 4 columns an
                // index starting at 0 goes 1, 2, 3 and then stays at 3, so further bubbles share
                // that column. The inner max keeps the index from going negative when there are no
                // columns.
                next = std::min(next + 1, std::max(0, configuration->m_QueueColumns - 1));
            }
        }
        // Replaces the bubble material before the overlay pass, which needs plain alpha blending.
        batch->SetMaterial(MaterialType::AlphaBlend, DrawPersistence::Once);
        MKMain::IgnoreResizeMatrix = false;
        MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
        for (int32_t k2 = 0; k2 < bubbles->Count(); ++k2)
        {
            Bubble* bubble = (*bubbles)[k2];
            if (bubble != nullptr)
            {
                // A second walk over the list, so every overlay is submitted after the last
                // bubble's effect. It is drawn 4 percent larger than the bubble's own scale.
                batch->Draw(texFXbubble, bubble->Position + shake, kWhole, MKHUD::cTranslucent, 0.0f, bubble->Origin,
                            bubble->ScaleModifier * bubble->Scale * 1.04f, SpriteEffects::None, sortParticleFX);
            }
        }
        batch->End();
        MKMain::IgnoreResizeMatrix = false;
    }

    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    // The flag that drives the zapper sound also gates the beams: while it is false no beam is
    // drawn, whatever the zappers' own state.
    if (AudioManager::playZapperBuzz)
    {
        batch->Begin();
        // Holds only for the beam draws, which pass their zone's animation frame themselves. It
        // has to be cleared after the loop or the later batches would run with it set.
        batch->ManuallyAnimate = true;
        // A missing or empty texture gives 1, as this height is the divisor for the beam's repeat
        // count.
        const float beamHeight =
            texElectricity != nullptr && texElectricity->get_height() > 0 ? float(texElectricity->get_height()) : 1.0f;
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            LevelObject* obj = (*objects)[k];
            if (obj == nullptr || obj->Kind != LevelObjectKind::Zapper || !obj->Enabled)
            {
                continue;
            }
            auto* zapper = static_cast<Zapper*>(obj);
            ZapZone* zone = zapper->Child;
            // A zone supplies the rectangle widened by ZapZone::get_DrawRect. A zapper without one
            // falls back to its own box and, below, to the null frame.
            const Rect rect = zone != nullptr ? zone->get_DrawRect() : zapper->BoundingRect;
            const bool turned = BeamIsTurned(zapper->Rotation);
            if (zapper->Material != nullptr)
            {
                zapper->Material->SetFloat(strRotate90, turned ? 1.0f : 0.0f);
                // How many texture heights fit along the beam, so the pattern repeats instead of
                // stretching: a beam 256 long with a texture 64 high gives 4. A turned beam's
                // length is its width.
                zapper->Material->SetFloat(strVMod, (turned ? rect.width() : rect.height()) / beamHeight);
            }
            batch->SetMaterial(zapper->Material);
            batch->Draw(texElectricity, rect,
                        zone != nullptr ? SessionDrawing::AnimationFrameOf(zone) : SpriteBatch::kNullRect, white);
            // Ended for each zapper, because each one brings its own material and its own values
            // for it.
            batch->End();
        }
        batch->End();
        batch->ManuallyAnimate = false;
    }

    MKMain::IgnoreResizeMatrix = false;
    MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
    Managed::List<ExplosionFlash*>* flashes = ExplosionManager::get_Flashes();
    for (int32_t k = flashes->Count() - 1; k >= 0; --k)
    {
        ExplosionFlash* flash = (*flashes)[k];
        if (flash == nullptr)
        {
            continue;
        }
        // Fades in a straight line from BaseAlpha to 0 as Timer nears TimeThreshold: 200 with a
        // quarter of the time gone gives 150. The scale is 0 to 255, hence the division by 255 at
        // the draw. A threshold of 0 gives alpha 0 and avoids dividing by zero.
        flash->alpha =
            flash->TimeThreshold > 0.0f ? flash->BaseAlpha * (1.0f - flash->Timer / flash->TimeThreshold) : 0.0f;
        batch->Draw(texExplosionFlash, flash->Position + shake, kWhole, WithAlpha(flash->color, flash->alpha / 255.0f),
                    0.0f, vec256, flash->Scale, SpriteEffects::None, 0.0f);
    }
    batch->End();

    // Opens and closes a batch of its own, so it has to sit between the End above and the next
    // BeginSpritebatch.
    DrawPowerupSlots();

    Vector2* targetPositions = posTargetPlayer;
    float* arrowScales = fArrowScale;
    Target* first = level->TargetPlayer1;
    Target* second = level->TargetPlayer2;
    // A copy, taken before PickArrowColor runs for the second player. All picks write the same
    // array element, so reading it later would give the first arrow the second player's colour.
    const Color arrowColour =
        arrowColor != nullptr && arrowColor->Length() > 0 ? (*arrowColor)[0] : VorlaEngine::Color(1, 1, 1, 1);
    // Once every critter is dead, or the level restarts or ends, nothing is left to throw: the arrow
    // goes with the last aim, which the frames that stop taking input would otherwise keep.
    const bool aimEnded = SessionSteps::Shown(msgEverythingDied) || SessionSteps::Shown(msgResetLevel) ||
                          EndLevelCheck || SwitchToNextLevel;
    MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
    // The light pass leaves out the targets and their arrows. The mouse arrow, the bounding boxes
    // and both trails below are not tied to this test.
    if (!LightPass)
    {
        if (first != nullptr && !aimEnded)
        {
            batch->Draw(texTargetArrow, targetPositions[0] + shake, kWhole, arrowColour,
                        first->Rotation - fFillBarRotation, posArrowOrigin, arrowScales[0], SpriteEffects::None,
                        sortHUD + 0.0001f);
        }
        if (second != nullptr && !aimEnded)
        {
            // Overwrites the shared colour for this arrow only. The pick after the ghost trail
            // sets it back to the first player's scale.
            PickArrowColor(this, arrowScales[1]);
            const int32_t invert = MKMain::PlayerInfo != nullptr ? MKMain::PlayerInfo->Invert : 0;
            // Invert values 2 and 3 turn the second player's arrow by half a circle.
            // UpdateAimingTools handles the first player's side, with values 1 and 3.
            const float turn = invert == 2 || invert == 3 ? std::numbers::pi_v<float> : 0.0f;
            batch->Draw(texTargetArrow, targetPositions[1] + shake, kWhole,
                        arrowColor != nullptr ? (*arrowColor)[0] : arrowColour,
                        second->Rotation - fFillBarRotation - turn, posArrowOrigin, arrowScales[1], SpriteEffects::None,
                        sortHUD + 0.0001f);
        }
        const Vector2 centre = MKMain::SCREENAREA.center();
        const float width = MKMain::SCREENAREA.width();
        int32_t player = 0;
        for (Target* target : {first, second})
        {
            if (target != nullptr)
            {
                const Vector2 P = targetPositions[player];
                // Shifts the shadow toward the middle of the screen by up to 8 at the edges. With
                // width 1280 and centre 640, a target at x 960 gives 320 / -640 * 8 = -4. The
                // shadow also drops by a fixed 8. A zero width gives no shift.
                const float lean = width != 0.0f ? (P.x - centre.x) / (width * -0.5f) * 8.0f : 0.0f;
                testVector = Vector2(P.x + lean, P.y + 8.0f);
                batch->Draw(texTargetShadow, testVector + shake, kWhole, white * 0.66f, target->Rotation,
                            target->DrawOrigin, 1.0f, SpriteEffects::None, sortHUD + 0.002f);
                batch->Draw(texTarget, P + shake, kWhole, white, target->Rotation, target->DrawOrigin, 1.0f,
                            SpriteEffects::None, sortHUD);
            }
            // Counts even when a target is null, so the second target still reads position 1 when
            // the first is absent.
            ++player;
        }
    }
    Target* aimed = TargetPlayer != nullptr && TargetPlayer->Length() > 0 ? (*TargetPlayer)[0] : nullptr;
    // Shown only while the left button is held and the first arrow has grown past 0.05, so a bare
    // click draws nothing.
    if (aimed != nullptr && arrowScales[0] > 0.05f && VorlaEngine::Input::GetMouseButton(0))
    {
        // Holding this bound key halves the colour of the mouse arrow.
        const bool precise =
            MKMain::PlayerOptions != nullptr && VorlaEngine::Input::GetKey(MKMain::PlayerOptions->GetKey(3));
        batch->Draw(MKLevelEditor::texArrow, aimed->position + RelativeMousePosition, white * (precise ? 0.5f : 1.0f));
    }
    if (ShowBoundingBoxes)
    {
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            if (const LevelObject* obj = (*objects)[k])
            {
                // Marks every object in the level, disabled ones included, and without the shake
                // offset, so the boxes show the stored rectangles.
                batch->Draw(texTargetFillBar, obj->BoundingRect, white);
            }
        }
    }
    batch->End();

    // The draws below read entries 0 to 7, so a shorter array is skipped entirely. The count
    // matches the eight positions UpdateGhostTrail records.
    if (PhysObject::GhostVisible && PhysObject::GhostVectors != nullptr && PhysObject::GhostVectors->Length() >= 8)
    {
        MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
        const Color ghost = WithAlpha(PhysObject::GhostColor, PhysObject::GhostAlpha);
        // The first seven recorded positions are dots. The eighth carries the arrow, turned to the
        // direction the body had when the recording ended.
        for (int32_t j = 0; j < 7; ++j)
        {
            batch->Draw(texPreviewDot, (*PhysObject::GhostVectors)[j], kWhole, ghost, 0.0f, vec32, 1.0f,
                        SpriteEffects::None, 0.0f);
        }
        batch->Draw(texPreviewArrow, (*PhysObject::GhostVectors)[7], kWhole, ghost, PhysObject::GhostArrowAngle, vec32,
                    1.0f, SpriteEffects::None, 0.0f);
        batch->Draw(texTargetArrow, PhysObject::GhostTargetPosition + shake, kWhole, ghost,
                    PhysObject::GhostTargetArrowAngle, posArrowOrigin, PhysObject::GhostTargetArrowScale,
                    SpriteEffects::None, sortHUD + 0.0001f);
        if (first != nullptr)
        {
            // The first target lends only its DrawOrigin here. Position and angle are the recorded
            // ones, and the sprite stands a quarter turn on from the arrow's angle.
            batch->Draw(texTarget, PhysObject::GhostTargetPosition + shake, kWhole,
                        WithAlpha(white, PhysObject::GhostAlpha),
                        PhysObject::GhostTargetArrowAngle + std::numbers::pi_v<float> / 2.0f, first->DrawOrigin, 1.0f,
                        SpriteEffects::None, sortHUD);
        }
        batch->End();
    }

    // Sets the shared colour from the first player's scale, for the preview below and for the
    // first arrow on the next call, which copies it before any new pick.
    PickArrowColor(this, arrowScales[0]);

    // The same cap UpdateAimingTools applies when it fills GhostPosition, so no entry past the
    // array is read.
    const int32_t dots = std::min(GhostDots, int32_t(kGhostPositions));
    if (GhostVisible && arrowScales[0] > 0.0f && dots > 0)
    {
        MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
        LevelObject* highlighted = lvlHighlightObject[0];
        // With a highlighted object the preview takes the arrow's ramp colour. Otherwise it is
        // white at GhostAlpha, which UpdateAimingTools lowers to 0.35 for the default probe.
        const Color colour = highlighted != nullptr && arrowColor != nullptr ? (*arrowColor)[0]
                                                                             : WithAlpha(Color(1, 1, 1, 1), GhostAlpha);
        // The last position is left for the arrow, so a count of 1 draws the arrow alone.
        for (int32_t j = 0; j + 1 < dots; ++j)
        {
            batch->Draw(texPreviewDot, GhostPosition[j], kWhole, colour, 0.0f, vec32, 1.0f, SpriteEffects::None, 0.0f);
        }
        batch->Draw(texPreviewArrow, GhostPosition[dots - 1], kWhole, colour, GhostArrowAngle, vec32, 1.0f,
                    SpriteEffects::None, 0.0f);
        batch->End();
    }
}

// Draws two slots beside each player's target, in multiplayer and on the laser level. It first
// works out all slot directions from the targets' rotations, then draws icons and frames in one
// batch. Every early return comes before that batch is opened, so none of them leaves it open.
void MKIngame::DrawPowerupSlots()
{
    Level* level = LevelCurrent;
    SpriteBatch* batch = MKMain::SpriteBatch;
    if (level == nullptr || batch == nullptr)
    {
        return;
    }
    // Compares the text of the names, not the string objects. Either name being null means this is
    // not the laser level.
    const bool laserLevel =
        level->Name != nullptr && strLaser != nullptr && Managed::ToUtf8(level->Name) == Managed::ToUtf8(strLaser);
    if (level->RulesetType != RulesetType::Multiplayer && !laserLevel)
    {
        return;
    }
    // The laser level has one player's slots even if its ruleset is multiplayer.
    const int32_t players = laserLevel ? 1 : 2;
    // A player without a target on this level has no slots to place round it.
    Target* targets[2] = {};
    for (int32_t p = 0; p < players && TargetPlayer != nullptr && p < TargetPlayer->Length(); ++p)
    {
        targets[p] = (*TargetPlayer)[p];
    }
    // Both arrays are written at every index below players, so they must be at least that long.
    const bool haveDirections = vecPowerupLeft != nullptr && vecPowerupRight != nullptr &&
                                vecPowerupLeft->Length() >= players && vecPowerupRight->Length() >= players;
    if (!haveDirections)
    {
        return;
    }
    // The two angles lie 90 degrees apart, on either side of the target's rotation plus 90. At
    // rotation 0 the directions are about (-0.707, 0.707) and (0.707, 0.707), which at distance 48
    // puts the slots about 34 to each side and 34 along y.
    constexpr float kLeftTurn = -225.0f * std::numbers::pi_v<float> / 180.0f;
    constexpr float kRightTurn = 45.0f * std::numbers::pi_v<float> / 180.0f;
    for (a = 0; a < players; ++a)
    {
        // A player without a target keeps the directions stored earlier, and the drawing loop
        // skips that player too.
        if (targets[a] != nullptr)
        {
            const float R = targets[a]->Rotation;
            (*vecPowerupLeft)[a] = Vector2(std::cos(R + kLeftTurn), std::sin(R + kLeftTurn));
            (*vecPowerupRight)[a] = Vector2(std::cos(R + kRightTurn), std::sin(R + kRightTurn));
        }
    }

    constexpr SpriteBatch2* kWhole = nullptr;
    // The icons are looked up under the Debug style whatever style the level has. The slot's frame
    // rectangle then picks one icon from the sheet.
    VorlaEngine::Texture2D* icons = MKMain::GetTexture(LevelStyle::Debug, 56);
    MKMain::BeginSpritebatch();
    for (a = 0; a < players; ++a)
    {
        if (targets[a] == nullptr)
        {
            continue;
        }
        const Vector2 left = posTargetPlayer[a] + (*vecPowerupLeft)[a] * 48.0f;
        const Vector2 right = posTargetPlayer[a] + (*vecPowerupRight)[a] * 48.0f;
        const bool firstFilled = PowerupSlot1[a] != PowerupType::None;
        const bool secondFilled = PowerupSlot2[a] != PowerupType::None;
        // An empty slot has no icon, only its frame at half strength. The icon is submitted before
        // the frame at the same sort depth.
        if (firstFilled)
        {
            batch->Draw(icons, left, PowerupSlot1Frame[a], MKHUD::cWhite, 0.0f, vec64, 0.5f, SpriteEffects::None,
                        sortHUD);
        }
        if (secondFilled)
        {
            batch->Draw(icons, right, PowerupSlot2Frame[a], MKHUD::cWhite, 0.0f, vec64, 0.5f, SpriteEffects::None,
                        sortHUD);
        }
        batch->Draw(texPowerupSlot, left, kWhole, MKHUD::cGray * (firstFilled ? 1.0f : 0.5f), 0.0f, vec32, 1.0f,
                    SpriteEffects::None, sortHUD);
        batch->Draw(texPowerupSlot, right, kWhole, MKHUD::cGray * (secondFilled ? 1.0f : 0.5f), 0.0f, vec32, 1.0f,
                    SpriteEffects::None, sortHUD);
    }
    batch->End();
}

} // namespace Game
