/*
 * Forwards the cursor's visibility and lock mode to native code and registers the static class and
 * its enum with the managed runtime. No state is kept here, so each set call goes straight
 * through.
 */
#include "ScriptAPI/Engine/Cursor.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_SetVisible("VorlaEngine.Cursor::set_visible(System.Boolean)");
constinit Managed::InternalCallSite s_SetLockState("VorlaEngine.Cursor::set_lockState(VorlaEngine.CursorLockMode)");
} // namespace

void Cursor::set_visible(bool value)
{
    s_SetVisible.Get<void(bool)>()(value);
}

void Cursor::set_lockState(CursorLockMode value)
{
    // Sent as a 32-bit integer, the enum's underlying type, although the site's signature names
    // the enum.
    s_SetLockState.Get<void(int32_t)>()(static_cast<int32_t>(value));
}

namespace
{
Detail::EnumMember<CursorLockMode> s_LockModeMembers[] = {
    {"None", CursorLockMode::None},
    {"Locked", CursorLockMode::Locked},
    {"Confined", CursorLockMode::Confined},
};

Managed::Class* const s_CursorLockMode = Detail::RegisterEnum("VorlaEngine", "CursorLockMode", s_LockModeMembers);

// Registered as a static class: both members are static functions, so neither call passes an
// instance.
Managed::Class* const s_Cursor = Managed::ClassBuilder<Cursor>(kEngineImage, "VorlaEngine", "Cursor")
                                     .StaticClass()
                                     .Method<&Cursor::set_visible>("set_visible")
                                     .Method<&Cursor::set_lockState>("set_lockState")
                                     .Register();
} // namespace
} // namespace VorlaEngine
