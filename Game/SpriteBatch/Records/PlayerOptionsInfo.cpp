/*
 * Holds the default player options, the index-based access to the key bindings, and the
 * registration of the type. GetKey and SetKey both go through Slot, which alone fixes which index
 * means which action.
 */
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
namespace
{
// The engine's key codes of the default bindings.
constexpr VorlaEngine::KeyCode Key(int32_t code)
{
    return static_cast<VorlaEngine::KeyCode>(code);
}
} // namespace

// Writes all twelve fields, so calling it on an object already in use resets it completely.
void PlayerOptionsInfo::Construct(PlayerOptionsInfo* self)
{
    self->FullScreen = false;
    self->Resolution = Point(1, 3);
    self->MouseSensitivity = 4.0f;
    self->BloomEnabled = false;
    self->KeyLeft = Key(97);
    self->KeyRight = Key(100);
    self->KeyHold = Key(115);
    self->KeyPreview = Key(113);
    self->KeyGhost = Key(101);
    self->KeyEndLevel = Key(102);
    self->KeyRestartLevel = Key(114);
    self->KeyPrecision = Key(32);
}

PlayerOptionsInfo* PlayerOptionsInfo::New()
{
    auto* options = reinterpret_cast<PlayerOptionsInfo*>(Managed::NewObject(Managed::ClassOf<PlayerOptionsInfo>()));
    if (options != nullptr)
    {
        Construct(options);
    }
    return options;
}

// The table's order is not the order of the fields: KeyPrecision is declared last but has index 3.
// The pointer leads into this object, so writing through it changes the binding itself.
VorlaEngine::KeyCode* PlayerOptionsInfo::Slot(int32_t i)
{
    VorlaEngine::KeyCode* const slots[kActionCount] = {&KeyLeft,    &KeyRight, &KeyHold,     &KeyPrecision,
                                                       &KeyPreview, &KeyGhost, &KeyEndLevel, &KeyRestartLevel};
    return i >= 0 && i < kActionCount ? slots[i] : nullptr;
}

VorlaEngine::KeyCode PlayerOptionsInfo::GetKey(int32_t i) const
{
    // Slot is not const, hence the cast; the slot is only read here. GetKey(3) gives KeyPrecision,
    // while GetKey(-1) and GetKey(8) both fall back to KeyLeft.
    VorlaEngine::KeyCode* slot = const_cast<PlayerOptionsInfo*>(this)->Slot(i);
    return i >= 1 && slot != nullptr ? *slot : KeyLeft;
}

// Index 0 does write KeyLeft. Other actions are not checked, so one key can end up bound to two of
// them. After SetKey(8, key) nothing has changed, and GetKey(8) still answers KeyLeft.
void PlayerOptionsInfo::SetKey(int32_t i, VorlaEngine::KeyCode key)
{
    if (VorlaEngine::KeyCode* slot = Slot(i))
    {
        *slot = key;
    }
}

namespace
{
using O = PlayerOptionsInfo;

// Fields are registered in the order of their declaration, which is the element order of the
// options file; keep the two lists alike. CustomCritters is registered only as a pair of methods,
// so it adds no element.
Managed::Class* const s_PlayerOptionsInfo = Managed::ClassBuilder<O>(kGameImage, "Game", "PlayerOptionsInfo")
                                                .Field<&O::FullScreen>("FullScreen")
                                                .Field<&O::Resolution>("Resolution")
                                                .Field<&O::MouseSensitivity>("MouseSensitivity")
                                                .Field<&O::BloomEnabled>("BloomEnabled")
                                                .Field<&O::KeyLeft>("KeyLeft")
                                                .Field<&O::KeyRight>("KeyRight")
                                                .Field<&O::KeyHold>("KeyHold")
                                                .Field<&O::KeyPreview>("KeyPreview")
                                                .Field<&O::KeyGhost>("KeyGhost")
                                                .Field<&O::KeyEndLevel>("KeyEndLevel")
                                                .Field<&O::KeyRestartLevel>("KeyRestartLevel")
                                                .Field<&O::KeyPrecision>("KeyPrecision")
                                                .Constructor<&O::Construct>()
                                                .Method<&O::get_CustomCritters>("get_CustomCritters")
                                                .Method<&O::set_CustomCritters>("set_CustomCritters")
                                                .Method<&O::GetKey>("GetKey")
                                                .Method<&O::SetKey>("SetKey")
                                                .Register();
} // namespace
} // namespace Game
