#include "Game/SpriteBatch/Drawing/GameExecutionOrder.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cstring>

namespace Game
{
namespace
{
struct ClassOrder
{
    const char* className;
    int32_t order;
};

// The pool clears itself before the shell's frame update draws into it; the HUD reads the state the
// shell set this frame, and its state check reads OldState, which the input manager writes after it.
constexpr ClassOrder kExecutionOrders[] = {
    {"ClearSprites", -100}, {"Transition", -50}, {"MKMain", 0}, {"MKHUD", 50}, {"InputManager", 100},
};

MonoScript* FindKnownScript(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return nullptr;
    }
    for (int32_t id : manager->GetScripts())
    {
        auto* script = dynamic_cast<MonoScript*>(DereferenceInstanceID(id));
        if (script != nullptr && script->GetClass() == klass)
        {
            return script;
        }
    }
    return nullptr;
}
} // namespace

int32_t GameExecutionOrderOf(const char* className)
{
    if (className == nullptr)
    {
        return 0;
    }
    for (const ClassOrder& entry : kExecutionOrders)
    {
        if (std::strcmp(entry.className, className) == 0)
        {
            return entry.order;
        }
    }
    return 0;
}

MonoScript* EnsureGameScript(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        return nullptr;
    }
    if (MonoScript* known = FindKnownScript(klass))
    {
        return known;
    }
    MonoScript* script = CreateMonoScriptForClass(klass);
    if (script != nullptr)
    {
        script->SetExecutionOrder(GameExecutionOrderOf(GetScriptingClassName(klass)));
    }
    return script;
}
} // namespace Game
