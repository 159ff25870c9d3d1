#pragma once

// Writes fields in the order and stored layout a type tree describes: little-endian, or with every
// value's bytes swapped. Tests build stored streams with it to read back through the transfers.
#include "Runtime/Serialize/SerializeTraits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class FieldStreamWriter
{
public:
    explicit FieldStreamWriter(bool swap = false)
        : m_Swap(swap)
    {
    }

    std::vector<uint8_t> bytes;

    template <class T>
    void Put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        if (m_Swap)
        {
            std::reverse(raw, raw + sizeof(T));
        }
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }

    template <class T>
    void Transfer(T& data, const char*, int32_t = 0)
    {
        if constexpr (kIsBasicSerializeType<T>)
        {
            Put(data);
        }
        else if constexpr (SerializeStringTraits<T>::kIsString)
        {
            Put(static_cast<uint32_t>(data.size()));
            bytes.insert(bytes.end(), data.begin(), data.end());
            Align();
        }
        else if constexpr (SerializeVectorTraits<T>::kIsVector)
        {
            Put(static_cast<uint32_t>(data.size()));
            for (auto& element : data)
            {
                Transfer(element, "data");
            }
        }
        else
        {
            data.Transfer(*this);
        }
    }

    void Align()
    {
        while (bytes.size() % 4 != 0)
        {
            bytes.push_back(0);
        }
    }

    void DeclareVersion(int32_t) {}

private:
    bool m_Swap;
};
