// One frame of a level in play: the off-screen passes, then the world pass in its fixed order of
// sprite-batch runs (each Begin lies over the runs begun before it), the composite effects, the
// level end and the end-of-level buttons.
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameDrawing.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameSteps.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/LevelLights.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game
{
using SessionDrawing::AnimationFrameOf;
using SessionDrawing::IsKind;
using SessionDrawing::ObjectTexture;
using SessionDrawing::OffsetPosition;
using SessionDrawing::SnappedPosition;
using SessionDrawing::WithAlpha;
using VorlaEngine::Color;
using VorlaEngine::Vector2;

// Both pointers are static, so what they hold outlives a single MKIngame. ResetDrawingStatics sets
// them back to null together with the other shared drawing textures.
VorlaEngine::Texture2D* MKIngame::texCritterPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texCritterPart02 = nullptr;

namespace
{
// The first missing singleton is reported once until the scene has them all again.
bool s_ReportedMissing = false;
// The instance id of the first critter sheet the gib cut last ran on (0: no sheet): a cut the sheet
// refuses is not tried again every frame (each try reads two whole sheets back and logs), only for
// another sheet.
int32_t s_GibSheetTried = -1;
// Latch for the warning in DrawSmoke: the first object of the wrong kind is logged and later ones
// are skipped silently. Unlike s_ReportedMissing, which a good frame clears again in Draw, this
// one is cleared only by ResetDrawingStatics.
bool s_ReportedNotSmoke = false;

// How one of the four smoke layers tints and turns its particles.
enum class SmokeLayer
{
    // White scaled by the particle's alpha, at the particle's own rotation. DrawSmoke uses it for
    // both the base and the overlay sheet, which is how three kinds serve four layers.
    Plain,
    // The one kind that takes the particle's own colour instead of white, still scaled by its
    // alpha.
    Matte,
    // White scaled by the alpha and then by CalcGlowFade, so alpha 0.5 with a fade of 0.4 gives a
    // factor of 0.2. The rotation comes from CalcGlowRotation, so the glow can turn apart from the
    // sheets below it.
    Glow,
};

// The name of the first drawing singleton the passes need that the scene lacks, or null.
const char* MissingSingleton()
{
    // The order of the tests matters: the camera's fields are read only once the camera itself is
    // known to exist. Draw runs this check first and then uses the camera, its MaskCamera and the
    // sprite configuration without testing them again, so a singleton that Draw starts to
    // dereference needs its test here.
    const MainCamera* camera = MainCamera::Instance;
    if (camera == nullptr)
    {
        return "the main camera";
    }
    if (camera->MaskCamera == nullptr)
    {
        return "the mask camera";
    }
    // A target counts as missing when the object is null or when it has no Camera of its own. The
    // six share one message, so the log does not tell which of them failed.
    const RenderTarget* const targets[] = {camera->rtElevatorMask, camera->rtBlood,   camera->rtHeatBlob,
                                           camera->rtSelectBlur,   camera->rtBubbles, camera->rtNextUp};
    for (const RenderTarget* target : targets)
    {
        if (target == nullptr || target->Camera == nullptr)
        {
            return "a render target of the main camera";
        }
    }
    if (SpriteBatch2::Instance == nullptr)
    {
        return "the sprite configuration";
    }
    if (MKMain::SpriteBatch == nullptr)
    {
        return "the sprite batch";
    }
    if (ClearSprites::Instance == nullptr)
    {
        return "the sprite pool";
    }

    return nullptr;
}

// The solid blocks the masks take; derived kinds are drawn by their own passes.
bool IsSolidBlock(const LevelObject* obj)
{
    // These four kinds also stand in kOwnPass below. DrawRoutine draws them in its block run, and
    // the general run then leaves them out; a kind added here but not there would be drawn twice.
    return IsKind(obj, LevelObjectKind::LevelSolidObject) || IsKind(obj, LevelObjectKind::LevelBreakableObject) ||
           IsKind(obj, LevelObjectKind::Spikes) || IsKind(obj, LevelObjectKind::LevelColoredObject);
}

// The kinds the general pass leaves to their own passes or never draws.
bool DrawnByItsOwnPass(const LevelObject* obj)
{
    static constexpr LevelObjectKind kOwnPass[] = {LevelObjectKind::LevelSolidObject,
                                                   LevelObjectKind::Target,
                                                   LevelObjectKind::LevelBreakableObject,
                                                   LevelObjectKind::LevelColoredObject,
                                                   LevelObjectKind::Button,
                                                   LevelObjectKind::Elevator,
                                                   LevelObjectKind::ElevatorDoor,
                                                   LevelObjectKind::ElevatorRope,
                                                   LevelObjectKind::ButtonLight,
                                                   LevelObjectKind::Spikes,
                                                   LevelObjectKind::ZapZone,
                                                   LevelObjectKind::LightGlow,
                                                   LevelObjectKind::StopSign};
    // The test compares Kind for equality with the listed values, so a kind that is not in the
    // table goes on to the general run, subject to the other conditions there.
    return std::find(std::begin(kOwnPass), std::end(kOwnPass), obj->Kind) != std::end(kOwnPass);
}

// The kinds the level file stores with texture id 0, whose sheet is a plain block: they draw their
// own picture stretched over their rectangle instead (none before the session's content is loaded).
VorlaEngine::Texture2D* PictureOverRectangle(const LevelObject* obj)
{
    // Null sends the caller back to the usual draw with the object's sheet, pivot, scale and
    // animation frame. It is also the result when the session exists but its texture pointer is
    // still null, so an object whose picture is not loaded yet still gets a draw call.
    const MKIngame* session = MKMain::MKIngame;
    if (session == nullptr)
    {
        return nullptr;
    }
    if (IsKind(obj, LevelObjectKind::Glass))
    {
        return session->texGlass;
    }
    if (IsKind(obj, LevelObjectKind::LightSource))
    {
        return session->texLightSource;
    }
    return nullptr;
}

// The draw of a level object at a given place and layer, in its colour and with its effects.
void DrawObject(SpriteBatch* batch, LevelObject* obj, Vector2 pos, Color color, float layer)
{
    batch->Draw(ObjectTexture(obj), pos, static_cast<SpriteBatch2*>(nullptr), color, obj->Rotation, obj->get_Origin(),
                obj->Scale, obj->SpriteEffects, layer);
}

// Draws the whole particle list once with one sheet, inside a Begin and End of its own, so a later
// layer of the same smoke lies over the earlier ones. The caller must have no run open and must
// have checked smoke->Emitter, which is dereferenced here without a test; a null particle list
// just gives an empty run.
void DrawSmokeLayer(SpriteBatch* batch, SmokeEmitter* smoke, VorlaEngine::Texture2D* tex, SpriteSortMode mode,
                    SmokeLayer layerKind)
{
    MKMain::BeginSpritebatch(mode);
    Managed::List<Particle*>* particles = smoke->Emitter->ParticleList;
    for (int32_t k = 0; particles != nullptr && k < particles->Count(); ++k)
    {
        Particle* p = (*particles)[k];
        if (p == nullptr)
        {
            continue;
        }
        Color color = MKHUD::cWhite * p->Alpha;
        float rotation = p->Rotation;
        if (layerKind == SmokeLayer::Matte)
        {
            color = p->Color * p->Alpha;
        }
        else if (layerKind == SmokeLayer::Glow)
        {
            color = color * smoke->CalcGlowFade(p);
            rotation = smoke->CalcGlowRotation(p);
        }
        batch->Draw(tex, p->Position, static_cast<SpriteBatch2*>(nullptr), color, rotation, p->Origin, p->Scale,
                    SpriteEffects::None, 0.0f);
    }
    batch->End();
}
} // namespace

// Puts drawing state that is not tied to a session object back to its starting values. A new
// static that must not carry over needs a line here. UpdateFirstBlood is the one flag that goes
// back to true rather than false.
void MKIngame::ResetDrawingStatics()
{
    IsDrawing = false;
    // Both players' slots are cleared because they point at objects of a level. UpdateDrag reads
    // fields through a non-null slot and may start a drag on it, so an entry left from a level
    // that is gone would be followed.
    lvlHighlightObject[0] = nullptr;
    lvlHighlightObject[1] = nullptr;
    vecBackgroundPos = Vector2(0.0f, 0.0f);
    vecBackgroundOrigin = Vector2(0.0f, 0.0f);
    texHateLogo = nullptr;
    texPowerupBubble = nullptr;
    texSmokePart01b = nullptr;
    UpdateFirstBlood = true;
    texNonProLSOMask = nullptr;
    texCritterPart01 = nullptr;
    texCritterPart02 = nullptr;
    Transition::vecInterLevelOffset = Vector2(0.0f, 0.0f);
    s_ReportedMissing = false;
    s_ReportedNotSmoke = false;
    SessionDrawing::ResetPlaceholderReports();
}

namespace
{
// This object exists for its constructor, which receives the address of ResetDrawingStatics during
// static initialisation. No other code here names the object or calls the function, so removing it
// would cut the function off from GameStaticsReset.
const GameStaticsReset s_DrawingReset(&MKIngame::ResetDrawingStatics);
} // namespace

// The off-screen passes come first because the world pass samples what they produce;
// DrawRoutine(false) then draws the world, followed by the composite effects, the end-of-level
// stencils and the buttons. With no level, or with a singleton missing, the frame ends before
// anything is rendered and before IsDrawing is set.
void MKIngame::Draw()
{
    if (LevelCurrent == nullptr)
    {
        return;
    }
    if (const char* missing = MissingSingleton())
    {
        if (!s_ReportedMissing)
        {
            s_ReportedMissing = true;
            VorlaEngine::Debug::LogError(
                Managed::NewString(std::string("play session: ") + missing + " is missing; the level is not drawn"));
        }
        return;
    }
    // Arms the report again: a singleton missing for 300 frames logs one line, and if it comes
    // back and is lost later, a second line is logged.
    s_ReportedMissing = false;
    IsDrawing = true;

    Managed::ArrayOf<VorlaEngine::Texture2D*>* halves = Critter::get_texCritterHalfL();
    const VorlaEngine::Texture2D* gibSheet = MKMain::GetTexture(LevelStyle::Debug, 30);
    const int32_t gibSheetID = gibSheet != nullptr ? gibSheet->GetInstanceID() : 0;
    // The cut waits for the end of a transition and runs only while the first half is still empty;
    // the length test keeps index 0 within the array. The tried id starts at -1 and a missing
    // sheet counts as 0, so one attempt is made even without a sheet, and another once a sheet
    // with a new id turns up. The id is stored before the call, so a failed attempt counts as
    // tried too.
    if (!MKMain::bTransitioning && halves->Length() > 0 && (*halves)[0] == nullptr && gibSheetID != s_GibSheetTried)
    {
        s_GibSheetTried = gibSheetID;
        CreateCustomCritterGibs();
    }
    // These passes stand ahead of the mask inversion below. Whatever was written to the mask
    // camera's target after that Blit would reach InvertLSOMask only in the next frame.
    RenderElevatorMask();
    RenderBloodDecals();
    RenderSolidObjectMask();

    MainCamera* camera = MainCamera::Instance;
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    // Made on first need and kept on the camera for later frames, with the screen size of that
    // moment. NewObject only supplies the object; Construct gives it its dimensions, so it has to
    // run before the first Blit into it.
    if (camera->InvertLSOMask == nullptr)
    {
        camera->InvertLSOMask = reinterpret_cast<VorlaEngine::RenderTexture*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
        VorlaEngine::RenderTexture::Construct(camera->InvertLSOMask, VorlaEngine::Screen::get_width(),
                                              VorlaEngine::Screen::get_height(), 0);
    }
    // With no target texture on the mask camera the Blit is skipped and InvertLSOMask keeps its
    // earlier contents. Without InvertMaterial the mask is copied as it is.
    VorlaEngine::RenderTexture* mask = camera->MaskCamera->get_targetTexture();
    if (mask != nullptr)
    {
        if (configuration->InvertMaterial != nullptr)
        {
            VorlaEngine::Graphics::Blit(mask, camera->InvertLSOMask, configuration->InvertMaterial);
        }
        else
        {
            VorlaEngine::Graphics::Blit(mask, camera->InvertLSOMask);
        }
    }
    // This must come before DrawRoutine, whose button run draws with DecalMaterialInvert and
    // therefore reads the mask bound here.
    if (configuration->DecalMaterialInvert != nullptr)
    {
        configuration->DecalMaterialInvert->SetTexture(strMaskTex, camera->InvertLSOMask);
    }

    RenderHeatBlobs();
    RenderSelectedObject();

    // The flag is shared through MKMain, so it is set explicitly before the world pass, and again
    // before the buttons, instead of depending on what the calls in between leave in it.
    MKMain::IgnoreResizeMatrix = false;
    DrawRoutine(false);
    DrawCompositeEffects();
    if (!SwitchToNextLevel)
    {
        PrepareEndLevelStencils();
    }

    MKMain::IgnoreResizeMatrix = false;
    MKMain::BeginSpritebatch();
    for (MenuButton* button : {btnQuit, btnRestart, btnMenu, btnNext, btnInsufficient})
    {
        if (button != nullptr)
        {
            button->Draw();
        }
    }
    MKMain::SpriteBatch->End();
    // The two early returns lie before the flag is raised, so this one line is enough to lower it.
    // A return added further down would have to clear IsDrawing itself.
    IsDrawing = false;
}

// With SolidObjectsOnly set, just the solid blocks are drawn and the method returns after that
// run. Otherwise the runs go from back to front: background, exit, blocks, blood, lights and
// decals, buttons, background particles, disabled smoke, the general objects, fire with foreground
// particles, and enabled smoke. The caller must have no run open, since the method opens and
// closes its own.
void MKIngame::DrawRoutine(bool SolidObjectsOnly)
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    Level* level = LevelCurrent;
    if (batch == nullptr || level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    // The count is read once and reused by the loops below, so drawing must not remove objects
    // from the list; a shorter list would be indexed past its end. Null entries are allowed and
    // skipped in each loop.
    const int32_t count = objects->Count();
    const Color white = MKHUD::cWhite;
    SpriteBatch2* configuration = SpriteBatch2::Instance;

    if (!SolidObjectsOnly && !LightPass)
    {
        batch->SetMaterial(MaterialType::Opaque, DrawPersistence::Once);
        MKMain::BeginSpritebatch(SpriteSortMode::BackToFront);
        batch->Draw(MKMain::GetTexture(level->LevelStyle, 63), vecBackgroundPos, static_cast<SpriteBatch2*>(nullptr),
                    white, 0.0f, vecBackgroundOrigin, 1.0f, SpriteEffects::None, sortBackgroundDeep);
        batch->End();
    }

    // The exit lies behind the blocks, so a cabin lifting off goes up behind a ceiling.
    if (!SolidObjectsOnly)
    {
        // DrawElevators opens its own runs, so it is called between runs, and it sets the material
        // back before it returns.
        DrawElevators(objects);
    }

    if (SolidObjectsOnly)
    {
        batch->Begin();
    }
    else
    {
        batch->Begin(SpriteSortMode::VorlaDeferred);
    }
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || !IsSolidBlock(obj) || obj->CollisionRules == CollisionRules::Prison)
        {
            continue;
        }
        const bool coloured = IsKind(obj, LevelObjectKind::LevelColoredObject);
        // Coloured blocks depend on the pass. A light pass leaves them out, a solids-only pass
        // takes them only while they are enabled, and the normal world pass draws them in either
        // state.
        if (coloured && (LightPass || (SolidObjectsOnly && !obj->Enabled)))
        {
            continue;
        }
        batch->Draw(ObjectTexture(obj), SnappedPosition(obj), static_cast<SpriteBatch2*>(nullptr), obj->Color,
                    obj->Rotation, obj->get_Origin(), obj->Scale, SpriteEffects::None, obj->DrawOrder);
    }
    // One End closes whichever Begin was chosen above. It has to stay ahead of the early return,
    // or a solids-only call would leave the batch open.
    batch->End();
    if (SolidObjectsOnly)
    {
        return;
    }

    if (!XNAGame::get_IsMobile())
    {
        // Blood is laid over the blocks as one full-screen texture, which is why the decal loop
        // below skips decals of type Blood. A null or empty array passes a null texture instead of
        // reading slot 0.
        batch->Begin();
        batch->DrawFullScreenBlood(
            texBloodDecals != nullptr && texBloodDecals->Length() > 0 ? (*texBloodDecals)[0] : nullptr, white);
        batch->End();
    }

    batch->SetMaterial(MaterialType::AlphaBlend, DrawPersistence::Continuous);
    MKMain::BeginSpritebatch();
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr)
        {
            continue;
        }
        if (IsKind(obj, LevelObjectKind::ButtonLight))
        {
            const Vector2 pos = OffsetPosition(obj);
            DrawObject(batch, obj, pos, obj->Color, obj->DrawOrder);
            // The overlay shares the light's place, pivot and scale and lies 0.1 nearer the front,
            // since smaller layers are in front: a light at 0.5 has its overlay at 0.4.
            batch->Draw(texButtonLightOverlay, pos, static_cast<SpriteBatch2*>(nullptr), white, obj->Rotation,
                        obj->get_Origin(), obj->Scale, obj->SpriteEffects, obj->DrawOrder - 0.1f);
        }
        else if (IsKind(obj, LevelObjectKind::StopSign))
        {
            DrawObject(batch, obj, OffsetPosition(obj), obj->Color, obj->DrawOrder);
        }
    }
    // The material changes inside the open run, so the lights and signs have to be drawn before
    // this line and the decals after it.
    batch->SetMaterial(configuration != nullptr ? configuration->DecalMaterial : nullptr);
    Managed::List<Decal*>* decals = DecalManager::get_Decals();
    const int32_t pool = MainCamera::Instance != nullptr ? MainCamera::Instance->TotalSprites : 0;
    // The start index is capped by the sprite pool as well as by the list. With 500 decals and a
    // pool of 300 the loop runs from 299 down to 0 and the last 200 are not drawn; an empty list
    // or a pool of 0 starts at -1 and draws nothing.
    for (int32_t k = std::min(decals->Count() - 1, pool - 1); k >= 0; --k)
    {
        Decal* decal = (*decals)[k];
        if (decal == nullptr || decal->DecalType == DecalType::Blood)
        {
            continue;
        }
        batch->Draw(decal->Texture, decal->Position, static_cast<SpriteBatch2*>(nullptr),
                    WithAlpha(decal->Color, decal->Alpha), decal->Rotation, decal->Origin, decal->Scale,
                    SpriteEffects::None, decal->DrawOrder + decal->DrawOrderModifier);
    }
    batch->End();

    batch->SetMaterial(MaterialType::AlphaBlend, DrawPersistence::Once);
    batch->SetMaterial(configuration != nullptr ? configuration->DecalMaterialInvert : nullptr);
    MKMain::BeginSpritebatch(SpriteSortMode::BackToFront);
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || !IsKind(obj, LevelObjectKind::Button))
        {
            continue;
        }
        auto* button = static_cast<Button*>(obj);
        batch->Draw(ObjectTexture(obj), OffsetPosition(obj), static_cast<SpriteBatch2*>(nullptr), obj->Color,
                    obj->Rotation, obj->get_Origin(), obj->Scale, SpriteEffects::None, obj->DrawOrder);
        // The sheathe is placed from the button's original position, so it stays put while the
        // button, drawn at its current position, moves. Layer 0 in a back-to-front run keeps it in
        // front of buttons with a positive DrawOrder.
        batch->Draw(texButtonSheathe, button->vecOriginalPosition + obj->InitOffsetDir * obj->InitOffsetAmount,
                    static_cast<SpriteBatch2*>(nullptr), white, obj->Rotation, vecButtonSheathe, obj->Scale,
                    SpriteEffects::None, 0.0f);
    }
    batch->End();

    batch->SetMaterial(MaterialType::AlphaBlend, DrawPersistence::Once);
    MKMain::BeginSpritebatch(SpriteSortMode::BackToFront);
    // DrawParticles opens no run itself, so it has to be called between Begin and End. This call
    // takes the emitters outside the foreground layer; the rest follow with the fires.
    DrawParticles(false);
    batch->End();

    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        // Disabled emitters are drawn here, beneath the general objects, and enabled ones at the
        // end of the method, above them. The two tests are opposites, so an emitter is drawn in
        // one place per frame. Both loops stand outside a run because DrawSmoke opens its own.
        if (obj != nullptr && IsKind(obj, LevelObjectKind::SmokeEmitter) && !obj->Enabled)
        {
            DrawSmoke(obj);
        }
    }

    // The info signs make way for the big texts of the level's end, failure and restart, which stand
    // where the signs hang.
    const Ruleset* rules = SessionSteps::RulesOf(level);
    const bool bigTextShown =
        SessionSteps::Shown(msgEverythingDied) || SessionSteps::Shown(msgResetLevel) ||
        SessionSteps::Shown(msgSpecialComplete) ||
        (rules != nullptr && (SessionSteps::Shown(rules->spEndMessage) || SessionSteps::Shown(rules->spEndGame)));
    MKMain::BeginSpritebatch(SpriteSortMode::VorlaDeferred);
    LevelObject* highlighted = lvlHighlightObject[0];
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr)
        {
            continue;
        }
        // The layer is the sum of the two values, and the boss then gets a floor: a sum of 0.1 is
        // raised to 0.15, which puts its logo at 0.05, still behind layer 0.
        float L = obj->DrawOrder + obj->DrawOrderModifier;
        const bool boss = IsKind(obj, LevelObjectKind::BossBot);
        if (boss)
        {
            // Its logo lies 0.1 in front of it; at the pass's very front (layer 0 and less) it would
            // tie with or lie over the texts the HUD draws over the world, such as the won panel's.
            L = std::max(L, 0.15f);
        }
        if (bigTextShown && IsKind(obj, LevelObjectKind::InfoPoint))
        {
            continue;
        }
        // Captured objects are left out because DrawElevators has already drawn them with the mask
        // material; drawing them here would show them a second time in front of the blocks.
        if (!DrawnByItsOwnPass(obj) && !obj->Captured && obj->CollisionRules != CollisionRules::Prison && obj->Visible)
        {
            // The highlight is queued just ahead of its object on the same layer. Only the first
            // player's slot is shown.
            if (highlighted == obj && texHighlightedObj != nullptr)
            {
                batch->DrawFullScreenQuad(texHighlightedObj, white, L);
            }
            if (VorlaEngine::Texture2D* own = PictureOverRectangle(obj))
            {
                // The destination rectangle alone sets place and size; the object's rotation,
                // scale and pivot are not used for this picture.
                batch->Draw(own, obj->BoundingRect, static_cast<SpriteBatch2*>(nullptr),
                            WithAlpha(obj->Color, obj->Alpha), 0.0f, Vector2(0.0f, 0.0f), SpriteEffects::None, L);
            }
            else
            {
                Vector2 at = SnappedPosition(obj);
                // Both values are truncated before they are subtracted, so the shift is a whole
                // number: a bottom at 210.6 and a pivot at 180.2 move the frame down by 30. A
                // turned fan, or one with an empty rectangle, keeps its pivot position.
                if (IsKind(obj, LevelObjectKind::Fan) && obj->Rotation == 0.0f && obj->BoundingRect.height() > 0.0f)
                {
                    // An upright fan's frame rests on its pivot; a level's record puts the pivot in the
                    // middle of the rectangle it stands on the floor with, so the frame goes down to
                    // that rectangle's bottom rather than floating half its height above it.
                    at.y += std::trunc(obj->BoundingRect.yMax()) - std::trunc(obj->position.y);
                }
                batch->Draw(ObjectTexture(obj), at, AnimationFrameOf(obj), WithAlpha(obj->Color, obj->Alpha),
                            obj->Rotation, obj->get_Origin(), obj->Scale, obj->SpriteEffects, L);
            }
            if (boss && !obj->Enabled)
            {
                // A flipped boss takes the offset for the other side, but the logo itself is drawn
                // without flipping.
                const Vector2 offset =
                    obj->SpriteEffects != SpriteEffects::None ? vecHateLogoOffsetR : vecHateLogoOffsetL;
                batch->Draw(texHateLogo, obj->screenPosition + offset, static_cast<SpriteBatch2*>(nullptr), white, 0.0f,
                            vecHateLogoOrigin, 1.0f, SpriteEffects::None, L - 0.1f);
            }
        }
        // The bubble round a power-up icon shows whether or not the icon itself passed; an icon within
        // 0.01 of the front has its bubble on the front layer.
        if (IsKind(obj, LevelObjectKind::PowerupChild))
        {
            // The layer is chosen from the icon's: 0.3 stays 0.3, while 0.005 becomes 0. The
            // bubble fades with the icon's alpha and uses the icon's pivot, so both are placed
            // about the same point.
            batch->Draw(texPowerupBubble, obj->position, static_cast<SpriteBatch2*>(nullptr), white * obj->Alpha, 0.0f,
                        obj->get_Origin(), 1.0f, obj->SpriteEffects, L - 0.01f > 0.0f ? L : 0.0f);
        }
    }
    batch->End();

    // Flames and foreground particles share this sorted run. Flames take their layer from
    // sortParticleFX plus a modifier, so the two can interleave by depth instead of one group
    // covering the other.
    MKMain::BeginSpritebatch(SpriteSortMode::BackToFront);
    Managed::List<Fire*>* fires = FireManager::get_Fires();
    for (int32_t k = 0; k < fires->Count(); ++k)
    {
        Fire* flame = (*fires)[k];
        if (flame == nullptr || !flame->Drawable)
        {
            continue;
        }
        const VorlaEngine::Rect frame =
            flame->AnimationCurrent != nullptr ? flame->AnimationCurrent->animationFrame : SpriteBatch::kNullRect;
        batch->Draw(texFire, flame->Position, frame, white, 0.0f, flame->Origin, flame->Scale, SpriteEffects::None,
                    flame->DrawOrderModifier + sortParticleFX);
    }
    DrawParticles(true);
    batch->End();

    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj != nullptr && IsKind(obj, LevelObjectKind::SmokeEmitter) && obj->Enabled)
        {
            DrawSmoke(obj);
        }
    }
}

// Works in three stages: ropes with their cabins, then captured objects, then the doors over both.
// It expects a non-null list, a current level and no open run, which DrawRoutine provides.
void MKIngame::DrawElevators(Managed::List<LevelObject*>* objects)
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    const int32_t count = objects->Count();
    const Color white = MKHUD::cWhite;
    // Each cabin over the rope it hangs from; a rope no elevator made (a level may store one) is not
    // drawn, as it would hang where no cabin is.
    MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || !IsKind(obj, LevelObjectKind::Elevator))
        {
            continue;
        }
        auto* elevator = static_cast<Elevator*>(obj);
        // The rope array may be null and so may single segments; the cabin is drawn in either
        // case.
        for (int32_t i = 0; elevator->Rope != nullptr && i < elevator->Rope->Length(); ++i)
        {
            if (ElevatorRope* segment = (*elevator->Rope)[i])
            {
                DrawObject(batch, segment, OffsetPosition(segment), segment->Color, segment->DrawOrder);
            }
        }
        DrawObject(batch, obj, OffsetPosition(obj), obj->Color, obj->DrawOrder);
    }
    batch->End();

    // The condition covers only the material. Captured objects are drawn even when Elevator1 is
    // null, with the material left as it was.
    if (LevelCurrent->Elevator1 != nullptr)
    {
        batch->SetMaterial(MaterialType::Mask, DrawPersistence::Continuous);
    }
    MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || !obj->Captured)
        {
            continue;
        }
        batch->Draw(ObjectTexture(obj), OffsetPosition(obj), AnimationFrameOf(obj), obj->Color, obj->Rotation,
                    obj->get_Origin(), obj->Scale, obj->SpriteEffects, obj->DrawOrder);
    }
    batch->End();

    // Set again without a condition, because the call above is skipped when Elevator1 is null and
    // the doors need the mask material regardless.
    batch->SetMaterial(MaterialType::Mask, DrawPersistence::Continuous);
    for (int32_t k = 0; k < count; ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || !IsKind(obj, LevelObjectKind::Elevator))
        {
            continue;
        }
        auto* elevator = static_cast<Elevator*>(obj);
        MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
        for (ElevatorDoor* door : {elevator->DoorL, elevator->DoorR})
        {
            if (door == nullptr)
            {
                continue;
            }
            // Doors are drawn in plain white, unturned and at scale 1, whatever colour, rotation
            // or scale the door object holds.
            batch->Draw(ObjectTexture(door), OffsetPosition(door), static_cast<SpriteBatch2*>(nullptr), white, 0.0f,
                        door->get_Origin(), 1.0f, door->SpriteEffects, 1.0f);
        }
        batch->End();
    }
    // The blocks after the exit draw as they did before it.
    batch->SetMaterial(MaterialType::AlphaBlend, DrawPersistence::Once);
}

// Draws one of two groups of emitters into the run the caller has open. DrawRoutine calls it once
// for each value of foreground, so an active emitter with a particle list is drawn in one of the
// two runs and not in both.
void MKIngame::DrawParticles(bool foreground)
{
    ParticleManager* manager = MKMain::ParticleManager;
    SpriteBatch* batch = MKMain::SpriteBatch;
    if (manager == nullptr || manager->ParticleEmitterList == nullptr)
    {
        return;
    }
    Managed::List<ParticleEmitter*>* emitters = manager->ParticleEmitterList;
    // The smaller value wins, so 12 active emitters in a list of 10 stop at index 9. Emitters
    // beyond the active count are not drawn.
    const int32_t active = std::min(manager->ActiveEmitters, emitters->Count());
    // The counters a and b are not locals of this method, so code called from inside the loops
    // must not write to them, or the walk would skip or repeat entries.
    for (a = 0; a < active; ++a)
    {
        ParticleEmitter* emitter = (*emitters)[a];
        // The comparison is exact: only an emitter whose sorting equals sortParticleFX is
        // foreground, and one even slightly off it goes to the background call.
        if (emitter == nullptr || (emitter->pDrawSorting == sortParticleFX) != foreground ||
            emitter->ParticleList == nullptr)
        {
            continue;
        }
        Managed::List<Particle*>* particles = emitter->ParticleList;
        for (b = 0; b < particles->Count(); ++b)
        {
            Particle* p = (*particles)[b];
            if (p == nullptr)
            {
                continue;
            }
            // Only the layer comes from the parent emitter. The sheet, and the choice of run
            // above, come from the emitter whose list holds the particle.
            const ParticleEmitter* parent = p->ParentEmitter != nullptr ? p->ParentEmitter : emitter;
            const float layer = parent->pDrawSorting + p->UniqueSort;
            const Color color = WithAlpha(p->Color, p->Alpha * p->Transparency);
            batch->Draw(emitter->Texture, p->Position, static_cast<SpriteBatch2*>(nullptr), color, p->Rotation,
                        p->Origin, p->Scale, SpriteEffects::None, layer);
            // Smoke gets a second sheet 0.1 further back, so a particle at 0.4 has it at 0.5 and
            // the back-to-front run draws it underneath. The null test stops a particle without a
            // texture from matching while texSmokePart01a is null as well.
            if (p->Texture != nullptr && p->Texture == texSmokePart01a)
            {
                batch->Draw(texSmokePart01b, p->Position, static_cast<SpriteBatch2*>(nullptr), color, p->Rotation,
                            p->Origin, p->Scale, SpriteEffects::None, layer + 0.1f);
            }
        }
    }
}

// Draws up to four layers, each in its own run: base, matte, overlay and glow, from bottom to top.
// DrawRoutine passes only smoke emitters, but the kind is checked again here because the
// static_cast below performs no check at run time.
void MKIngame::DrawSmoke(LevelObject* lo)
{
    if (lo == nullptr || !IsKind(lo, LevelObjectKind::SmokeEmitter))
    {
        if (!s_ReportedNotSmoke)
        {
            s_ReportedNotSmoke = true;
            VorlaEngine::Debug::LogWarning(
                Managed::NewString("play session: smoke was asked of an object that is not a smoke emitter; skipped"));
        }
        return;
    }
    auto* smoke = static_cast<SmokeEmitter*>(lo);
    SpriteBatch* batch = MKMain::SpriteBatch;
    if (batch == nullptr || smoke->Emitter == nullptr)
    {
        return;
    }
    if (smoke->TextureBase != nullptr)
    {
        DrawSmokeLayer(batch, smoke, smoke->TextureBase, SpriteSortMode::BackToFront, SmokeLayer::Plain);
    }
    DrawSmokeLayer(batch, smoke, smoke->TextureMatte, SpriteSortMode::Immediate, SmokeLayer::Matte);
    if (smoke->TextureOverlay != nullptr)
    {
        DrawSmokeLayer(batch, smoke, smoke->TextureOverlay, SpriteSortMode::Deferred, SmokeLayer::Plain);
    }
    if (smoke->TextureGlow != nullptr)
    {
        DrawSmokeLayer(batch, smoke, smoke->TextureGlow, SpriteSortMode::Deferred, SmokeLayer::Glow);
    }
}
} // namespace Game
