#pragma once

#include <cstdint>

class IntermediateRenderer;

// Links an intermediate renderer into the user list of the asset it draws. A node on no list has
// both links null.
struct IntermediateUserNode
{
    IntermediateUserNode* prev = nullptr;
    IntermediateUserNode* next = nullptr;
    IntermediateRenderer* renderer = nullptr;

    bool IsLinked() const { return next != nullptr; }

    // Leaves the list it is on, if any.
    void Unlink();
};

// The one-frame renderers that draw one asset (a mesh or a sprite), oldest first: an intrusive,
// circular, doubly linked list whose head lives in the asset. A renderer stands on one list at most.
class IntermediateUserList
{
public:
    // What Notify tells every renderer.
    enum NoticeKind : int32_t
    {
        kSourceDestroyed = 0,
        kSourceChanged = 1,
    };

    IntermediateUserList();
    // Every node is set free, so renderers outliving the list touch no memory of it.
    ~IntermediateUserList();
    IntermediateUserList(const IntermediateUserList&) = delete;
    IntermediateUserList& operator=(const IntermediateUserList&) = delete;

    // Moves the node from the list it is on to the back of this one.
    void AddToBack(IntermediateUserNode& node);

    // Kind 0 calls IntermediateRenderer::OnSourceDestroyed, kind 1 OnSourceChanged, on each node's
    // renderer in list order; any other kind calls nothing. A renderer may leave the list in its
    // call: the next node is read once the call has returned.
    void Notify(int32_t kind);

    // Sets every node free and empties the list.
    void Clear();

    bool IsEmpty() const { return m_Head.next == &m_Head; }

    int32_t Count() const;

private:
    IntermediateUserNode m_Head;
};
