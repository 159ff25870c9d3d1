#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>

class GenerateIDFunctor;

// Visits every object reference of an object and hands it to a functor, which may replace it.
class RemapTransfer : public TransferAllocatorSlot
{
public:
    RemapTransfer(uint32_t flags, bool writeBack);
    RemapTransfer(const RemapTransfer&) = delete;
    RemapTransfer& operator=(const RemapTransfer&) = delete;

    uint32_t GetFlags() const { return m_Flags; }

    bool IsWriteBack() const { return m_WriteBack; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }

    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    // The meta flags of the enclosing fields accumulate: entering ors a field's flags into them.
    void EnterMetaFlags(int32_t metaFlags);
    void LeaveMetaFlags();

    int32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    // The step of one reference field: calls the functor with (id, meta flags in force, including
    // the field's own) and stores the answer only when writing back.
    void TransferInstanceID(int32_t& instanceID, int32_t fieldMetaFlags = 0);

    // One field of any supported type (only references are visited); defined in
    // TransferPrimitives.h.
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    void Align() {}

    void DeclareVersion(int32_t) {}

private:
    uint32_t m_Flags;
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    dynamic_array<int32_t> m_MetaFlagStack;
    int32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};
