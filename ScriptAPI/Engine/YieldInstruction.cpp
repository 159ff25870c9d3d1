#include "ScriptAPI/Engine/YieldInstruction.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_YieldInstruction =
    Managed::ClassBuilder<YieldInstruction>(kEngineImage, "VorlaEngine", "YieldInstruction")
        .Constructor<&YieldInstruction::Construct>()
        .Register();
} // namespace
} // namespace VorlaEngine
