// lttoolbox trusts the transducers it reads: a damaged file can crash it, or make it build
// structures until memory runs out. Where lxdict reads one through lttoolbox, the read is done
// first in a child process with bounded memory and processor time, so that such a file is an
// error of the command, never its end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace lx::morph {

// Apertium's analysers and generators load in at most 70 times their size (60 MB for the
// largest of Debian's, 0.2 s): the limits leave room for larger ones and stop a damaged file
// long before it fills the machine.
inline constexpr long kContainedBaseBytes = 256L << 20;
inline constexpr long kContainedBytesPerFileByte = 128;
inline constexpr long kContainedCpuSeconds = 60;

// The sanitizers map far more address space than any limit here, so their builds keep only the
// processor limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kContainedLimitsMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kContainedLimitsMemory = false;
#else
inline constexpr bool kContainedLimitsMemory = true;
#endif
#else
inline constexpr bool kContainedLimitsMemory = true;
#endif

// Limits the calling process (a child, after fork) to `memoryBytes` of address space (none for
// 0) and `cpuSeconds` of processor time, with no core file. Only calls that are safe between
// fork and exec.
void LimitThisProcess(long memoryBytes, long cpuSeconds);

// The address space allowed for reading a transducer file of `fileBytes`.
long ContainedMemoryFor(long fileBytes);

// Runs `work` in a child process with at most `memoryBytes` of address space and
// kContainedCpuSeconds of processor time; `work` writes its answer to the descriptor it is
// given and returns whether it succeeded. True with the answer in `out` when the child ended
// well; false with the reason in `why` when it failed, died, ran over its limits, or wrote more
// than `maxBytes`.
bool RunContained(const std::function<bool(int fd)>& work, long memoryBytes, std::size_t maxBytes,
                  std::string& out, std::string& why);

}  // namespace lx::morph
