#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/EngineString.h"

// The abstract base of every named asset.
class NamedObject : public EditorExtension
{
public:
    static constexpr int32_t kClassID = 130;

    explicit NamedObject(MemLabelIdentifier label)
        : EditorExtension(label)
    {
    }

    const char* GetName() const override { return m_Name.c_str(); }

    // An equal text keeps the stored string.
    void SetName(const char* name) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~NamedObject() override = default;

    // The stored name as it is, for a checked read that puts a record found corrupt back; names
    // with embedded zero bytes compare equal to their first part in SetName.
    EngineString& NameForTransfer() { return m_Name; }

private:
    EngineString m_Name;
};
