#pragma once

namespace VorlaEngine::UI
{
// A toolkit class whose statics must return to their defaults when the engine's scenes start again
// in the same process (tests do) registers its reset with one of these, beside its statics.
struct UIStaticsReset
{
    explicit UIStaticsReset(void (*reset)());
};

// Runs every registered reset, in registration order.
void ResetUIStatics();
} // namespace VorlaEngine::UI
