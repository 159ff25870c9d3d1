#pragma once

// Helpers for the tests that look at what the engine reported.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The console text that `action`'s reports wrote.
std::string CaptureReports(const std::function<void()>& action);
size_t CountOccurrences(const std::string& text, const std::string& needle);
// The text split at line ends; a last line without one counts too.
std::vector<std::string> SplitLines(const std::string& text);
