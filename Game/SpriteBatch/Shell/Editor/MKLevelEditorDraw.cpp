/*
 * Draws one frame of the editing view and prepares the hover lines for the object under the
 * cursor. DrawEditing checks that the level and its object list exist, and the other methods rely
 * on that. It draws the background, then the objects, then lets LayoutTooltips fill and place
 * messages, and finally runs DrawOverlay, which calls DrawLinks and, with the icon window open,
 * DrawPalette. They share LevelCurrent, the picked object and the link object, which decide what
 * is dimmed, marked or hinted. Textures are looked up through the level's style, so a style change
 * shows in the next frame.
 */
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Editor/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

// The level editor's editing view: the level in three batches, the hover lines and the palette.
namespace Game
{
namespace
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
namespace T = LevelEditorTexts;

// Looked up through Picture like an object's TextureID, so the background follows the level's
// style.
constexpr int32_t kBackgroundTexture = 63;
constexpr int32_t kKeyQ = 113;
constexpr float kTooltipGap = 8.0f;
// Added to the measured height of each hover line, the last one included.
constexpr float kLineSpacing = 20.0f;
// Radians per degree: 90 times this is about 1.5708.
constexpr float kDegrees = 0.017453292f;

VorlaEngine::Texture2D* Picture(Level* level, int32_t id)
{
    return MKMain::GetTexture(level->LevelStyle, id);
}

// AnimationCurrent is a plain managed object, so its class is checked before the cast. An empty
// field or an object of another class gives null, and the caller then draws without an animation
// frame.
Animation* CurrentAnimation(LevelObject* object)
{
    Managed::Object* current = object->AnimationCurrent;
    return current != nullptr && Managed::IsInstanceOf(current, Managed::ClassOf<Animation>())
               ? reinterpret_cast<Animation*>(current)
               : nullptr;
}

void DrawObject(LevelObject* object, VorlaEngine::Texture2D* texture, Vector2 at, VorlaEngine::Color colour,
                float rotation, float scale, SpriteEffects effects, float layer)
{
    // Callers pass Picture's result unchecked, so an object without a texture is skipped here.
    if (texture == nullptr)
    {
        return;
    }
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (Animation* animation = CurrentAnimation(object))
    {
        batch->Draw(texture, at, animation->animationFrame, colour, rotation, object->get_Origin(), scale, effects,
                    layer);
    }
    else
    {
        // The cast gives the null a type, so that the overload taking a pointer is chosen.
        batch->Draw(texture, at, static_cast<SpriteBatch2*>(nullptr), colour, rotation, object->get_Origin(), scale,
                    effects, layer);
    }
}

// The order of these calls is the order of the lines on screen, because LayoutTooltips stacks them
// by their index in the list.
void Line(Message* message, const std::string& text, Managed::List<Message*>* list)
{
    message->Text = Managed::NewString(text);
    list->Add(message);
}

bool UnderCursor(LevelObject* object)
{
    return object != nullptr && Extensions::MyExtensions::Contains2(object->BoundingRect, MKMain::MousePoint);
}
} // namespace

void MKLevelEditor::DrawEditing()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    Level* level = LevelCurrent;
    // LayoutTooltips, DrawOverlay and DrawLinks use LevelCurrent and its object list without a
    // check of their own, so this guard has to come before them.
    if (batch == nullptr || level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    // The background has a batch of its own, ended before the objects begin, so it stays beneath
    // them whatever their draw order is.
    MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
    backgroundPos = MKMain::TITLESAFEAREA.center();
    // This point of the picture, not its top left corner, lands on the centre of the title safe
    // area.
    backgroundOrigin = Vector2(640.0f, 480.0f);
    if (VorlaEngine::Texture2D* background = Picture(level, kBackgroundTexture))
    {
        batch->Draw(background, backgroundPos, static_cast<SpriteBatch2*>(nullptr), MKHUD::cGray, 0.0f,
                    backgroundOrigin, 1.0f, SpriteEffects::None, 0.0f);
    }
    batch->End();

    MKMain::BeginSpritebatch(SpriteSortMode::VorlaDeferred);
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        if (object == nullptr)
        {
            continue;
        }
        const Vector2 p = object->get_Position();
        // Cuts the fraction so sprites sit on whole pixels: 100.7 becomes 100. The result is
        // stored in the object; its real position is unchanged.
        object->screenPosition = Vector2(std::trunc(p.x), std::trunc(p.y));
        // While a link is being made, everything but the buttons turns translucent, so the
        // possible link targets stand out.
        const bool dimmed = lvlLinkObject != nullptr && object->Kind != LevelObjectKind::Button;
        const bool animated = CurrentAnimation(object) != nullptr;
        // Only an animated critter is drawn mirrored; for other objects the stored effect is
        // ignored.
        const SpriteEffects effects =
            animated && object->Kind == LevelObjectKind::Critter ? object->SpriteEffects : SpriteEffects::None;
        DrawObject(object, Picture(level, object->TextureID), object->screenPosition,
                   dimmed ? MKHUD::cTranslucent : object->Color, object->Rotation, object->Scale, effects,
                   object->DrawOrder + object->DrawOrderModifier);
    }
    batch->End();

    LayoutTooltips();

    MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
    DrawOverlay();
    batch->End();
}

// Rebuilds the hover lines from nothing in each frame: hide all, find the object, choose lines,
// measure them, then place them. Measuring has to precede placing, since the side of the object on
// which the block goes depends on its size.
void MKLevelEditor::LayoutTooltips()
{
    if (msgTooltip == nullptr || TooltipList == nullptr || msgTooltip->Length() < 4)
    {
        return;
    }
    // Done before the early returns, so no line of the previous frame stays visible once the
    // cursor leaves an object.
    for (int32_t k = 0; k < msgTooltip->Length(); ++k)
    {
        Message* line = (*msgTooltip)[k];
        line->Visible = false;
        if (line->ButtonList != nullptr)
        {
            line->ButtonList->Clear();
        }
    }
    TooltipList->Clear();
    TooltipObj = nullptr;
    if (lvlActiveObject != nullptr || IconWindowOpen)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = LevelCurrent->ListAllObjects;
    // The first hit in list order wins; where objects overlap, their draw order is not compared.
    for (int32_t i = 0; i < objects->Count() && TooltipObj == nullptr; ++i)
    {
        if (UnderCursor((*objects)[i]))
        {
            TooltipObj = (*objects)[i];
        }
    }
    LevelObject* object = TooltipObj;
    if (object == nullptr)
    {
        return;
    }
    Message* const* lines = &(*msgTooltip)[0];
    const LevelObjectKind kind = object->Kind;
    const std::string state = std::string(T::kStatePrefix) + (object->Enabled ? T::kOn : T::kOff);
    // With the key held, the usual hints give way to the link hint, which needs a button under the
    // cursor and a chosen link object. Otherwise the list stays empty and nothing is shown.
    if (VorlaEngine::Input::GetKeyInt(kKeyQ))
    {
        if (kind == LevelObjectKind::Button && lvlLinkObject != nullptr)
        {
            Line(lines[2], T::kHintLink, TooltipList);
        }
    }
    else
    {
        if (object->Colorable)
        {
            Line(lines[0], T::kHintColour, TooltipList);
        }
        if (object->Rotatable)
        {
            Line(lines[1], T::kHintRotate, TooltipList);
        }
        if (object->Toggleable || kind == LevelObjectKind::InfoPoint || kind == LevelObjectKind::ButtonLight)
        {
            lines[3]->Text = Managed::NewString(T::kHintToggle);
            switch (kind)
            {
                case LevelObjectKind::InfoPoint:
                    Line(lines[2], T::kHintEditText, TooltipList);
                    break;
                case LevelObjectKind::ButtonLight:
                    Line(lines[2], std::string(T::kStatePrefix) + (object->Enabled ? T::kLightOn : T::kLightOff),
                         TooltipList);
                    break;
                case LevelObjectKind::WaterPipe:
                {
                    // The cast relies on Kind matching the object's real type. A null amount shows
                    // the prefix alone.
                    Managed::String* amount = static_cast<WaterPipe*>(object)->GetAmount();
                    Line(lines[0], std::string(T::kAmountPrefix) + (amount != nullptr ? Managed::ToUtf8(amount) : ""),
                         TooltipList);
                    Line(lines[2], state, TooltipList);
                    break;
                }
                case LevelObjectKind::Critter:
                {
                    // Index 0 is enabled and permanent, 1 enabled only, 2 disabled. A disabled
                    // critter gives 2 even when Permanent is set.
                    const int32_t word = object->Enabled ? (object->Permanent ? 0 : 1) : 2;
                    Line(lines[2], std::string(T::kStatePrefix) + T::kCritterStates[word], TooltipList);
                    const bool facing = object->SpriteEffects != SpriteEffects::None;
                    Line(lines[3], std::string(T::kFacingPrefix) + T::kFacings[facing ? 1 : 0], TooltipList);
                    break;
                }
                case LevelObjectKind::BossBot:
                {
                    // A type read from a file may lie outside the names; it shows without one.
                    const int32_t type = int32_t(static_cast<BossBot*>(object)->BossType);
                    const bool named = type >= 0 && type < T::kBossTypeCount;
                    Line(lines[2], std::string(T::kBossPrefix) + (named ? T::kBossTypes[type] : ""), TooltipList);
                    break;
                }
                case LevelObjectKind::Bullseye:
                case LevelObjectKind::AmmoCreator:
                    // Enabled tells the owner here, not on or off; DrawOverlay uses the same flag
                    // to choose between texP1 and texP2.
                    Line(lines[2], std::string(T::kStatePrefix) + T::kPlayerOwned[object->Enabled ? 1 : 0],
                         TooltipList);
                    break;
                case LevelObjectKind::Bomb:
                    Line(lines[2], T::kHintToggle, TooltipList);
                    break;
                default:
                    Line(lines[2], state, TooltipList);
                    TooltipList->Add(lines[3]);
                    break;
            }
        }
    }
    const int32_t count = TooltipList->Count();
    if (count == 0)
    {
        return;
    }
    TooltipWidth = 0.0f;
    TooltipHeight = 0.0f;
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // Under a visible message box the lines are still measured and placed, but stay hidden.
    const bool boxShown = box != nullptr && box->get_Visible();
    for (int32_t k = 0; k < count; ++k)
    {
        Message* line = (*TooltipList)[k];
        line->Visible = !boxShown;
        const Vector2 size = WidgetDrawing::Measure(line->Font, line->Text);
        TooltipWidth = std::max(TooltipWidth, size.x);
        // The block is as wide as its widest line and as high as the sum of its lines: two lines
        // of 24 give 2 * (24 + 20) = 88.
        TooltipHeight += size.y + kLineSpacing;
        if (!line->OutlineEnabled)
        {
            line->AddOutline(1.0f, MKHUD::cBlack);
        }
    }
    const Rect& r = object->BoundingRect;
    const Rect& screen = MKMain::SCREENAREA;
    // Below the object if the block fits there, otherwise above it. On a screen 720 high, a block
    // of 88 under an object ending at 600 needs 696, so it starts at 608; under one ending at 640
    // it would need 736 and goes above.
    const float top = screen.height() > r.yMax() + TooltipHeight + kTooltipGap ? r.yMax() + kTooltipGap
                                                                               : r.y() - kTooltipGap - TooltipHeight;
    // The same choice sideways: right of the object if there is room, otherwise left.
    const float left = screen.width() > r.xMax() + TooltipWidth + kTooltipGap ? r.xMax() + kTooltipGap
                                                                              : r.x() - kTooltipGap - TooltipWidth;
    const Rect& safe = MKMain::TITLESAFEAREA;
    for (int32_t k = 0; k < count; ++k)
    {
        Message* line = (*TooltipList)[k];
        // Lines share the height evenly, whatever their own heights: with 88 and two lines the
        // offsets are 0 and 44. The count is not zero here because of the return above.
        line->Position = Vector2(left, top + float(k) * TooltipHeight / float(count));
        line->ButtonsAdded = false;
        // Has to run before the clamping below, which reads Dimensions.x.
        line->StoreDimensions();
        if (line->Position.x < safe.x())
        {
            line->Position.x = safe.x();
        }
        else if (line->Position.x > safe.xMax())
        {
            line->Position.x = safe.xMax() - line->Dimensions.x;
        }
    }
}

// The batch keeps the order of the calls, so later items cover earlier ones: the palette lies over
// links and player markers, and the title safe area picture over everything else in this batch.
void MKLevelEditor::DrawOverlay()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    Level* level = LevelCurrent;
    if (LevelObject* picked = lvlActiveObject)
    {
        // The picked object is drawn unrotated and translucent at its exact position, without the
        // rounding used for placed objects.
        DrawObject(picked, Picture(level, picked->TextureID), picked->get_Position(), MKHUD::cTranslucent, 0.0f,
                   picked->Scale, SpriteEffects::None, 1.0f);
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    if (lvlLinkObject != nullptr && VorlaEngine::Input::GetKeyInt(kKeyQ) && texButtonLinkSelect != nullptr)
    {
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            LevelObject* object = (*objects)[i];
            if (object == nullptr || object->Kind != LevelObjectKind::Button)
            {
                continue;
            }
            // A quarter turn back, because a button at rotation 0 faces up and y grows downwards.
            // Rotation 0 puts the marker at offset (0, -16), a rotation of 90 degrees at (16, 0).
            const float angle = object->Rotation - 90.0f * kDegrees;
            const Vector2 p = object->get_Position();
            batch->Draw(texButtonLinkSelect, Vector2(p.x + 16.0f * std::cos(angle), p.y + 16.0f * std::sin(angle)),
                        static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f, MKIngame::vec64, 1.0f,
                        SpriteEffects::None, 0.9f);
        }
    }
    DrawLinks();

    if (level->RulesetType == RulesetType::Multiplayer)
    {
        // Puts the picture at the middle of the object's right edge. Null objects and textures are
        // accepted, so the calls below can pass on a failed Fetch directly.
        const auto marker = [&](LevelObject* object, VorlaEngine::Texture2D* texture)
        {
            if (object == nullptr || texture == nullptr)
            {
                return;
            }
            const Rect& r = object->BoundingRect;
            MP_PlayerPointer = Vector2(r.xMax(), r.center().y);
            batch->Draw(texture, MP_PlayerPointer, static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f,
                        MP_PlayerPointerOrigin, 1.0f, SpriteEffects::None, 1.0f);
        };
        // A negative id means that no object is assigned, so the search is skipped.
        marker(level->MP_TargetPlayer1 >= 0 ? Fetch(level->MP_TargetPlayer1) : nullptr, texP1);
        marker(level->MP_Elevator1 >= 0 ? Fetch(level->MP_Elevator1) : nullptr, texP1);
        marker(level->MP_TargetPlayer2 >= 0 ? Fetch(level->MP_TargetPlayer2) : nullptr, texP2);
        marker(level->MP_Elevator2 >= 0 ? Fetch(level->MP_Elevator2) : nullptr, texP2);
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            LevelObject* object = (*objects)[i];
            if (object != nullptr &&
                (object->Kind == LevelObjectKind::Bullseye || object->Kind == LevelObjectKind::AmmoCreator))
            {
                marker(object, object->Enabled ? texP2 : texP1);
            }
        }
    }

    if (msgNextObjects != nullptr)
    {
        // Shown from 28 available objects on, and only while the icon window is open.
        msgNextObjects->Visible = IconWindowOpen && iAvailableObjects > ObjectsPerPage - 1;
    }
    if (IconWindowOpen)
    {
        DrawPalette();
    }
    if (texTSA_720p != nullptr)
    {
        batch->Draw(texTSA_720p, rectTSA_720p, MKHUD::cWhite);
    }
}

// Joins each object to its activator with a red corner: a horizontal bar at the object's height,
// then a vertical bar at the activator's x. From (100, 200) to an activator at (300, 120), the
// bars are 200 wide at y 200 and 80 high at x 300, starting at y 120.
void MKLevelEditor::DrawLinks()
{
    Managed::List<LevelObject*>* objects = LevelCurrent->ListAllObjects;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* g = (*objects)[i];
        // An Activator of 0 means the object has no link.
        if (g == nullptr || g->Activator == 0)
        {
            continue;
        }
        tempActivator = nullptr;
        for (int32_t j = 0; j < objects->Count() && tempActivator == nullptr; ++j)
        {
            LevelObject* candidate = (*objects)[j];
            if (candidate != nullptr && candidate->UniqueID == g->Activator)
            {
                tempActivator = candidate;
            }
        }
        // An id that matches no object in the list draws no line.
        if (tempActivator == nullptr)
        {
            continue;
        }
        const Vector2 pg = g->get_Position();
        const Vector2 pa = tempActivator->get_Position();
        if (pg.x != pa.x)
        {
            xRect = Rect(std::trunc(std::min(pg.x, pa.x)), std::trunc(pg.y), std::fabs(std::trunc(pa.x - pg.x)), 2.0f);
        }
        else
        {
            // Both share one x, so there is no horizontal bar, but the rectangle still has to
            // carry that x for the vertical bar below.
            xRect = Rect(std::trunc(pg.x), std::trunc(pg.y), 1.0f, 1.0f);
        }
        if (xRect.width() != 0.0f)
        {
            WidgetDrawing::Fill(xRect, MKHUD::cRed);
        }
        // Cleared so that a pair at equal height does not draw the vertical bar of the pair before
        // it.
        yRect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
        if (pg.y != pa.y)
        {
            // The bar's far end is the activator's side: its right end if the activator lies to
            // the right, otherwise its left.
            const float x = pg.x < pa.x ? xRect.xMax() : xRect.x();
            yRect = Rect(x, std::trunc(std::min(pg.y, pa.y)), 2.0f, std::fabs(std::trunc(pg.y - pa.y)));
        }
        if (yRect.height() != 0.0f)
        {
            WidgetDrawing::Fill(yRect, MKHUD::cRed);
        }
    }
}

// Works in two passes, all cells first and then the icons, so an icon larger than its cell is not
// covered by the neighbouring cell.
void MKLevelEditor::DrawPalette()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (rectIcon == nullptr)
    {
        return;
    }
    // Page 0 covers slots 0 to 27 and page 1 slots 28 to 55, cut off at the number of rectangles.
    const int32_t first = Page * ObjectsPerPage;
    const int32_t last = std::min(first + ObjectsPerPage, rectIcon->Length());
    for (int32_t k = first; k < last; ++k)
    {
        const Rect cell = (*rectIcon)[k];
        const bool over = Extensions::MyExtensions::Contains2(cell, MKMain::MousePoint);
        // The fill is inset by 8 on each side, so a cell of 128 gets a fill of 112, and it turns
        // white under the cursor.
        WidgetDrawing::Fill(Rect(cell.x() + 8.0f, cell.y() + 8.0f, cell.width() - 16.0f, cell.height() - 16.0f),
                            over ? MKHUD::cWhite : MKHUD::cGray);
        if (MKMain::texDebugShape != nullptr)
        {
            batch->Draw(MKMain::texDebugShape, cell, MKHUD::cWhite);
        }
    }
    for (int32_t k = first; k < last; ++k)
    {
        const Rect cell = (*rectIcon)[k];
        iconWindowCenter = cell.center();
        // Slots without an available template keep their empty cell.
        if (k >= iAvailableObjects || iconLvlObject == nullptr || k >= iconLvlObject->Length() ||
            (*iconLvlObject)[k] == nullptr)
        {
            continue;
        }
        const bool over = Extensions::MyExtensions::Contains2(cell, MKMain::MousePoint);
        iconWindowColor = over ? MKHUD::cWhite : MKHUD::cTranslucent;
        if (over && iconLvlMsg != nullptr && k < iconLvlMsg->Length() && (*iconLvlMsg)[k] != nullptr)
        {
            (*iconLvlMsg)[k]->Visible = true;
        }
        LevelObject* icon = (*iconLvlObject)[k];
        // The offset and scale used here are the template's palette values, separate from the
        // Position and Scale used for placed objects.
        const Vector2 at(iconWindowCenter.x + icon->PositionOffsetLE.x, iconWindowCenter.y + icon->PositionOffsetLE.y);
        DrawObject(icon, Picture(LevelCurrent, icon->TextureID), at, iconWindowColor, 0.0f, icon->ScaleLevelEditor,
                   SpriteEffects::None, 1.0f);
    }
}
} // namespace Game
