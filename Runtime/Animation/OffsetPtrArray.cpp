#include "Runtime/Animation/OffsetPtrArray.h"

#include "Runtime/Serialize/SerializeReport.h"

namespace OffsetPtrArray
{
void ReportRefused(const char* name, const char* why)
{
    ReportSerializeMessageF(kReportCorruptStream, "The array \"%s\" is refused: %s", name, why);
}
} // namespace OffsetPtrArray
