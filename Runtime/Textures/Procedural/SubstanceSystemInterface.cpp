/*
 * Keeps the one installed system in an atomic pointer, so a thread that reads it also sees what
 * was written before its installation.
 */
#include "Runtime/Textures/Procedural/SubstanceSystemInterface.h"

#include <atomic>

namespace
{
std::atomic<SubstanceSystemInterface*> g_SubstanceSystem{nullptr};
} // namespace

SubstanceSystemInterface* GetSubstanceSystem()
{
    return g_SubstanceSystem.load(std::memory_order_acquire);
}

SubstanceSystemInterface* SetSubstanceSystem(SubstanceSystemInterface* system)
{
    return g_SubstanceSystem.exchange(system, std::memory_order_acq_rel);
}
