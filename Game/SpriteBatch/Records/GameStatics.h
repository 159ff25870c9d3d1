#pragma once

namespace Game
{
// A game class whose statics must return to their defaults when the game starts again in the same
// process (tests do) registers its reset with one of these, beside its statics.
struct GameStaticsReset
{
    explicit GameStaticsReset(void (*reset)());
};

// Runs every registered reset, in registration order.
void ResetGameStatics();
} // namespace Game
