/*
 * Sorts each report by its code before handing it to the log; codes without a case of their own
 * count as errors, and a null file name becomes an empty string.
 */
#include "Runtime/Physics3D/ErrorStream.h"

#include "Runtime/Core/Logging/LogAssert.h"

void ErrorStream::reportError(VorlaPhys::ErrorCode::Enum code, const char* message, const char* file, int line)
{
    switch (code)
    {
        case VorlaPhys::ErrorCode::eDEBUG_WARNING:
        case VorlaPhys::ErrorCode::ePERF_WARNING:
            return;
        case VorlaPhys::ErrorCode::eDEBUG_INFO:
            ReportMessage(message, 0, "", 0, kReportLog, 0);
            return;
        default:
            ReportMessage(message, 0, file != nullptr ? file : "", line, kReportError, 0);
            return;
    }
}
