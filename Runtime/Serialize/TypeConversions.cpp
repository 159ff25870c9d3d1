#include "Runtime/Serialize/TypeConversions.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

void ConversionTable::Register(const char* storedType, const char* expectedType, ConversionFunction converter)
{
    m_Table[std::make_pair(storedType, expectedType)] = converter;
}

ConversionFunction ConversionTable::Find(const char* storedType, const char* expectedType) const
{
    if (storedType == nullptr || expectedType == nullptr)
    {
        return nullptr;
    }
    auto found = m_Table.find(std::make_pair(storedType, expectedType));
    return found != m_Table.end() ? found->second : nullptr;
}

namespace
{
std::unique_ptr<ConversionTable> g_Conversions;

// Raised when this file's statics are torn down at process exit, before `g_Conversions` goes (statics
// of one file go in reverse order). The persistent manager may outlive them and still ask for the
// table; a destroyed owner is not read, since its last store of null may never happen.
bool g_ConversionsGone = false;

struct ConversionsExitMark
{
    ~ConversionsExitMark() { g_ConversionsGone = true; }
} g_ConversionsExitMark;

void CreateConversionTable()
{
    if (g_Conversions == nullptr)
    {
        g_Conversions = std::make_unique<ConversionTable>();
    }
}

void DestroyConversionTable()
{
    g_Conversions.reset();
}

RegisterInitCallbacksOnLoad g_RegisterConversions(CreateConversionTable, DestroyConversionTable, 0);

// Reads the stored value with the stored type's width (swapped as the stream needs) and converts:
// integers widen by the stored type's signedness and narrow to their low bytes.
template <class From, class To>
bool ConvertNumber(void* data, SafeReadTransfer& transfer)
{
    From stored{};
    transfer.ReadCurrentValue(stored);
    To& out = *static_cast<To*>(data);
    if constexpr (std::is_same_v<To, bool>)
    {
        out = stored != 0;
    }
    else if constexpr (std::is_same_v<From, double> && std::is_same_v<To, float>)
    {
        // Out-of-range doubles become infinities instead of an undefined conversion.
        if (std::isfinite(stored) && std::fabs(stored) > FLT_MAX)
        {
            out = stored > 0 ? INFINITY : -INFINITY;
        }
        else
        {
            out = static_cast<float>(stored);
        }
    }
    else
    {
        out = static_cast<To>(stored);
    }
    return true;
}

template <class From>
void RegisterIntegerTargets(ConversionTable& table, const char* storedType)
{
    table.Register(storedType, "UInt64", &ConvertNumber<From, uint64_t>);
    table.Register(storedType, "SInt64", &ConvertNumber<From, int64_t>);
    table.Register(storedType, "int", &ConvertNumber<From, int32_t>);
    table.Register(storedType, "unsigned int", &ConvertNumber<From, uint32_t>);
    table.Register(storedType, "UInt16", &ConvertNumber<From, uint16_t>);
    table.Register(storedType, "SInt16", &ConvertNumber<From, int16_t>);
    table.Register(storedType, "UInt8", &ConvertNumber<From, uint8_t>);
    table.Register(storedType, "SInt8", &ConvertNumber<From, int8_t>);
    table.Register(storedType, "bool", &ConvertNumber<From, bool>);
}
} // namespace

ConversionTable* GetConversionTable()
{
    return g_ConversionsGone ? nullptr : g_Conversions.get();
}

void RegisterAllConversions()
{
    if (g_Conversions == nullptr)
    {
        return;
    }
    ConversionTable& table = *g_Conversions;
    table.Register("float", "double", &ConvertNumber<float, double>);
    table.Register("double", "float", &ConvertNumber<double, float>);
    table.Register("int", "float", &ConvertNumber<int32_t, float>);
    RegisterIntegerTargets<uint64_t>(table, "UInt64");
    RegisterIntegerTargets<int32_t>(table, "int");
    RegisterIntegerTargets<uint32_t>(table, "unsigned int");
    RegisterIntegerTargets<uint16_t>(table, "UInt16");
    RegisterIntegerTargets<int16_t>(table, "SInt16");
    RegisterIntegerTargets<uint8_t>(table, "UInt8");
    RegisterIntegerTargets<int8_t>(table, "SInt8");
    RegisterIntegerTargets<bool>(table, "bool");
}
