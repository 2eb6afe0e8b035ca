#include "pipeline/InOrderScheduler.h"

#include "pipeline/WorkerPool.h"

#include <algorithm>
#include <climits>

namespace pardovex {

InOrderScheduler::InOrderScheduler(WorkerPool& pool, std::size_t slots, MakeScratch makeScratch,
                                   std::function<bool()> stopRequested)
    : m_pool(pool), m_makeScratch(std::move(makeScratch)), m_stopRequested(std::move(stopRequested)),
      m_states(std::max<std::size_t>(slots, 1), State::Idle)
{}

InOrderScheduler::~InOrderScheduler()
{
    // Helpers still waiting in the pool's queue find the round over and leave at once.
    std::unique_lock lock(m_mutex);
    m_stop = true;
    m_room.notify_all();
    m_changed.wait(lock, [&] { return m_active == 0 && m_queued == 0; });
}

// Under the lock: the next piece is within the window, and admitted.
bool InOrderScheduler::CanTake(bool finisher) const
{
    return m_next < m_count && m_next < m_finished + m_window &&
           (!m_admit || m_admit(m_next, false, finisher, m_finished));
}

// Under the lock, with admit: what admits pieces has changed; a helper, and the finishing
// thread, look again if a piece can start.
void InOrderScheduler::Changed()
{
    if (!CanTake(false))
        return;
    if (m_sleeping > 0)
        m_room.notify_one();
    m_changed.notify_all();
}

void InOrderScheduler::Update(const std::function<void()>& change)
{
    std::lock_guard lock(m_mutex);
    change();
    if (m_admit)
        Changed();
}

// Takes the next piece and works on it, unlocked; called with the lock held and CanTake. With
// admit, the next sleeping helper is woken if there is another piece to take (all of them
// once the last is taken), and everyone looks again when the piece is done.
void InOrderScheduler::TakeAndWork(std::unique_lock<std::mutex>& lock, PieceScratch& scratch)
{
    const std::uint32_t piece = m_next++;
    const std::size_t slot = piece % m_window;
    m_states[slot] = State::Running;
    if (m_admit) {
        m_admit(piece, true, false, m_finished);
        if (m_sleeping > 0 && m_next == m_count)
            m_room.notify_all();
        else if (m_sleeping > 0 && CanTake(false))
            m_room.notify_one();
    }
    lock.unlock();
    m_work(piece, slot, scratch);
    lock.lock();
    m_states[slot] = State::Done;
    if (m_admit)
        Changed();
}

ConvertStatus InOrderScheduler::Run(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece,
                                    PieceScratch& own, Work work, Finish finish, Admit admit)
{
    window = std::clamp<unsigned>(window, 1, static_cast<unsigned>(m_states.size()));
    const unsigned helpers = std::min<std::uint32_t>(std::max(workers, 1u) - 1, count > 0 ? count - 1 : 0);
    std::uint64_t round;
    {
        std::lock_guard lock(m_mutex);
        m_work = std::move(work);
        m_admit = std::move(admit);
        m_count = count;
        m_window = window;
        m_next = m_finished = 0;
        m_stop = false;
        m_queued += helpers;
        round = m_round;
    }
    for (unsigned h = 0; h < helpers; ++h)
        m_pool.Submit([this, round] { Help(round); });

    ConvertStatus status = ConvertStatus::Ok;
    for (std::uint32_t index = 0; index < count && status == ConvertStatus::Ok; ++index) {
        const std::size_t slot = index % window;
        if (m_stopRequested && m_stopRequested()) {
            status = ConvertStatus::Stopped;
            break;
        }
        {
            std::unique_lock lock(m_mutex);
            while (m_states[slot] != State::Done) {
                // The piece needed next when nobody has taken it, or else any piece it may start.
                const bool needed = m_states[slot] == State::Idle;
                if ((needed || anyPiece) && CanTake(!needed)) {
                    TakeAndWork(lock, own);
                    continue;
                }
                m_awaited = index;
                m_changed.wait(lock);
                m_awaited = UINT32_MAX;
            }
        }
        status = finish(index, slot);
        std::lock_guard lock(m_mutex);
        m_states[slot] = State::Idle;
        ++m_finished;
        const std::uint32_t room = m_finished + m_window - m_next;
        if (m_admit)
            Changed();
        else if (m_sleeping > 0 && room >= std::min(m_count - m_next, std::max<std::uint32_t>(1, m_window / 2)))
            m_room.notify_all();
    }
    EndRound(status != ConvertStatus::Ok);
    return status;
}

void InOrderScheduler::Help(std::uint64_t round)
{
    // Made before the lock is taken and freed after it is released.
    std::unique_ptr<PieceScratch> scratch = m_makeScratch();
    std::unique_lock lock(m_mutex);
    --m_queued;
    if (round == m_round && scratch) {
        ++m_active;
        while (!m_stop && m_next < m_count) {
            if (!CanTake(false)) {
                ++m_sleeping;
                m_room.wait(lock);
                --m_sleeping;
                continue;
            }
            const std::uint32_t piece = m_next;
            TakeAndWork(lock, *scratch);
            if (m_awaited == piece)
                m_changed.notify_one();
        }
        --m_active;
    }
    m_changed.notify_all();
}

// Ends the round once no helper works on it (stopping them first after a failure); helpers
// that start later find another round and leave.
void InOrderScheduler::EndRound(bool stop)
{
    {
        std::unique_lock lock(m_mutex);
        if (stop) {
            m_stop = true;
            m_room.notify_all();
        }
        m_changed.wait(lock, [&] { return m_active == 0; });
        ++m_round;
        m_count = m_next = m_finished = 0;
        m_stop = false;
        m_work = nullptr;
        m_admit = nullptr;
        std::fill(m_states.begin(), m_states.end(), State::Idle);
    }
}

} // namespace pardovex
