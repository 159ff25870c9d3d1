#pragma once

#include <string>

// Where a screenshot may be written: the path checks and the temporary file's name, with no engine
// or script state, so that tools and fuzzing reach them alone.
namespace Game::Scene
{
// `path` (absolute under `root`, or relative to it) as a path inside `root`: no "..", no other root,
// no NUL. False leaves `confined` untouched.
bool ConfineScreenshotPath(const std::string& root, const std::string& path, std::string& confined);

// The file a picture for `confined` is written to before it is renamed into place.
std::string ScreenshotTemporaryPath(const std::string& confined);
} // namespace Game::Scene
