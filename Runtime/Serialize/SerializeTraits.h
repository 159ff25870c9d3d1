#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/CommonStrings.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// Names the transfers pass as pointers into the common-string buffer, so that type trees
// recognise them without a search. The offsets are those of the stored file format.
namespace CommonName
{
inline const char* At(uint32_t offset)
{
    return CommonStrings + offset;
}

inline const char* Array()
{
    return At(49);
}

inline const char* Base()
{
    return At(55);
}

inline const char* Data()
{
    return At(106);
}

inline const char* Size()
{
    return At(795);
}

inline const char* String()
{
    return At(840);
}

inline const char* TypelessData()
{
    return At(894);
}

inline const char* Vector()
{
    return At(981);
}
} // namespace CommonName

// The type name and width of each basic value a transfer function may hand over.
template <class T>
struct BasicSerializeType
{
    static constexpr bool kIsBasic = false;
};

#define VORLA_BASIC_SERIALIZE_TYPE(Type, Offset)                                                                       \
    template <>                                                                                                        \
    struct BasicSerializeType<Type>                                                                                    \
    {                                                                                                                  \
        static constexpr bool kIsBasic = true;                                                                         \
        static const char* TypeName() { return CommonName::At(Offset); }                                               \
    };

VORLA_BASIC_SERIALIZE_TYPE(bool, 76)
VORLA_BASIC_SERIALIZE_TYPE(char, 81)
VORLA_BASIC_SERIALIZE_TYPE(int8_t, 821)
VORLA_BASIC_SERIALIZE_TYPE(uint8_t, 928)
VORLA_BASIC_SERIALIZE_TYPE(int16_t, 800)
VORLA_BASIC_SERIALIZE_TYPE(uint16_t, 907)
VORLA_BASIC_SERIALIZE_TYPE(int32_t, 222)
VORLA_BASIC_SERIALIZE_TYPE(uint32_t, 934)
VORLA_BASIC_SERIALIZE_TYPE(float, 161)
VORLA_BASIC_SERIALIZE_TYPE(int64_t, 814)
VORLA_BASIC_SERIALIZE_TYPE(uint64_t, 921)
VORLA_BASIC_SERIALIZE_TYPE(double, 117)

#undef VORLA_BASIC_SERIALIZE_TYPE

template <class T>
inline constexpr bool kIsBasicSerializeType = BasicSerializeType<T>::kIsBasic;

// Containers serialized as a "vector" field holding one "Array".
template <class T>
struct SerializeVectorTraits
{
    static constexpr bool kIsVector = false;
};

template <class T, class A>
struct SerializeVectorTraits<std::vector<T, A>>
{
    static constexpr bool kIsVector = true;
    using Element = T;
};

template <class T, size_t Align>
struct SerializeVectorTraits<dynamic_array<T, Align>>
{
    static constexpr bool kIsVector = true;
    using Element = T;
};

template <class T>
struct SerializeStringTraits
{
    static constexpr bool kIsString = false;
};

template <MemLabelIdentifier Label>
struct SerializeStringTraits<LabelledString<Label>>
{
    static constexpr bool kIsString = true;
};

// The type name a field of type T is stored under. Structures name themselves with a static
// GetTypeString().
template <class T>
const char* SerializeTypeName()
{
    if constexpr (kIsBasicSerializeType<T>)
    {
        return BasicSerializeType<T>::TypeName();
    }
    else if constexpr (SerializeStringTraits<T>::kIsString)
    {
        return CommonName::String();
    }
    else if constexpr (SerializeVectorTraits<T>::kIsVector)
    {
        return CommonName::Vector();
    }
    else
    {
        return T::GetTypeString();
    }
}
