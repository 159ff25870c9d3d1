/*
 * Destroys engine objects in the way that suits the current mode, immediately or through
 * Object::Destroy. Both helpers accept null and do nothing with it.
 */
#include "ScriptAPI/UI/Misc.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
void Misc::Destroy(Object* obj)
{
    if (obj == nullptr)
    {
        return;
    }
    if (!Application::get_isPlaying())
    {
        Object::DestroyImmediate(obj);
        return;
    }
    // A game object leaves its parent first, so code walking the old parent's children no longer
    // meets it after this call.
    if (Managed::IsInstanceOf(obj->AsObject(), Managed::ClassOf<GameObject>()))
    {
        static_cast<GameObject*>(obj)->get_transform()->set_parent(nullptr);
    }
    Object::Destroy(obj);
}

// Goes by editor or player, not by play mode as Destroy does, and does not detach a game object.
// Outside the editor it falls back to Object::Destroy, so callers should drop their pointer, as
// Mask::ClearCachedMaterial does.
void Misc::DestroyImmediate(Object* obj)
{
    if (obj == nullptr)
    {
        return;
    }
    if (Application::get_isEditor())
    {
        Object::DestroyImmediate(obj);
    }
    else
    {
        Object::Destroy(obj);
    }
}

namespace
{
Managed::Class* const s_Misc = Managed::ClassBuilder<Misc>(kUIImage, "VorlaEngine.UI", "Misc")
                                   .StaticClass()
                                   .Method<&Misc::Destroy>("Destroy")
                                   .Method<&Misc::DestroyImmediate>("DestroyImmediate")
                                   .Register();
} // namespace
} // namespace VorlaEngine::UI
