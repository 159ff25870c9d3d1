/*
 * Registers RuntimeAnimatorController under Object, without methods or fields, so that scripts can
 * name and hold the type.
 */
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_RuntimeAnimatorController =
    Managed::ClassBuilder<RuntimeAnimatorController>(kEngineImage, "VorlaEngine", "RuntimeAnimatorController")
        .Parent<Object>()
        .Register();
} // namespace
} // namespace VorlaEngine
