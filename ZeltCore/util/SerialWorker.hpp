#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zelt {

// Runs tasks one after another, in the order posted, on a thread of its own that starts with
// the first task.
//
// Threads: `post` may be called from any thread. The destructor asks the running task to stop
// (through its token), drops the tasks not yet started and joins the thread; it must not run
// inside a task. A task may end with Cancelled when its token is requested; any other exception
// escaping a task is a programming error.
class SerialWorker final {
public:
    using Task = std::function<void(std::stop_token)>;

    SerialWorker() = default;
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(Task task);

private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wakeUp_;
    std::deque<Task> tasks_;
    std::jthread thread_;
};

}  // namespace zelt
