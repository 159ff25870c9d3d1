#pragma once

#include <cstdint>

// Backup exclusion: file flag bits 1 and 8 both stand for "do not back this up".
constexpr uint32_t kFileFlagNoBackup = 0x1;
constexpr uint32_t kFileFlagNoBackupAlt = 0x8;

// Sets (or with `set` false removes) the backup-exclusion attribute on a path. A file system that
// has no extended attributes counts as success, and so does removing an attribute that is absent.
bool VorlaSetNoBackupFlag(const char* path, bool set);

// When the mask has bit 1 or 8, sets or removes the backup-exclusion attribute as the value says
// and answers whether that worked; any other mask answers true without touching the file.
bool SetFileFlagsOnPath(const char* path, uint32_t mask, uint32_t value);
