#pragma once
// A small HTTP service on 127.0.0.1 for tests of the heartbeat: every
// request gets the configured status and body, or no answer at all while
// hanging. It counts requests and how many were open at once.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeHttpService {
    int listen_fd = -1;
    uint16_t port = 0;
    std::thread thread;
    std::vector<std::thread> connections;
    std::atomic<int> stopping{0};
    std::mutex lock;
    int status = 200;
    std::string body = "{\"status\":\"ok\"}";
    bool hang = false;
    int requests = 0;
    int open_now = 0;
    int most_open = 0;
    std::string last_path;

    ~FakeHttpService();
};

// 0 when the service listens on an ephemeral port.
int start_fake_http_service(FakeHttpService* service);
void stop_fake_http_service(FakeHttpService* service);
void set_fake_http_reply(FakeHttpService* service, int status, const std::string& body);
void set_fake_http_hang(FakeHttpService* service, bool hang);
// "http://127.0.0.1:<port>/heartbeat"
std::string get_fake_http_url(const FakeHttpService* service);
int get_fake_http_requests(FakeHttpService* service);
