// Whole programs timed from the outside: fork and exec, read the child's
// standard output until its "mark <frame>" line (the game's `mark` script
// command; bench/bare_gl prints one too), then wait for it and take its
// peak memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct ProcessRun {
  double secondsToMark = 0;  // 0 when no mark came
  double peakMiB = 0;
};

inline ProcessRun RunToMark(const std::vector<std::string>& args, const char* mark = "mark 1") {
  using Clock = std::chrono::steady_clock;
  ProcessRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return run;
  }
  std::string seen;
  char buffer[4096];
  const std::string wanted = std::string(mark) + "\n";
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<size_t>(n));
    if (run.secondsToMark == 0 && seen.find(wanted) != std::string::npos)
      run.secondsToMark = std::chrono::duration<double>(Clock::now() - start).count();
    // Only the tail can still hold the start of the line.
    if (seen.size() > wanted.size()) seen.erase(0, seen.size() - wanted.size());
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux counts in KiB
  return run;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}
