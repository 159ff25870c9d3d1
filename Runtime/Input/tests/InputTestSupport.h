/*
 * Gives the input tests a manager with the right lifetime and a pair of text-based transfer
 * classes. FieldListWriter flattens an object into StoredField rows, and the readers walk the same
 * rows with a cursor, checking each name as they go. Nested structures work by recursion: the
 * transfer class calls the object's own Transfer, which calls back for each member. The two reader
 * types share one base and differ in whether they can answer questions about the stored version.
 */
#pragma once

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

// The input manager made through the class registry and deleted through the object model.
struct ManagerDeleter
{
    void operator()(InputManager* manager) const { DeleteObjectNow(manager); }
};

using ManagerPtr = std::unique_ptr<InputManager, ManagerDeleter>;

// The cast gives null if the registry creates some other type, so a test can check the pointer
// before using it.
inline ManagerPtr MakeInputManager()
{
    Object* object = CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject);
    return ManagerPtr(dynamic_cast<InputManager*>(object));
}

// One stored field: basic values and strings as text, a list as its count, a structure as its
// type name followed by its fields.
struct StoredField
{
    std::string name;
    int32_t metaFlags = 0;
    std::string text;
    bool alignedAfter = false;
};

// Picks out any std::vector, whatever its element type, so that Transfer can handle it as a count
// followed by elements.
template <class T>
struct IsAxisList : std::false_type
{
};

template <class T, class A>
struct IsAxisList<std::vector<T, A>> : std::true_type
{
};

// Writes an object's fields into a flat list in transfer order.
class FieldListWriter
{
public:
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0)
    {
        // Tested before the integral case because bool also counts as an integral type.
        if constexpr (std::is_same_v<T, bool>)
        {
            fields.push_back({name, metaFlags, data ? "1" : "0"});
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            char text[32];
            // Nine significant digits are enough to get the same float back: 0.001f is written as
            // 0.00100000005.
            std::snprintf(text, sizeof(text), "%.9g", double(data));
            fields.push_back({name, metaFlags, text});
        }
        else if constexpr (std::is_integral_v<T>)
        {
            fields.push_back({name, metaFlags, std::to_string(data)});
        }
        else if constexpr (std::is_same_v<T, EngineString>)
        {
            fields.push_back({name, metaFlags, std::string(data.data(), data.size())});
        }
        else if constexpr (IsAxisList<T>::value)
        {
            // The count goes first so that the reader can size its list before the elements
            // arrive.
            fields.push_back({name, metaFlags, std::to_string(data.size())});
            for (auto& element : data)
            {
                Transfer(element, "data");
            }
        }
        else
        {
            fields.push_back({name, metaFlags, T::GetTypeString()});
            // Recursion: the structure hands its members back to this writer, so they follow its
            // type name directly in the list.
            data.Transfer(*this);
        }
    }

    void DeclareVersion(int32_t version) { versions.push_back(version); }

    // Marks the field written last, so at least one field must have been written before.
    void Align() { fields.back().alignedAfter = true; }

    std::vector<StoredField> fields;
    std::vector<int32_t> versions;
};

// Reads the fields back in order; a name out of order fails the test.
template <class Derived>
class FieldListReaderBase
{
public:
    template <class T>
    void Transfer(T& data, const char* name, int32_t = 0)
    {
        // Running out of fields fails the test without stopping it and leaves the value as it was.
        if (next >= fields.size())
        {
            ADD_FAILURE() << "no stored field left for " << name;
            return;
        }
        // The cursor moves on before any recursion, so the first nested field is the row right
        // after this one.
        const StoredField& field = fields[next++];
        EXPECT_EQ(field.name, name);
        if constexpr (std::is_same_v<T, bool>)
        {
            data = field.text == "1";
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            data = std::strtof(field.text.c_str(), nullptr);
        }
        else if constexpr (std::is_integral_v<T>)
        {
            data = static_cast<T>(std::strtol(field.text.c_str(), nullptr, 10));
        }
        else if constexpr (std::is_same_v<T, EngineString>)
        {
            data.assign(field.text.data(), field.text.size());
        }
        else if constexpr (IsAxisList<T>::value)
        {
            // Resizing keeps the elements already there, so whatever a stored field does not
            // overwrite, such as an axis's run-time value, keeps its old content.
            data.resize(std::strtoul(field.text.c_str(), nullptr, 10));
            for (auto& element : data)
            {
                Transfer(element, "data");
            }
        }
        else
        {
            EXPECT_EQ(field.text, T::GetTypeString());
            // Passes the concrete reader rather than this base, so the object's Transfer can see
            // members such as FileVersionAtMost.
            data.Transfer(static_cast<Derived&>(*this));
        }
    }

    void DeclareVersion(int32_t) {}

    void Align() {}

    std::vector<StoredField> fields;
    size_t next = 0;
};

// The type-tree-checked read: knows the manager's stored version.
class CheckedFieldListReader : public FieldListReaderBase<CheckedFieldListReader>
{
public:
    bool FileVersionAtMost(int32_t version) const { return storedVersion <= version; }

    // The default equals the manager's current version, so "at most 1" is false unless a test
    // lowers it.
    int32_t storedVersion = 2;
};

// The plain stream read: reads, but knows no stored version.
class PlainFieldListReader : public StreamReadTransferBase, public FieldListReaderBase<PlainFieldListReader>
{
public:
    PlainFieldListReader()
        : StreamReadTransferBase(0, kMemTempAlloc)
    {
    }

    using FieldListReaderBase<PlainFieldListReader>::Align;
};
