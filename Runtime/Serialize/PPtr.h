#pragma once

#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstddef>
#include <cstdint>

// The stored type name of a reference to T, "PPtr<" + class name + ">"; each referenced class
// specialises it beside its declaration with VORLA_PPTR_TYPE_STRING.
template <class T>
struct PPtrTypeString;

#define VORLA_PPTR_TYPE_STRING(Type, ClassName)                                                                        \
    template <>                                                                                                        \
    struct PPtrTypeString<Type>                                                                                        \
    {                                                                                                                  \
        static const char* Get() { return "PPtr<" ClassName ">"; }                                                     \
    };

// The reference steps of every kind, on the instance id the field holds. With transfer flag
// kReadWriteFromSerializedFile the stored form is (m_FileID int32, m_PathID int64) through the
// installed translator; without it, the instance id and eight zero bytes.
void TransferPPtr(BinaryWriteTransfer& transfer, int32_t& instanceID);
void TransferPPtr(BinaryReadTransfer& transfer, int32_t& instanceID);
void TransferPPtr(SwappedReadTransfer& transfer, int32_t& instanceID);
void TransferPPtr(SafeReadTransfer& transfer, int32_t& instanceID);
void TransferPPtr(TypeTreeTransfer& transfer, int32_t& instanceID);
void TransferPPtr(RemapTransfer& transfer, int32_t& instanceID);

// An object-reference field held as an instance id.
template <class T>
class PPtr
{
public:
    static constexpr size_t kMinimumSerializedSize = 12;

    PPtr() = default;

    explicit PPtr(int32_t instanceID)
        : m_InstanceID(instanceID)
    {
    }

    int32_t GetInstanceID() const { return m_InstanceID; }

    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

    static const char* GetTypeString() { return PPtrTypeString<T>::Get(); }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        TransferPPtr(transfer, m_InstanceID);
    }

private:
    int32_t m_InstanceID = 0;
};

class Object;
VORLA_PPTR_TYPE_STRING(Object, "Object")

class MonoScript;
VORLA_PPTR_TYPE_STRING(MonoScript, "MonoScript")

class MonoBehaviour;
VORLA_PPTR_TYPE_STRING(MonoBehaviour, "MonoBehaviour")
