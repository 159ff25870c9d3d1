#include "ScriptAPI/Engine/VorlaString.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Formatting.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
Managed::String* VorlaString::Format(Managed::String* fmt, Managed::ArrayOf<Managed::Object*>* args)
{
    return Managed::FormatComposite(fmt, args);
}

namespace
{
Managed::Class* const s_VorlaString = Managed::ClassBuilder<VorlaString>(kEngineImage, "VorlaEngine", "VorlaString")
                                          .StaticClass()
                                          .Method<&VorlaString::Format>("Format")
                                          .Register();
} // namespace
} // namespace VorlaEngine
