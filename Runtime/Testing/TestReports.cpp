/*
 * Captures the console output of an action and offers counting and line splitting to check it.
 */
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

std::string CaptureReports(const std::function<void()>& action)
{
    // GoogleTest allows one stdout capture at a time, so calls must not nest.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

size_t CountOccurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    // Matches do not overlap: "aa" is counted once in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    {
        ++count;
    }
    return count;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        // "a\n\nb\n" gives "a", "" and "b"; the final line end adds no empty line.
        start = end + 1;
    }
    return lines;
}
