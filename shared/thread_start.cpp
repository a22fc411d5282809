/*
 * Starts threads through a replaceable function and turns the exceptions of a failed start into a
 * return value and a reason.
 */
#include "shared/thread_start.h"

#include <new>
#include <system_error>

std::thread start_system_thread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

int try_start_thread(ThreadStarter starter, std::function<void()> body, std::thread* thread, std::string* reason)
{
    // *thread must not be joinable: assigning over such a thread terminates the program.
    try {
        *thread = starter(std::move(body));
        return 1;
    } catch (const std::system_error& e) {
        if (reason)
            *reason = e.what();
    } catch (const std::bad_alloc& e) {
        if (reason)
            *reason = e.what();
    }
    return 0;
}
