// The texture of a script-side WWW: apart from the transfer's other calls so that only programs
// that have textures link it.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Web/Bindings/WWWBindingSupport.h"
#include "Runtime/Web/WWW.h"

namespace
{
// A new texture holding the downloaded image; before the download ends, and for bytes that are no
// image, the 8 x 8 error image.
ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, bool markNonReadable)
{
    const bool done = GetLiveWWW(self).IsDone();
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    texture->Reset();
    texture->AfterLoad(4);
    if (!done)
    {
        texture->LoadImage(nullptr, 0, false, markNonReadable);
    }
    else
    {
        // Looked up again: the transfer may have been disposed meanwhile.
        WWW& www = GetLiveWWW(self);
        texture->LoadImage(www.GetData(), www.GetSize(), false, markNonReadable);
    }
    return GetOrCreateScriptingWrapper(texture);
}

InternalCallRegistration s_GetTexture("VorlaEngine.WWW::GetTexture", &WWW_GetTexture);
} // namespace
