#pragma once

// The kit's test seam: forced failures of creation calls by name, so the engine's failure paths
// run against the real kit. A forced call answers as a failed one (null or false) without a
// report. Off by default; when off, a call costs one relaxed atomic load.
#include <atomic>

namespace VorlaPhys
{
namespace Seam
{
// Turning it on or off clears every forced failure.
void Enable(bool enabled);
// `name` is a call's name: "VorlaPhys::CreateFoundation", "VorlaPhys::CreatePhysics",
// "VorlaPhys::InitExtensions", "Physics::createScene", "Physics::createRigidStatic",
// "Physics::createRigidDynamic" or "Physics::createMaterial". Once, or until the seam is disabled.
void ForceFailure(const char* name, bool always);

namespace Detail
{
extern std::atomic<bool> g_Enabled;
bool TakeFailure(const char* name);
} // namespace Detail
} // namespace Seam
} // namespace VorlaPhys

#define VORLAPHYS_SEAM_FAILS(name)                                                                                     \
    (::VorlaPhys::Seam::Detail::g_Enabled.load(std::memory_order_relaxed) &&                                           \
     ::VorlaPhys::Seam::Detail::TakeFailure(name))
