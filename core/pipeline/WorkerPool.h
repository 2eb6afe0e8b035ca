// Threads that decode, map and encode pieces of an image while the job's own thread writes
// the finished pieces in order and steps the progress bar. One pool serves every job that
// runs at the same time (the batch converter runs several), so that the machine's cores
// are shared rather than multiplied; its threads end with the last job that uses it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pardovex {

class WorkerPool {
public:
    // The pool of the jobs now running, started if there is none; nullptr when no thread
    // can be started.
    static std::shared_ptr<WorkerPool> Acquire();

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }
    void Submit(std::function<void()> task);

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace pardovex
