#pragma once

// Makes game code's delayed calls and coroutine waits read the time manager's clocks; without it
// they read zeros, and nothing waiting for a later frame or time ever runs. Idempotent.
void InstallPlayerTimeClock();
