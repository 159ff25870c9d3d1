#pragma once

#include <functional>
#include <string>

// Runs the action and answers what it wrote to the console (reports included).
std::string CaptureConsole(const std::function<void()>& action);
