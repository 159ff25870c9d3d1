#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class MessageIdentifier;
class Object;
class ObjectUserList;
struct MessageData;

// One link end held by a user; attached to at most one list at a time. Owns nothing.
class ObjectUserListNode
{
public:
    explicit ObjectUserListNode(Object* owner)
        : m_Owner(owner)
    {
    }

    ~ObjectUserListNode() { Clear(); }

    ObjectUserListNode(const ObjectUserListNode&) = delete;
    ObjectUserListNode& operator=(const ObjectUserListNode&) = delete;

    // Detaches from the target list; a detached node stays unchanged.
    void Clear();

    Object* GetOwner() const { return m_Owner; }

    ObjectUserList* GetTarget() const { return m_Target; }

    int32_t GetIndex() const { return m_Index; }

    bool IsConnected() const { return m_Target != nullptr; }

private:
    friend class ObjectUserList;

    // First field, as for ObjectUserList: a link's other end is found by its owner either way.
    Object* m_Owner;
    ObjectUserList* m_Target = nullptr;
    int32_t m_Index = -1;
};

// Two-way links to the users of an object. Either side disconnects in constant time.
class ObjectUserList
{
public:
    struct Link
    {
        void* other;       // an ObjectUserListNode when backIndex is -1, else an ObjectUserList
        int32_t backIndex; // position of the matching link in the other list, -1 for a node
    };

    // The link array under the owner's label, or under `label`.
    explicit ObjectUserList(Object* owner);
    ObjectUserList(Object* owner, MemLabelIdentifier label);

    ~ObjectUserList() { Clear(); }

    ObjectUserList(const ObjectUserList&) = delete;
    ObjectUserList& operator=(const ObjectUserList&) = delete;

    // Detaches the node from wherever it is and appends it.
    void AddUser(ObjectUserListNode& node);
    // Links this list and `other` both ways.
    void AddUserList(ObjectUserList& other);

    void Reserve(size_t count) { m_Links.reserve(count); }

    // Disconnects every link from the other side, then frees the link array.
    void Clear();

    // Swap removal of the link at `index`, repairing the moved link's other end.
    void RemoveAt(int32_t index);

    // Calls `visit` with the owner of every link's other end, last link first. A receiver may detach
    // itself without stopping the walk, and no removed position is ever read.
    void ForEachUser(void (*visit)(Object* user, void* userData), void* userData);

    // Sends the message to every user's owner, walking as ForEachUser does.
    void SendMessageToUsers(const MessageIdentifier& message, MessageData& data);

    Object* GetOwner() const { return m_Owner; }

    size_t size() const { return m_Links.size(); }

    const Link& GetLink(size_t index) const { return m_Links[index]; }

    Object* GetUserOwner(size_t index) const;

private:
    Object* m_Owner;
    MemLabelIdentifier m_Label; // the owner's, taken at construction
    dynamic_array<Link> m_Links;
};
