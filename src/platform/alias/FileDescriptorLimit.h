#pragma once

#include <cstdint>
#include <optional>

// Raises the soft limit on open descriptors to the hard limit, as audio
// programs do: every cue keeps its file open for its reader, and a large
// show holds thousands. Returns the soft limit in force afterwards; a
// failure is logged and leaves the limit as it was. Called once at start-up,
// before other threads exist.
std::uint64_t raiseFileDescriptorLimit();

// How many more descriptors this process may open now: the soft limit less
// those open. nullopt when either cannot be told (no limit, no /proc).
std::optional<std::uint64_t> freeFileDescriptors();
