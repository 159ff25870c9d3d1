/*
 * Registers SystemClock as a static script class with a single getter, whose inline body in the
 * header forwards to the managed DateTime on each read.
 */
#include "ScriptAPI/Engine/SystemClock.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_SystemClock = Managed::ClassBuilder<SystemClock>(kEngineImage, "VorlaEngine", "SystemClock")
                                          .StaticClass()
                                          .Method<&SystemClock::get_now>("get_now")
                                          .Register();
} // namespace
} // namespace VorlaEngine
