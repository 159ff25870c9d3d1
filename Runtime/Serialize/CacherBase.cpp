/*
 * Answers GetAddressOfMemory for the two cacher base classes by reporting an error and returning
 * null, so a caller has to test the pointer before using it.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/SerializeReport.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ReportSerializeMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", kReportError);
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ReportSerializeMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", kReportError);
    return nullptr;
}
