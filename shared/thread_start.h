#pragma once
// Starting a thread can fail: the system may be out of threads or memory,
// and std::thread then throws. The workers start through a starter that a
// test can replace by one that fails.
#include <functional>
#include <string>
#include <thread>

using ThreadStarter = std::thread (*)(std::function<void()> body);

// Starts body on a new thread (std::thread; throws as it does).
std::thread start_system_thread(std::function<void()> body);

// Starts body through starter into *thread. Returns 1, or 0 with nothing
// started and, when reason is given, the system's reason in it.
int try_start_thread(ThreadStarter starter, std::function<void()> body, std::thread* thread,
                     std::string* reason = nullptr);
