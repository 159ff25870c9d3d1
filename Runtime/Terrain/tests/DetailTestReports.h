#pragma once

#include <string>

// The reports without the note a material without a usable shader gives: the detail tests have no
// error shader to stand in.
inline std::string WithoutShaderNotes(const std::string& log)
{
    std::string kept;
    size_t start = 0;
    while (start < log.size())
    {
        size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string line = log.substr(start, end - start);
        if (line != "\n" && line.find("Internal-ErrorShader.shader") == std::string::npos)
        {
            kept += line;
        }
        start = end;
    }
    return kept;
}
