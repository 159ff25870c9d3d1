#include "Game/Scene/Play/PhysObject2.h"

#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Physics2D.h"

#include <string_view>

namespace Game::Scene
{
namespace
{
const Managed::Method* BaseMethod(std::string_view name)
{
    for (const Managed::Method* method : Managed::ClassOf<PhysObject2>()->methods)
    {
        if (method->name == name && method->GetParamCount() == 0)
        {
            return method;
        }
    }
    return nullptr;
}

// True when the object's class overrides `base`; the override has then run.
bool RunOverride(PhysObject2* self, const Managed::Method* base)
{
    const Managed::Method* method = base != nullptr ? Managed::GetVirtualMethod(self->AsObject(), base) : nullptr;
    if (method == nullptr || method == base)
    {
        return false;
    }
    Managed::CallMethod(method, self, nullptr);
    return true;
}
} // namespace

void PhysObject2::SelectionStart(PhysObject2* po)
{
    Present(Target2::Instance)->DragObject = po;
}

void PhysObject2::SelectionEnd()
{
    static const Managed::Method* const base = BaseMethod("SelectionEnd");
    if (!RunOverride(this, base))
    {
        BaseSelectionEnd();
    }
}

void PhysObject2::Flick()
{
    static const Managed::Method* const base = BaseMethod("Flick");
    if (!RunOverride(this, base))
    {
        BaseFlick();
    }
}

void PhysObject2::LateSelectionEnd() {}

namespace
{
using P = PhysObject2;

Managed::Class* const s_PhysObject2 = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PhysObject2")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&P::Rigidbody>("Rigidbody")
                                          .Field<&P::Collider>("Collider")
                                          .Field<&P::BoxCollider>("BoxCollider")
                                          .Field<&P::IsGrounded>("IsGrounded")
                                          .Method<&P::SelectionStart>("SelectionStart")
                                          .VirtualMethod<&P::BaseSelectionEnd>("SelectionEnd")
                                          .VirtualMethod<&P::BaseFlick>("Flick")
                                          .Method<&P::LateSelectionEnd>("LateSelectionEnd")
                                          .Register();
} // namespace
} // namespace Game::Scene
