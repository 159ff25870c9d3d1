#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "ScriptAPI/Engine/Input.h"

namespace Game
{
// The player's options file: the twelve public fields are its elements, in this order.
struct PlayerOptionsInfo : Managed::Object
{
    static constexpr int32_t kActionCount = 8;

    bool FullScreen;
    Point Resolution;
    float MouseSensitivity;
    bool BloomEnabled;
    VorlaEngine::KeyCode KeyLeft;
    VorlaEngine::KeyCode KeyRight;
    VorlaEngine::KeyCode KeyHold;
    VorlaEngine::KeyCode KeyPreview;
    VorlaEngine::KeyCode KeyGhost;
    VorlaEngine::KeyCode KeyEndLevel;
    VorlaEngine::KeyCode KeyRestartLevel;
    VorlaEngine::KeyCode KeyPrecision;

    static void Construct(PlayerOptionsInfo* self);
    static PlayerOptionsInfo* New();

    // One value with BloomEnabled; the file carries only BloomEnabled.
    bool get_CustomCritters() const { return BloomEnabled; }

    void set_CustomCritters(bool value) { BloomEnabled = value; }

    // Actions in the remapping screen's order: 0 left, 1 right, 2 hold, 3 precision, 4 preview,
    // 5 ghost, 6 end level, 7 restart level. GetKey answers KeyLeft outside 1 ... 7; SetKey ignores
    // an index outside 0 ... 7.
    VorlaEngine::KeyCode GetKey(int32_t i) const;
    void SetKey(int32_t i, VorlaEngine::KeyCode key);

private:
    VorlaEngine::KeyCode* Slot(int32_t i);
};
} // namespace Game
