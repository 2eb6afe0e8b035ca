#include "pipeline/WorkerPool.h"

#include "pipeline/ProcessorCount.h"

#include <system_error>

namespace pardovex {

std::shared_ptr<WorkerPool> WorkerPool::Acquire()
{
    static std::mutex mutex;
    static std::weak_ptr<WorkerPool> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<WorkerPool> pool = current.lock();
    if (!pool) {
        pool = std::make_shared<WorkerPool>(UsableProcessors());
        if (pool->Size() == 0)
            return nullptr;
        current = pool;
    }
    return pool;
}

WorkerPool::WorkerPool(unsigned threads)
{
    // The standard library reports a thread it cannot start by throwing; a pool with fewer
    // threads (or none, and the job converts on its own thread) is the answer here.
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerPool::Submit(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkerPool::Work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

} // namespace pardovex
