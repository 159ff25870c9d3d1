// The play session's off-screen passes. Each draws through the shared batch, has one camera of the
// main camera render the result into its target, publishes it, and leaves no pooled sprite in use
// so the main camera does not show the pass's sprites.
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/ImageEffects.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngameDrawing.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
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
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// The passes here share one sprite batch and one pool of sprites, so they clear the pool before
// drawing to keep earlier sprites out of their picture. A typical pass then draws, renders the
// camera of its target, and hands the texture on through a global shader property, a material or a
// copy. State also crosses between passes: RenderBloodDecals resets the solid-object mask that
// RenderSolidObjectMask rebuilds on mobile, and ReleaseRenderTargets raises the flag that makes
// RenderBloodDecals set itself up again.
void ClearPool()
{
    if (ClearSprites::Instance != nullptr)
    {
        ClearSprites::Instance->ManuallyClear();
    }
}

// Renders the target's camera when the scene has one; MKIngame::Draw has checked the set.
void RenderTargetCamera(RenderTarget* target)
{
    if (target != nullptr && target->Camera != nullptr)
    {
        target->Camera->Render();
    }
}

// The managed object is allocated first and constructed in a second step. The texture is not
// created on the graphics device here; the blood pass calls Create itself.
VorlaEngine::RenderTexture* NewRenderTexture(int32_t width, int32_t height, int32_t depth)
{
    auto* texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    VorlaEngine::RenderTexture::Construct(texture, width, height, depth);
    return texture;
}

// The blood decals among the first TotalSprites of the list, later ones first.
void DrawBloodDecals(SpriteBatch* batch)
{
    Managed::List<Decal*>* decals = DecalManager::get_Decals();
    const int32_t pool = MainCamera::Instance != nullptr ? MainCamera::Instance->TotalSprites : 0;
    // The pool size caps the index, not the number of blood decals drawn. With 500 decals and a
    // pool of 200 the loop runs from 199 down to 0, and decals of other types in that range use up
    // places without being drawn. Without a main camera the pool is 0, the loop starts at -1 and
    // nothing is drawn.
    for (int32_t k = std::min(decals->Count() - 1, pool - 1); k >= 0; --k)
    {
        Decal* decal = (*decals)[k];
        if (decal == nullptr || decal->DecalType != DecalType::Blood)
        {
            continue;
        }
        // The batch is neither begun nor ended here; RenderBloodDecals ends it after this call.
        batch->Draw(decal->Texture, decal->Position, static_cast<SpriteBatch2*>(nullptr),
                    SessionDrawing::WithAlpha(decal->Color, decal->Alpha), decal->Rotation, decal->Origin, decal->Scale,
                    SpriteEffects::None, decal->DrawOrder + decal->DrawOrderModifier);
    }
}

bool s_ReportedNoTransitionQuad = false;
// Resetting the flag lets the missing-quad error be logged once more after the statics are reset.
const GameStaticsReset s_RenderPassesReset([] { s_ReportedNoTransitionQuad = false; });
} // namespace

// Scripts read this as the fire's HeatEffectRect property.
Rect Fire::get_HeatEffectRect()
{
    // At scale 1 with a heat width of 64 and the fire at (100, 300), the size is 64 by 128, x =
    // 100 - 32 = 68 and y = 300 - 64 - 128 = 108. Values are cut towards zero, not rounded down,
    // which matters for negative coordinates.
    const float s = Scale;
    const float width = std::trunc(HeatEffectWidth * s);
    const float height = std::trunc(s * 128.0f);
    const float x = std::trunc(Position.x - width * 0.5f * s);
    const float y = std::trunc(Position.y - height * 0.5f * s) - std::trunc(s * 128.0f);
    // The getter also stores its result, so the field holds the rectangle of the latest call and
    // not a live value.
    heatEffectRect = Rect(x, y, width, height);
    return heatEffectRect;
}

// Cuts the critter pieces out of the skin sheets, textures 30 to 32 of the Debug style. Both
// halves and the gib sit side by side at y = 448, starting at x = 64, 128 and 192.
void MKIngame::CreateCustomCritterGibs()
{
    Managed::ArrayOf<VorlaEngine::Texture2D*>* halvesL = Critter::get_texCritterHalfL();
    Managed::ArrayOf<VorlaEngine::Texture2D*>* halvesR = Critter::get_texCritterHalfR();
    Managed::ArrayOf<VorlaEngine::Texture2D*>* gibs = Critter::get_texCritterGib();
    if (VorlaEngine::Texture2D* first = MKMain::GetTexture(LevelStyle::Debug, 30))
    {
        // The two shared parts come from the first skin's sheet only. Part 01 uses the same region
        // as that skin's left half, and part 02 a 32 by 32 corner of its right half.
        MKMain::GenerateTextureFromWholeAtomic(texCritterPart01, first, Rect(64.0f, 448.0f, 64.0f, 64.0f));
        MKMain::GenerateTextureFromWholeAtomic(texCritterPart02, first, Rect(128.0f, 448.0f, 32.0f, 32.0f));
    }
    // The shortest of the three arrays limits the loop, so an array with two entries leaves the
    // third skin out and no index runs past an end.
    const int32_t skins = std::min({3, halvesL->Length(), halvesR->Length(), gibs->Length()});
    for (int32_t i = 0; i < skins; ++i)
    {
        VorlaEngine::Texture2D* sheet = MKMain::GetTexture(LevelStyle::Debug, 30 + i);
        if (sheet == nullptr)
        {
            // A missing sheet skips only its own skin; the others are still cut.
            continue;
        }
        MKMain::GenerateTextureFromWholeAtomic((*halvesL)[i], sheet, Rect(64.0f, 448.0f, 64.0f, 64.0f));
        MKMain::GenerateTextureFromWholeAtomic((*halvesR)[i], sheet, Rect(128.0f, 448.0f, 64.0f, 64.0f));
        MKMain::GenerateTextureFromWholeAtomic((*gibs)[i], sheet, Rect(192.0f, 448.0f, 32.0f, 32.0f));
    }
}

void MKIngame::RenderElevatorMask()
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    ClearPool();
    batch->Begin();
    // Without a level the loop is skipped but the pass still runs, so an empty mask replaces the
    // previous one.
    Managed::List<LevelObject*>* objects = LevelCurrent != nullptr ? LevelCurrent->ListAllObjects : nullptr;
    for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || !IsKind(obj, LevelObjectKind::Elevator))
        {
            continue;
        }
        // The mask picture takes the elevator's own position, rotation, origin and scale, which
        // keeps it lined up with the elevator drawn in the main picture.
        batch->Draw(texElevatorMask, OffsetPosition(obj), static_cast<SpriteBatch2*>(nullptr), obj->Color,
                    obj->Rotation, obj->get_Origin(), obj->Scale, obj->SpriteEffects, obj->DrawOrder);
    }
    batch->End();
    RenderTarget* target = MainCamera::Instance->rtElevatorMask;
    RenderTargetCamera(target);
    VorlaEngine::Shader::SetGlobalTexture(strMask, target->Texture);
    ClearPool();
}

// Works in two modes. While UpdateFirstBlood is set, the call only prepares the textures and wipes
// old blood, then returns. Later calls draw the decals, render them and copy the result into the
// first blood texture.
void MKIngame::RenderBloodDecals()
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    RenderTarget* target = MainCamera::Instance->rtBlood;
    if (UpdateFirstBlood)
    {
        // The two textures live from level to level and are made again only for a new screen size;
        // making them per level would leave every earlier level's pair behind.
        const int32_t width = VorlaEngine::Screen::get_width();
        const int32_t height = VorlaEngine::Screen::get_height();
        if (texBloodDecals == nullptr)
        {
            texBloodDecals = reinterpret_cast<Managed::ArrayOf<VorlaEngine::RenderTexture*>*>(
                Managed::NewArray(Managed::ClassOf<VorlaEngine::RenderTexture>(), 2));
        }
        for (int32_t i = 0; i < 2; ++i)
        {
            // This is a reference to the array slot, so the assignment below stores the new
            // texture in the array itself.
            VorlaEngine::RenderTexture*& blood = (*texBloodDecals)[i];
            if (blood != nullptr && blood->get_width() == width && blood->get_height() == height)
            {
                continue;
            }
            if (blood != nullptr)
            {
                blood->Release();
            }
            blood = NewRenderTexture(width, height, 16);
            blood->Create();
            blood->set_name(Managed::NewString(DrawingNames::kBloodDecalsPrefix + std::to_string(i + 1)));
        }
        // With the pool emptied the camera has no pooled sprites to show, which is what makes the
        // copy below a blank one.
        ClearPool();
        RenderTargetCamera(target);
        // The camera has just cleared its target; copying it clears the last level's blood too.
        if (target->Texture != nullptr)
        {
            VorlaEngine::Graphics::Blit(target->Texture, (*texBloodDecals)[0]);
        }
        // The material is made once and kept across levels until ReleaseRenderTargets. If the
        // shader is not found it stays null, and the search is repeated at the next first-blood
        // set-up.
        if (matComposite == nullptr)
        {
            if (VorlaEngine::Shader* shader =
                    VorlaEngine::Shader::Find(Managed::InternString(DrawingNames::kCompositeShader)))
            {
                matComposite = reinterpret_cast<VorlaEngine::Material*>(
                    Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
                VorlaEngine::Material::Construct(matComposite, shader);
            }
        }
        // A new level masks its decals by its own blocks, so the last level's read-back goes.
        texNonProLSOMask = nullptr;
        // The capture component holds its own reference to the read-back, so it is dropped along
        // with texNonProLSOMask.
        VorlaEngine::Camera* maskCamera = MainCamera::Instance->MaskCamera;
        if (CaptureLSO* capture = maskCamera->get_gameObject()->GetComponent<CaptureLSO>())
        {
            capture->RenderResult = nullptr;
        }
        // Lowered only after the set-up is through, so the next call takes the drawing path.
        UpdateFirstBlood = false;
        return;
    }
    ClearPool();
    DrawRoutine(true);
    // The decals go into the same batch as the level drawing, and the single End below closes
    // both.
    DrawBloodDecals(batch);
    batch->End();
    RenderTargetCamera(target);
    ClearPool();
    // The copy is needed because the target is rendered anew by each pass, while the blood texture
    // holds the picture between them.
    if (target->Texture != nullptr && texBloodDecals != nullptr)
    {
        VorlaEngine::Graphics::Blit(target->Texture, (*texBloodDecals)[0]);
    }
}

// Frees the blood textures and the composite material. The array stays and only its slots are
// nulled, which RenderBloodDecals reads as a request for new textures; a second call finds nothing
// left to free.
void MKIngame::ReleaseRenderTargets()
{
    for (int32_t i = 0; texBloodDecals != nullptr && i < texBloodDecals->Length(); ++i)
    {
        if ((*texBloodDecals)[i] != nullptr)
        {
            (*texBloodDecals)[i]->Release();
            VorlaEngine::Object::Destroy((*texBloodDecals)[i]);
            (*texBloodDecals)[i] = nullptr;
        }
    }
    if (matComposite != nullptr)
    {
        VorlaEngine::Object::Destroy(matComposite);
        matComposite = nullptr;
    }
    // Without this the next blood pass would go straight to drawing and copy into an empty slot.
    UpdateFirstBlood = true;
}

// Elsewhere than on mobile the mask is rendered again on each call. On mobile it is rendered only
// while no read-back exists, and the finished one then serves until RenderBloodDecals drops it for
// a new level.
void MKIngame::RenderSolidObjectMask()
{
    VorlaEngine::Camera* maskCamera = MainCamera::Instance->MaskCamera;
    VorlaEngine::Material* decal = SpriteBatch2::Instance->DecalMaterial;
    if (!XNAGame::get_IsMobile())
    {
        ClearPool();
        DrawRoutine(true);
        maskCamera->Render();
        if (decal != nullptr)
        {
            // The decal material samples the mask camera's target directly, so it sees the render
            // made just above.
            decal->SetTexture(strMaskTex, maskCamera->get_targetTexture());
        }
        return;
    }
    if (texNonProLSOMask != nullptr)
    {
        return;
    }
    ClearPool();
    DrawRoutine(true);
    // The mask camera's read-back component fills texNonProLSOMask from this render once it exists.
    maskCamera->Render();
    // The texture field has to be read after the render, since it was null on the way in.
    if (decal != nullptr)
    {
        decal->SetTexture(strMaskTex, texNonProLSOMask);
    }
}

void MKIngame::RenderHeatBlobs()
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    ClearPool();
    batch->SetMaterial(SpriteBatch2::Instance->HeatBlobMaterial);
    batch->Begin();
    Managed::List<Fire*>* fires = FireManager::get_Fires();
    for (int32_t k = fires->Count() - 1; k >= 0; --k)
    {
        // The loop variable is not local: it keeps pointing at the last fire visited, the one at
        // index 0, after the loop has finished.
        fire = (*fires)[k];
        if (fire == nullptr || !fire->HeatEnabled)
        {
            continue;
        }
        // The rectangle is worked out afresh from the fire's current position and scale, so the
        // blob follows a moving or growing fire.
        batch->Draw(texHeat, fire->get_HeatEffectRect(), MKHUD::cWhite);
    }
    batch->End();
    RenderTarget* target = MainCamera::Instance->rtHeatBlob;
    // The camera renders even when no fire gives off heat, so the published texture goes blank
    // instead of keeping old blobs.
    RenderTargetCamera(target);
    VorlaEngine::Shader::SetGlobalTexture(Managed::InternString(DrawingNames::kHeatTexture), target->Texture);
    ClearPool();
}

void MKIngame::RenderSelectedObject()
{
    if (XNAGame::get_IsMobile())
    {
        return;
    }
    // A scene without the glow behaviour still lays the highlighted object's picture over the frame.
    SelectionGlow* glow = SelectionGlow::Instance;
    // Only the highlight in slot 0 is handled here.
    LevelObject* highlighted = lvlHighlightObject[0];
    if (highlighted == nullptr)
    {
        if (glow != nullptr)
        {
            // The glow is switched off as soon as nothing is highlighted, so it does not linger
            // from the previous object.
            glow->set_enabled(false);
        }
        return;
    }
    // Made on first use at the screen size of that moment and reused afterwards.
    if (texHighlightedObj == nullptr)
    {
        texHighlightedObj = NewRenderTexture(VorlaEngine::Screen::get_width(), VorlaEngine::Screen::get_height(), 0);
    }
    // The old picture is replaced in full on each call, so its contents need not be preserved.
    texHighlightedObj->DiscardContents();
    if (glow != nullptr)
    {
        glow->set_enabled(true);
    }
    tempObject = highlighted;

    SpriteBatch* batch = MKMain::SpriteBatch;
    ClearPool();
    batch->Begin();
    // Uses the object's own frame, origin, scale and draw order, so the rendered silhouette
    // coincides with the object in the level.
    batch->Draw(ObjectTexture(tempObject), SnappedPosition(tempObject), AnimationFrameOf(tempObject),
                tempObject->Color * tempObject->Alpha, tempObject->Rotation, tempObject->get_Origin(),
                tempObject->Scale, tempObject->SpriteEffects, tempObject->DrawOrder + tempObject->DrawOrderModifier);
    batch->End();
    RenderTarget* target = MainCamera::Instance->rtSelectBlur;
    RenderTargetCamera(target);
    Managed::ArrayOf<PhysObject*>* dragged = get_lvlDragObject();
    // A null or empty drag array counts as not dragging, and the length is tested before the first
    // element is read.
    const bool dragging = dragged != nullptr && dragged->Length() > 0 && (*dragged)[0] != nullptr;
    if (glow == nullptr)
    {
        // Without the glow behaviour the plain picture is copied unchanged, and the colour and
        // material steps are skipped.
        VorlaEngine::Graphics::Blit(target->Texture, texHighlightedObj);
        ClearPool();
        return;
    }
    // The colour has to be set before RenderImage runs: orange while something is being dragged,
    // yellow for a mere highlight.
    glow->GlowColor = dragging ? MKHUD::cOrange : MKHUD::cYellow;
    glow->RenderImage(target->Texture, texHighlightedObj);
    if (glow->GlowMaterial != nullptr)
    {
        // The last argument picks the shader pass of the glow material.
        VorlaEngine::Graphics::Blit(texHighlightedObj, glow->GlowMaterial, 3);
    }
    glow->texTemporary = texHighlightedObj;
    ClearPool();
}

// Nothing is drawn through the batch and the pool is left alone; the bubble camera is simply
// rendered. With no bubbles the render is skipped, so the target keeps its previous contents.
void MKIngame::RenderBubblesBackground()
{
    if (BubbleManager::Bubbles != nullptr && BubbleManager::Bubbles->Count() > 0 && MainCamera::Instance != nullptr)
    {
        RenderTargetCamera(MainCamera::Instance->rtBubbles);
    }
}

// Builds the name card shown between levels and puts it on the transition quad as its main
// texture. All objects the card cannot do without are checked before the first state change, so an
// early return leaves the quad and the batch untouched.
void MKIngame::RenderComingUpNext()
{
    Transition* transition = Transition::Instance;
    VorlaEngine::Renderer* quad = transition != nullptr ? transition->TransitionRenderer : nullptr;
    Managed::ArrayOf<VorlaEngine::Material*>* materials = quad != nullptr ? quad->get_materials() : nullptr;
    SpriteBatch* batch = MKMain::SpriteBatch;
    if (materials == nullptr || materials->Length() == 0 || (*materials)[0] == nullptr || batch == nullptr ||
        MainCamera::Instance == nullptr || MainCamera::Instance->rtNextUp == nullptr)
    {
        if (!s_ReportedNoTransitionQuad)
        {
            // This pass may be called again and again, so the flag limits the error to one log
            // entry.
            s_ReportedNoTransitionQuad = true;
            VorlaEngine::Debug::LogError(
                Managed::NewString("play session: the transition quad or its material is missing; no name card"));
        }
        return;
    }
    ClearPool();
    MKMain::BeginSpritebatch();
    // The quad is hidden while the card is rendered, so it cannot appear in its own picture. It
    // must be enabled again on the way out, so a return added between here and there would leave
    // the transition invisible.
    quad->set_enabled(false);
    batch->SetSpriteLayer(9, DrawPersistence::Once);
    // The origin of (1024, 1024) is the point of the picture that lands on the screen centre plus
    // the transition offset.
    batch->Draw(MKMain::texInterlevelBackground, MKMain::SCREENAREA.center() + Transition::vecInterLevelOffset,
                static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f, Vector2(1024.0f, 1024.0f), 1.0f,
                SpriteEffects::None, 650.0f);
    if (MKMain::ShowLevelNameTransition)
    {
        batch->SetTextLayer(9, DrawPersistence::Continuous);
        batch->Drawstring(MKMain::Font48, Managed::NewString(""), Vector2(0.0f, 0.0f), MKHUD::cBlackA0, 0.0f,
                          Vector2(0.0f, 0.0f), 1.0f, SpriteEffects::None, 660.0f);
        MKHUD* hud = MKMain::MKHUD;
        if (hud != nullptr)
        {
            // The outline goes in before the text of the same string, here and for the level name
            // below. Without a HUD only the outline is lost.
            hud->DrawOutline(MKMain::Font36, MKMain::strComingUpNext, MKMain::vecComingUpNext, MKHUD::cWhite, 2.0f);
        }
        batch->Drawstring(MKMain::Font36, MKMain::strComingUpNext, MKMain::vecComingUpNext, MKHUD::cDarkGray);
        Managed::ArrayOf<Managed::String*>* names = MKMain::strLevelNameTransition;
        Managed::ArrayOf<Vector2>* places = MKMain::vecLevelNameTransition;
        // Each line needs both a string and a place, so the shorter array decides: three names
        // with two places give two lines, and a missing array gives none.
        const int32_t lines = names != nullptr && places != nullptr ? std::min(names->Length(), places->Length()) : 0;
        for (int32_t i = 0; i < lines; ++i)
        {
            if (hud != nullptr)
            {
                hud->DrawOutline(MKMain::Font48, (*names)[i], (*places)[i], MKHUD::cWhite, 2.0f);
            }
            batch->Drawstring(MKMain::Font48, (*names)[i], (*places)[i], MKHUD::cMaroon);
        }
    }
    batch->End();
    if (MKMain::ShowLevelNameTransition)
    {
        // The text layer was changed only when the name was shown, so it is put back under the
        // same condition. Otherwise later text would stay on layer 9 with continuous persistence.
        batch->SetTextLayer(0, DrawPersistence::Once);
    }
    RenderTarget* target = MainCamera::Instance->rtNextUp;
    RenderTargetCamera(target);
    (*materials)[0]->set_mainTexture(target->Texture);
    // Shown again only after the material has received the new card.
    quad->set_enabled(true);
    ClearPool();
}
} // namespace Game
