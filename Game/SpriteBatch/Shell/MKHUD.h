#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
struct Message;

// The HUD, as far as the drawing layer reaches it: its message list and the hover blur.
struct MKHUD : Managed::Object
{
    // The HUD's current messages in display order; made on first use.
    static Managed::List<Message*>* MessageList;

    // The last message asked for a blur and how many were asked; the blur's drawing comes with the
    // HUD itself.
    Message* LastBlurred;
    int32_t BlurRequests;

    static Managed::List<Message*>* get_MessageList();

    // Nothing on mobile builds.
    void DrawBlur(Message* message);

    static MKHUD* New();
};
} // namespace Game
