/*
 * Draws text by reusing a fixed pool of text-mesh objects. Start builds the slots, each DrawText
 * fills and shows the next one, and ClearTextSlots hides the shown ones and returns to slot 0. The
 * depth of a text comes from the counter in ClearSprites, which DrawText also moves on, so texts
 * and other users of that counter share one draw order. SetTextLayer and SetRichText leave state
 * behind that the following DrawText calls read, so they must come before the text they are meant
 * for.
 */
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"

#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Drawing/TextNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <string>

namespace Game
{
DynamicTexter* DynamicTexter::Instance = nullptr;

namespace
{
// A frame with more texts than slots draws its first ones over again; said once a run.
bool s_ReportedFullPool = false;
// The flag lives outside the object, so making a new DynamicTexter does not bring the warning
// back; this callback does.
const GameStaticsReset s_PoolReset([] { s_ReportedFullPool = false; });

VorlaEngine::GameObject* NewGameObject(const char* name)
{
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, Managed::NewString(name));
    return object;
}
} // namespace

void DynamicTexter::Construct(DynamicTexter* self)
{
    // Start reads this as the number of slots to build, so a change made after Start adds none;
    // wrapping goes by the lists' length instead.
    self->TextPool = 128;
    self->TextTransforms = Managed::NewList<VorlaEngine::Transform*>();
    self->TextMeshes = Managed::NewList<VorlaEngine::TextMesh*>();
    self->TextRenderers = Managed::NewList<VorlaEngine::MeshRenderer*>();
    self->TextGameObjs = Managed::NewList<VorlaEngine::GameObject*>();
    self->iNextLayer = -1;
    self->bRichText = true;
    self->m_DrawnSlots = 0;
}

void DynamicTexter::set_AvailableText(int32_t value)
{
    // With 128 slots, 127 is kept and 128 becomes 0.
    availableText = value >= TextMeshes->Count() ? 0 : value;
}

void DynamicTexter::Awake() {}

void DynamicTexter::Start()
{
    Instance = this;
    TextContainer = NewGameObject(TextNames::kTextContainer);
    VorlaEngine::Transform* container = TextContainer->get_transform();
    // Each pass adds exactly one entry to each of the four lists. DrawText and ClearTextSlots use
    // one index for all of them, so an entry skipped in one list would pair a text with another
    // slot's transform or renderer.
    for (int32_t i = 0; i < TextPool; ++i)
    {
        VorlaEngine::GameObject* object = NewGameObject(TextNames::kTextSlot);
        TextGameObjs->Add(object);
        VorlaEngine::Transform* transform = object->get_transform();
        TextTransforms->Add(transform);
        transform->set_parent(container);
        auto* mesh = object->AddComponent<VorlaEngine::TextMesh>();
        mesh->set_font(DefaultFont);
        mesh->set_text(Managed::NewString(TextNames::kInitialText));
        TextMeshes->Add(mesh);
        // The renderer is fetched, not added, so the text mesh has to be added first and bring it
        // along.
        auto* renderer = object->GetComponent<VorlaEngine::MeshRenderer>();
        renderer->set_material(FontMaterial);
        renderer->set_receiveShadows(false);
        renderer->set_castShadows(false);
        // Slots start hidden, otherwise the initial text would show until the first clear.
        renderer->set_enabled(false);
        TextRenderers->Add(renderer);
    }
    if (TestStyle != nullptr)
    {
        TestStyle->set_font(DefaultFont);
        TestStyle->set_fontSize(TextNames::kTestStyleFontSize);
    }
    VorlaEngine::Debug::Log(Managed::NewString(TextNames::kTextPoolReadyLog));
}

// The last call before a text wins, and a lasting call also cancels a pending Once. After a Once
// layer is used the value falls back to -1, not to a lasting layer set earlier.
void DynamicTexter::SetTextLayer(int32_t iLayer, DrawPersistence persistence)
{
    iNextLayer = iLayer;
    bResetLayer = persistence == DrawPersistence::Once;
}

// A text drawn with Once always leaves rich text on, even if an earlier lasting call had switched
// it off.
void DynamicTexter::SetRichText(bool richText, DrawPersistence persistence)
{
    bRichText = richText;
    bResetRichText = persistence == DrawPersistence::Once;
}

void DynamicTexter::DrawText(SpriteFont* font, Managed::String* str, VorlaEngine::Vector2 pos, VorlaEngine::Color color,
                             float, VorlaEngine::Vector2, float, SpriteEffects, float layer)
{
    // Checked before a slot is taken or a one-time switch is used up, so the next valid text still
    // gets both.
    if (font == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const int32_t k = availableText;
    // Slot 0 comes up both after a clear and after a wrap; the drawn count tells them apart. With
    // 128 slots, the 129th text finds k at 0 and m_DrawnSlots at 128, while the first text after a
    // clear finds 0 and 0.
    if (k == 0 && m_DrawnSlots >= TextMeshes->Count() && !s_ReportedFullPool)
    {
        s_ReportedFullPool = true;
        VorlaEngine::Debug::LogWarning(Managed::NewString("DynamicTexter: more texts than the " +
                                                          std::to_string(TextMeshes->Count()) +
                                                          " text slots in one frame; the first ones are drawn over"));
    }
    testTextMesh = (*TextMeshes)[k];
    const VorlaEngine::Vector2 m = SpriteBatch::ScreenScale();
    // The size follows the horizontal scale only and the cast drops the fraction: size 15 at scale
    // 1.5 gives 22.5, so 22.
    testTextMesh->set_fontSize(static_cast<int32_t>(static_cast<float>(font->Size) * m.x));
    // Set before the text so the slot lays its text out once, as markup or as plain characters.
    testTextMesh->set_richText(bRichText);
    testTextMesh->set_text(str);
    testTextMesh->set_characterSize(10.0f);
    ClearSprites* pool = ClearSprites::Instance;
    const float depth = pool != nullptr ? pool->fCurrentIncrement : 0.0f;
    // Positions count down from the top while world y counts up, hence the flip: at height 720 and
    // scale 1.5, a y of 100 lands at 720 - 150 = 570.
    tempVec3 = VorlaEngine::Vector3(m.x * pos.x, float(VorlaEngine::Screen::get_height()) - m.y * pos.y, depth - layer);
    testTextMesh->set_color(color);
    (*TextTransforms)[k]->set_position(tempVec3);
    (*TextRenderers)[k]->set_enabled(true);
    if (iNextLayer >= 0)
    {
        (*TextGameObjs)[k]->set_layer(iNextLayer);
    }
    // Must follow the layer assignment above, or a Once layer would be gone before its text used
    // it.
    if (bResetLayer)
    {
        bResetLayer = false;
        iNextLayer = -1;
    }
    if (bResetRichText)
    {
        bResetRichText = false;
        bRichText = true;
    }
    // The maximum matters after a wrap: k + 1 is 1 again then, and storing that alone would leave
    // slots 1 to 127 shown at the next clear.
    m_DrawnSlots = std::max(m_DrawnSlots, k + 1);
    set_AvailableText(k + 1);
    if (pool != nullptr)
    {
        // Taking the layer off as well keeps the next draw below this one. With the counter at 10,
        // a layer of 0.5 and a TextIncrement of 0.25, this text sits at 9.5 and the counter moves
        // to 9.25.
        pool->fCurrentIncrement -= pool->TextIncrement + layer;
    }
}

void DynamicTexter::ClearTextSlots()
{
    const int32_t drawn = std::min(m_DrawnSlots, TextRenderers->Count());
    // Zeroed together with the slot index below; DrawText needs both at 0 to see a fresh frame
    // instead of a full pool.
    m_DrawnSlots = 0;
    for (int32_t k = 0; k < drawn; ++k)
    {
        VorlaEngine::MeshRenderer* renderer = (*TextRenderers)[k];
        if (renderer != nullptr && renderer->get_enabled())
        {
            renderer->set_enabled(false);
            (*TextGameObjs)[k]->set_layer(0);
        }
    }
    set_AvailableText(0);
}

namespace
{
using D = DynamicTexter;

// Registers the class with the managed side under these literal names, so renaming a C++ member
// does not rename it there. The private flags apply to the managed view only, and m_DrawnSlots is
// not exposed.
Managed::Class* const s_DynamicTexter = Managed::ClassBuilder<D>(kGameImage, "Game", "DynamicTexter")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<D*>("Instance", &D::Instance)
                                            .Field<&D::TextContainer>("TextContainer")
                                            .Field<&D::DefaultFont>("DefaultFont")
                                            .Field<&D::FontMaterial>("FontMaterial")
                                            .Field<&D::TextPool>("TextPool")
                                            .Field<&D::TextTransforms>("TextTransforms")
                                            .Field<&D::TextMeshes>("TextMeshes")
                                            .Field<&D::TextRenderers>("TextRenderers")
                                            .Field<&D::TextGameObjs>("TextGameObjs")
                                            .Field<&D::availableText>("availableText", Managed::kFieldPrivate)
                                            .Field<&D::TestStyle>("TestStyle")
                                            .Field<&D::iNextLayer>("iNextLayer", Managed::kFieldPrivate)
                                            .Field<&D::bResetLayer>("bResetLayer", Managed::kFieldPrivate)
                                            .Field<&D::bRichText>("bRichText", Managed::kFieldPrivate)
                                            .Field<&D::bResetRichText>("bResetRichText", Managed::kFieldPrivate)
                                            .Field<&D::testTextMesh>("testTextMesh", Managed::kFieldPrivate)
                                            .Field<&D::tempVec3>("tempVec3", Managed::kFieldPrivate)
                                            .Constructor<&D::Construct>()
                                            .Method<&D::get_AvailableText>("get_AvailableText")
                                            .Method<&D::set_AvailableText>("set_AvailableText")
                                            .Method<&D::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&D::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&D::SetTextLayer>("SetTextLayer")
                                            .Method<&D::SetRichText>("SetRichText")
                                            .Method<&D::DrawText>("DrawText")
                                            .Method<&D::ClearTextSlots>("ClearTextSlots")
                                            .Register();
} // namespace
} // namespace Game
