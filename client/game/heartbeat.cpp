/*
 * Sends a web request about once a minute from a detached worker thread, so that a slow service
 * never holds up a frame. schedule_heartbeat decides when one is due, and start_heartbeat claims
 * heartbeat_running before it starts the worker, which clears the flag as its last step.
 * init_heartbeat must have succeeded first, or no request starts. The reply is only checked for a
 * JSON string named status; the result goes no further than messages on standard error.
 */
#include "client/game/heartbeat.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <curl/curl.h>
#include <jansson.h>

#include "client/game/client_state.h"
#include "shared/clock.h"
#include "shared/thread_start.h"

namespace {

char heartbeat_url[512] = KMR_HEARTBEAT_URL;
std::atomic<int> heartbeat_running{0};
bool curl_started = false;

// The reply may fill the buffer but for the terminating zero and one byte.
constexpr size_t RESPONSE_LIMIT = HEARTBEAT_BUFFER_SIZE - 1;

} // namespace

ThreadStarter heartbeat_starter = start_system_thread;

void init_heartbeat()
{
    if (!curl_started && curl_global_init(CURL_GLOBAL_DEFAULT) == 0)
        curl_started = true;
}

void end_heartbeat()
{
    // A worker still inside libcurl must not see it shut down.
    if (curl_started && !heartbeat_running) {
        curl_global_cleanup();
        curl_started = false;
    }
}

const char* get_heartbeat_url()
{
    return heartbeat_url;
}

void set_heartbeat_url(const char* url)
{
    snprintf(heartbeat_url, sizeof heartbeat_url, "%s", url);
}

int is_heartbeat_running()
{
    return heartbeat_running;
}

size_t collect_response(char* data, size_t size, size_t count, void* buffer)
{
    ResponseBuffer* response = static_cast<ResponseBuffer*>(buffer);
    size_t length = size * count;
    // The product overflowed; RESPONSE_LIMIT stands in for it because the next test refuses that
    // length whatever has been used.
    if (count != 0 && length / count != size)
        length = RESPONSE_LIMIT;
    // With 100 bytes of room left, 99 are taken and 100 are refused. This keeps used below the
    // limit, so the subtraction cannot wrap and the terminating zero still fits.
    if (length >= RESPONSE_LIMIT - (size_t)response->used) {
        fprintf(stderr, "error: too small buffer\n");
        // Returning less than was offered makes libcurl stop the transfer, so curl_easy_perform
        // reports an error and the partial reply is dropped.
        return 0;
    }
    memcpy(response->data + response->used, data, length);
    response->used += (int)length;
    return length;
}

// Returns the reply as a zero-terminated string that the caller must free, or null after any
// failure.
char* request_heartbeat()
{
    CURL* curl = curl_easy_init();
    char* data = static_cast<char*>(malloc(HEARTBEAT_BUFFER_SIZE));
    if (!curl || !data) {
        if (curl)
            curl_easy_cleanup(curl);
        free(data);
        return nullptr;
    }
    ResponseBuffer response = {data, 0};
    curl_easy_setopt(curl, CURLOPT_URL, heartbeat_url);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_response);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    // A service that never answers must not keep a worker for ever.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, HEARTBEAT_TIMEOUT_SECONDS);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process from
    // a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        fprintf(stderr, "error: unable to request data from %s:\n%s\n", heartbeat_url, curl_easy_strerror(result));
        curl_easy_cleanup(curl);
        free(data);
        return nullptr;
    }
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(curl);
    // Redirects are not followed, so a 301 counts as a failure as well.
    if (code != 200) {
        fprintf(stderr, "error: server responded with code %ld\n", code);
        free(data);
        return nullptr;
    }
    data[response.used] = 0;
    return data;
}

void heartbeat_thread()
{
    char* reply = request_heartbeat();
    if (!reply) {
        fprintf(stderr, "error: no response from the url request: %s\n", heartbeat_url);
    } else {
        json_error_t error;
        json_t* root = json_loads(reply, 0, &error);
        if (!root) {
            fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        } else {
            json_t* status = json_object_get(root, "status");
            if (!status || !json_is_string(status))
                fprintf(stderr, "error: no 'status' in heartbeat return\n");
            json_decref(root);
        }
    }
    free(reply);
    // Cleared only after the last use of libcurl and the reply, since from here on a new worker
    // may start or end_heartbeat may shut libcurl down.
    heartbeat_running = 0;
}

bool start_heartbeat()
{
    int idle = 0;
    if (!curl_started || !heartbeat_running.compare_exchange_strong(idle, 1))
        return false;
    std::thread worker;
    std::string reason;
    if (!try_start_thread(heartbeat_starter, heartbeat_thread, &worker, &reason)) {
        // Nothing runs: the next due time tries again.
        fprintf(stderr, "error: unable to start the heartbeat: %s\n", reason.c_str());
        heartbeat_running = 0;
        return false;
    }
    // A std::thread destroyed while still joinable ends the process, so the worker is let go
    // before the local object is.
    worker.detach();
    return true;
}

void schedule_heartbeat()
{
    int32_t& next = client_state.next_heartbeat;
    // Zero means nothing has been scheduled yet, so the first call sends at once.
    if (next != 0 && !(game_time > (double)next))
        return;
    // One request at a time: a slow one lets the next turn pass.
    start_heartbeat();
    // Moved on even when no worker started, so a failure also waits its minute: at 125.7 s the
    // next turn comes after 185 s.
    next = (int32_t)(game_time + 60);
}
