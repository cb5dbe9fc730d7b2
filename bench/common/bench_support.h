#pragma once

#include "project_file.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace dendrix::bench {

using Clock = std::chrono::steady_clock;

/// Keeps the best (lowest) time of a measurement.
void Keep(double& best, double seconds);
double Seconds(Clock::time_point start);

/// A generated project of `count` nodes with the shape of a real site; the same seed gives the
/// same project.
Project GenerateSite(std::size_t count, unsigned seed, unsigned iconEvery);

/// Runs a program (searched in PATH) and waits for it; stdout goes to `stdoutPath` when given.
/// Returns its exit status, or -1.
int Run(const std::vector<std::string>& argv, const char* stdoutPath = nullptr);

}  // namespace dendrix::bench
