#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

// The internal calls of the script-side Texture and Texture2D classes.
namespace
{
Texture& TextureSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Texture>(self);
}

void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    TextureSelf(self).SetFilterMode(mode);
}

void Texture_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    TextureSelf(self).SetAnisoLevel(level);
}

void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    TextureSelf(self).SetWrapMode(mode);
}

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetDataHeight();
}

void Texture_get_texelSize(ScriptingObjectPtr self, Vector2f* value)
{
    const Texture& texture = TextureSelf(self);
    *value = Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}

void Texture2D_Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, intptr_t nativeTexture)
{
    if (mono == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr ||
        !texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipMapFlag : 0, 1, uint64_t(nativeTexture)))
    {
        if (texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
        RaiseVorlaException("%s", "Failed to create texture because of invalid parameters.");
    }
    texture->SetColorSpaceNoApply(linear ? 0 : 1);
    texture->AfterLoad(4);
    ConnectScriptingWrapper(mono, *texture);
}

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ResolveSelfAs<Texture2D>(self).Apply(updateMipmaps, makeNoLongerReadable);
}

InternalCallRegistration s_TextureSetFilterMode("VorlaEngine.Texture::set_filterMode", &Texture_set_filterMode);
InternalCallRegistration s_TextureSetAnisoLevel("VorlaEngine.Texture::set_anisoLevel", &Texture_set_anisoLevel);
InternalCallRegistration s_TextureSetWrapMode("VorlaEngine.Texture::set_wrapMode", &Texture_set_wrapMode);
InternalCallRegistration s_TextureGetWidth("VorlaEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
InternalCallRegistration s_TextureGetHeight("VorlaEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
InternalCallRegistration s_TextureGetTexelSize("VorlaEngine.Texture::get_texelSize", &Texture_get_texelSize);
InternalCallRegistration s_Texture2DCreate("VorlaEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create);
InternalCallRegistration s_Texture2DApply("VorlaEngine.Texture2D::Apply", &Texture2D_Apply);
} // namespace
