#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class MessageIdentifier;

// The abstract base of everything an animator can play: it keeps the links to the objects that use
// it (animator controllers and override controllers), which hear "OnDidModifyMotion" through them,
// and declares the queries that describe any motion.
class Motion : public NamedObject
{
public:
    static constexpr int32_t kClassID = 207;

    explicit Motion(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    virtual float GetAverageDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetApparentSpeed() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLegacy() const = 0;
    // Links the user's dependency list and this motion's user list both ways.
    virtual void AddObjectUser(ObjectUserList& dependencies);

    void NotifyObjectUsers(const MessageIdentifier& message);

    ObjectUserList& GetUserList() { return m_ObjectUsers; }

protected:
    ~Motion() override = default;

    // Removes every link on both sides.
    void ClearObjectUsers() { m_ObjectUsers.Clear(); }

private:
    ObjectUserList m_ObjectUsers;
};
