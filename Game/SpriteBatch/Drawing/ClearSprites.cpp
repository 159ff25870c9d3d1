/*
 * Returns the drawing pools to their starting state on every update, so that drawing can take
 * sprites, materials, text slots and quads from the beginning again. ManuallyClear does the reset;
 * Update runs it and then blurs the clickable messages under the mouse. To keep the sweep short,
 * set_AvailableSprite records how far into the holder list the handing out has gone, and
 * ManuallyClear visits only that part while the list is unchanged.
 */
#include "Game/SpriteBatch/Drawing/ClearSprites.h"

#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Renderer.h"

#include <algorithm>

namespace Game
{
ClearSprites* ClearSprites::Instance = nullptr;

void ClearSprites::Construct(ClearSprites* self)
{
    self->BeginIncrement = 20.0f;
    self->IndividualIncrement = 0.25f;
    self->TextIncrement = 1.0f;
    self->m_HoldersHandedOut = 0;
    self->m_ClearedList = nullptr;
    // No list has this count, so the first clear of an existing holder list sweeps all of it.
    self->m_ClearedCount = -1;
}

void ClearSprites::set_AvailableSprite(int32_t value)
{
    availableSprite = value;
    // Running past the last holder starts again at 0, and from then on every holder counts as
    // handed out. With 100 holders, a value of 100 stores 0 and sets the mark to 100.
    if (SpriteHolder::Holders != nullptr && value >= SpriteHolder::Holders->Count())
    {
        availableSprite = 0;
        m_HoldersHandedOut = SpriteHolder::Holders->Count();
    }
    // The mark must not follow the index down after a wrap: the holders at the far end are still
    // in use until the next clear.
    m_HoldersHandedOut = std::max(m_HoldersHandedOut, value);
}

void ClearSprites::Awake()
{
    // The latest component to awake becomes the shared instance.
    Instance = this;
}

void ClearSprites::ManuallyClear()
{
    if (SpriteHolder::Holders != nullptr)
    {
        const int32_t count = SpriteHolder::Holders->Count();
        // The mark can be relied on only for the list swept last time at the same length. A
        // replaced or resized list may hold enabled renderers beyond it, so all of it is swept.
        const bool sameList = SpriteHolder::Holders == m_ClearedList && count == m_ClearedCount;
        // With 500 holders of which 40 were handed out, only the first 40 are visited.
        const int32_t end = sameList ? std::min(m_HoldersHandedOut, count) : count;
        for (int32_t i = 0; i < end; ++i)
        {
            VorlaEngine::SpriteRenderer* renderer = (*SpriteHolder::Holders)[i]->SpriteRenderer;
            if (renderer != nullptr && renderer->get_enabled())
            {
                renderer->set_enabled(false);
            }
        }
        // Kept for the comparison above; the list is not read through this pointer.
        m_ClearedList = SpriteHolder::Holders;
        m_ClearedCount = count;
    }
    // Zeroed directly, and only after the sweep has used it: the setter called next takes the
    // larger of the old mark and 0, so it would not bring the mark down.
    m_HoldersHandedOut = 0;
    set_AvailableSprite(0);
    SpriteBatch::iBeginCalls = 0;
    if (MainCamera::Instance != nullptr && MainCamera::Instance->Camera != nullptr)
    {
        // The depth value restarts one unit inside the far plane: a far plane of 1000 gives 999.
        // Without a camera it keeps its previous value.
        fCurrentIncrement = MainCamera::Instance->Camera->get_farClipPlane() - 1.0f;
    }
    if (SpriteBatch2::Instance != nullptr && SpriteBatch2::Instance->iAvailableMaterial != nullptr)
    {
        Managed::ArrayOf<int32_t>* counters = SpriteBatch2::Instance->iAvailableMaterial;
        for (int32_t i = 0; i < counters->Length(); ++i)
        {
            (*counters)[i] = 0;
        }
    }
    if (DynamicTexter::Instance != nullptr)
    {
        DynamicTexter::Instance->ClearTextSlots();
    }
    AvailableQuad = 0;
    // Quads have no mark of how many were used, so the whole list is switched off. Empty entries
    // are passed over.
    if (SpriteBatch2::TexQuadRenderers != nullptr)
    {
        for (int32_t i = 0; i < SpriteBatch2::TexQuadRenderers->Count(); ++i)
        {
            if (VorlaEngine::MeshRenderer* renderer = (*SpriteBatch2::TexQuadRenderers)[i])
            {
                renderer->set_enabled(false);
            }
        }
    }
}

void ClearSprites::Update()
{
    // Clearing has to come before the blur pass, or it would wipe whatever DrawBlur takes from the
    // pools.
    ManuallyClear();
    // Reset ahead of the early return, so a message the mouse has left, or one from an emptied
    // list, does not linger here.
    BlurredMessage = nullptr;
    if (MKMain::GameState == GameState::Setup || MKMain::MKHUD == nullptr || MKHUD::MessageList == nullptr ||
        MKHUD::MessageList->Count() == 0)
    {
        return;
    }
    Managed::List<Message*>* messages = MKHUD::MessageList;
    // The loop does not stop at the first hit: where messages overlap, each one under the mouse is
    // blurred and BlurredMessage ends as the last of them in the list.
    for (int32_t i = 0; i < messages->Count(); ++i)
    {
        Message* message = (*messages)[i];
        if (message != nullptr && message->Visible && message->get_IsClickable() &&
            Extensions::MyExtensions::Contains2(message->get_ClickZone(), MKMain::MousePoint))
        {
            BlurredMessage = message;
            MKMain::MKHUD->DrawBlur(message);
        }
    }
}

namespace
{
using C = ClearSprites;

// The sweep's own bookkeeping, the mark and the remembered list and count, is not among the
// registered fields.
Managed::Class* const s_ClearSprites = Managed::ClassBuilder<C>(kGameImage, "Game", "ClearSprites")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<C*>("Instance", &C::Instance)
                                           .Field<&C::availableSprite>("availableSprite", Managed::kFieldPrivate)
                                           .Field<&C::BeginIncrement>("BeginIncrement")
                                           .Field<&C::IndividualIncrement>("IndividualIncrement")
                                           .Field<&C::TextIncrement>("TextIncrement")
                                           .Field<&C::fCurrentIncrement>("fCurrentIncrement")
                                           .Field<&C::AvailableQuad>("AvailableQuad")
                                           .Field<&C::BlurredMessage>("BlurredMessage")
                                           .Constructor<&C::Construct>()
                                           .Method<&C::get_AvailableSprite>("get_AvailableSprite")
                                           .Method<&C::set_AvailableSprite>("set_AvailableSprite")
                                           .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&C::ManuallyClear>("ManuallyClear")
                                           .Register();
} // namespace
} // namespace Game
