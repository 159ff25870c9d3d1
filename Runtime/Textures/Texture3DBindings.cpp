/*
 * Connects script calls to native textures: creating, filling and uploading a volume, and fetching
 * the built-in white texture. A script creates a volume first, which also uploads its initial
 * fill; later SetPixels calls change only the CPU copy until Apply sends it to the GPU.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

// The internal calls of the script-side Texture3D class and the built-in white texture.
namespace
{
void Texture3D_Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t depth, int32_t format,
                               bool mipmap)
{
    if (mono == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    auto* texture = static_cast<Texture3D*>(CreateObjectByClassID(Texture3D::kClassID, 0, kMemTexture));
    // The half-made texture is deleted before the raise, since no wrapper refers to it yet. The
    // code below relies on the raise not returning.
    if (texture == nullptr || !texture->InitTexture(width, height, depth, format, mipmap))
    {
        if (texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
        RaiseVorlaException("%s", "Failed to create texture because of invalid parameters.");
    }
    texture->AfterLoad(4);
    // Connected last, so the script object is only ever tied to a texture that was initialised.
    ConnectScriptingWrapper(mono, *texture);
}

void Texture3D_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture3D& texture = ResolveSelfAs<Texture3D>(self);
    // A null array becomes a count of 0 with null elements, which Texture3D::SetPixels ignores.
    // The element address is requested only when element 0 exists.
    const int32_t count = colors != nullptr ? GetScriptingArrayLength(colors) : 0;
    const ColorRGBAf* elements =
        count > 0 ? static_cast<const ColorRGBAf*>(GetScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBAf)))
                  : nullptr;
    texture.SetPixels(count, elements, mipLevel);
}

void Texture3D_Apply(ScriptingObjectPtr self, bool updateMipmaps)
{
    ResolveSelfAs<Texture3D>(self).Apply(updateMipmaps);
}

ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    return GetOrCreateScriptingWrapper(GetBuiltinWhiteTexture());
}

// Each string names the script method that its function serves, so renaming either side means
// changing both.
InternalCallRegistration s_Texture3DCreate("VorlaEngine.Texture3D::Internal_Create", &Texture3D_Internal_Create);
InternalCallRegistration s_Texture3DSetPixels("VorlaEngine.Texture3D::SetPixels", &Texture3D_SetPixels);
InternalCallRegistration s_Texture3DApply("VorlaEngine.Texture3D::Apply", &Texture3D_Apply);
InternalCallRegistration s_Texture2DWhiteTexture("VorlaEngine.Texture2D::get_whiteTexture",
                                                 &Texture2D_get_whiteTexture);
} // namespace
