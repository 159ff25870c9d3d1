#include "ScriptAPI/Engine/Texture.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_Texture =
    Managed::ClassBuilder<Texture>(kEngineImage, "VorlaEngine", "Texture").Parent<Object>().Register();
Managed::Class* const s_Texture2D =
    Managed::ClassBuilder<Texture2D>(kEngineImage, "VorlaEngine", "Texture2D").Parent<Texture>().Register();
Managed::Class* const s_RenderTexture =
    Managed::ClassBuilder<RenderTexture>(kEngineImage, "VorlaEngine", "RenderTexture").Parent<Texture>().Register();
Managed::Class* const s_RenderBuffer =
    Managed::ClassBuilder<RenderBuffer>(kEngineImage, "VorlaEngine", "RenderBuffer")
        .Field<&RenderBuffer::m_RenderTextureInstanceID>("m_RenderTextureInstanceID", Managed::kFieldPrivate)
        .Field<&RenderBuffer::m_BufferPtr>("m_BufferPtr", Managed::kFieldPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
