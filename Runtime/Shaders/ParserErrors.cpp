/*
 * Keeps parse messages in a sorted set, so that repeats collapse into one entry and errors come
 * before warnings.
 */
#include "Runtime/Shaders/ParserErrors.h"

#include <tuple>

namespace Prismark
{
// Kind, keep and category are not compared, so records that differ only in these count as the same
// entry.
bool ParserErrors::Less(const ParserError& a, const ParserError& b)
{
    // The strings compare as unsigned bytes, a shorter one first on a common prefix.
    return std::tie(a.warning, a.file, a.line, a.index, a.message) <
           std::tie(b.warning, b.file, b.line, b.index, b.message);
}

void ParserErrors::Add(const char* message, int line, bool warning, bool keep, ParserMessageKind kind)
{
    ParserError error;
    error.kind = kind;
    error.message = message;
    error.line = line;
    error.warning = warning ? 1 : 0;
    error.keep = keep ? 1 : 0;
    // When an equal record is already present the insert is dropped, and the earlier record's keep
    // and kind stand.
    m_Errors.insert(std::move(error));
}

void ParserErrors::ClearTransient()
{
    std::erase_if(m_Errors, [](const ParserError& error) { return error.keep == 0; });
}

size_t ParserErrors::CountStops() const
{
    size_t stops = 0;
    for (const ParserError& error : m_Errors)
    {
        stops += error.kind == ParserMessageKind::Stop ? 1 : 0;
    }
    return stops;
}

bool ParserErrors::HasErrors() const
{
    for (const ParserError& error : m_Errors)
    {
        if (error.warning == 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace Prismark
