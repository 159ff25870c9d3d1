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
    // The pool's size when a clear last left it all switched off (0: not known), and one past the
    // highest holder a draw may have switched on since: the holders the next clear has to visit.
    // Holders are made switched on, so a grown pool, or draws that went round it, are visited whole.
    int32_t clearedHolders;
    int32_t usedSprites;

    static void Construct(ClearSprites* self);

    int32_t get_AvailableSprite() const { return availableSprite; }

    // Wraps to 0 at the holder count.
    void set_AvailableSprite(int32_t value);

    void Awake();
    void Update();
    void ManuallyClear();
};
} // namespace Game
