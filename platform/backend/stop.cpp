#include "platform/backend/stop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// Lock-free atomics: safe to touch from a signal handler.
std::atomic<bool> stopping{false};
std::atomic<int> stopped_by{0};
std::atomic<bool> breaking{false};
std::atomic<int> display_depth{0};
std::atomic<StopHook> hook{nullptr};
int wake[2] = {-1, -1};  // self-pipe: the read end is stop_descriptor()

constexpr int stop_signals[] = {SIGTERM, SIGHUP, SIGINT};

void wake_waiters() {
  if (wake[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);  // full pipe: already awake
}

void on_stop_signal(int signal) {
  const int saved = errno;
  // The first reason wins: a later signal does not rename the stop under way.
  if (!stopping.exchange(true)) stopped_by.store(signal);
  wake_waiters();
  if (const StopHook h = hook.load()) h(signal);
  errno = saved;
}

}  // namespace

void catch_stop_signals() {
  if (wake[0] < 0 && ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int s : stop_signals) sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;
  for (int s : stop_signals) ::sigaction(s, &action, nullptr);
}

bool stop_requested() { return stopping.load(std::memory_order_relaxed); }

int stop_signal() { return stopped_by.load(); }

void request_stop() {
  stopping.store(true);
  wake_waiters();
}

void request_hangup() {
  if (!stopping.exchange(true)) stopped_by.store(SIGHUP);
  wake_waiters();
}

int stop_descriptor() { return wake[0]; }

void set_stop_hook(StopHook h) { hook.store(h); }

int exit_status(int status) {
  const int signal = stop_signal();
  return signal != 0 ? 128 + signal : status;
}

void request_break() { breaking.store(true, std::memory_order_relaxed); }
bool break_requested() { return breaking.load(std::memory_order_relaxed); }
void clear_break() { breaking.store(false, std::memory_order_relaxed); }

DisplayScope::DisplayScope() { display_depth.fetch_add(1); }
DisplayScope::~DisplayScope() { display_depth.fetch_sub(1); }
bool displaying() { return display_depth.load(std::memory_order_relaxed) > 0; }

}  // namespace platform
