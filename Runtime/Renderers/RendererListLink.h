#pragma once

// The intrusive link an object embeds to sit in one global list of its kind. Both links are null
// while unlinked; the list's head has no owner and links to itself when empty.
template <class Owner>
struct RendererListLink
{
    RendererListLink* previous = nullptr;
    RendererListLink* next = nullptr;
    Owner* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }

    void InsertBefore(RendererListLink& position)
    {
        previous = position.previous;
        next = &position;
        position.previous->next = this;
        position.previous = this;
    }

    void Unlink()
    {
        if (next != nullptr)
        {
            UnlinkLinked();
        }
    }

    // Unlink for a link known to be in a list.
    void UnlinkLinked()
    {
        previous->next = next;
        next->previous = previous;
        previous = nullptr;
        next = nullptr;
    }
};
