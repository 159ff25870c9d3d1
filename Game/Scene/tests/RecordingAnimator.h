#pragma once

#include <cstdint>
#include <vector>

namespace VorlaEngine
{
class Animator;
}

namespace SceneTesting
{
// The speed last given to `animator`; 1 before any.
float RecordedAnimatorSpeed(const VorlaEngine::Animator* animator);
// Every state hash sent to `animator` since the last `ForgetRecordedAnimatorPlays`, in order.
std::vector<int32_t> RecordedAnimatorPlays(const VorlaEngine::Animator* animator);
void ForgetRecordedAnimatorPlays();
} // namespace SceneTesting
