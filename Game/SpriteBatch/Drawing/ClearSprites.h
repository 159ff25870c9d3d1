#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game
{
struct Message;

// Owns the pool indices and the frame's depth counter; switches every pooled object off at the start
// of each frame and on demand around off-screen passes.
class ClearSprites : public VorlaEngine::MonoBehaviour
{
public:
    static ClearSprites* Instance;

    int32_t availableSprite;
    float BeginIncrement;
    float IndividualIncrement;
    float TextIncrement;
    // The world z of the next draw; only decreases within a frame.
    float fCurrentIncrement;
    int32_t AvailableQuad;
    Message* BlurredMessage;

    static void Construct(ClearSprites* self);

    int32_t get_AvailableSprite() const { return availableSprite; }

    // Wraps to 0 at the holder count.
    void set_AvailableSprite(int32_t value);

    void Awake();
    void Update();
    void ManuallyClear();

private:
    // Holders are handed out in order from the first, so after a clear only those below the highest
    // index handed out can be on. A holder list that changed since the last clear is cleared whole:
    // new holders start switched on.
    int32_t m_HoldersHandedOut;
    const void* m_ClearedList;
    int32_t m_ClearedCount;
};
} // namespace Game
