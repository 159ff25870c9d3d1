#pragma once

#include "Runtime/Serialize/SafeReadTransfer.h"

#include <cstring>
#include <map>
#include <utility>

// Converters from a stored basic type to the type a transfer function now expects, by (stored
// type name, expected type name) compared as texts. Registering a pair again replaces its converter.
class ConversionTable
{
public:
    void Register(const char* storedType, const char* expectedType, ConversionFunction converter);
    // Null when the pair has no converter.
    ConversionFunction Find(const char* storedType, const char* expectedType) const;

    void Clear() { m_Table.clear(); }

    size_t GetCount() const { return m_Table.size(); }

private:
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            int byStored = std::strcmp(a.first, b.first);
            return byStored != 0 ? byStored < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };

    std::map<std::pair<const char*, const char*>, ConversionFunction, KeyLess> m_Table;
};

// The global table, created empty by a start-up callback and destroyed by its clean-up callback;
// null outside that time. Filled when the persistent manager is created, only read afterwards.
ConversionTable* GetConversionTable();

// The engine's numeric conversions: float and double both ways, int to float, and every pair of
// the integer and bool types (to bool: 1 for any non-zero value). Nothing without the table.
void RegisterAllConversions();
