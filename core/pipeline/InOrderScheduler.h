// Pieces of work done on several threads and finished in order on one: the job's own thread
// and helpers from the worker pool take pieces 0, 1, 2... as they come free, at most a window
// of them ahead of the first one not yet finished, and the job's thread finishes (writes) each
// in turn. Knows nothing of images: the work and the finish are the caller's.
#pragma once

#include "pardovex/ConvertStatus.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pardovex {

class WorkerPool;

// What a thread keeps between the pieces it works on (buffers, codecs); the caller's kind.
struct PieceScratch {
    virtual ~PieceScratch() = default;
};

class InOrderScheduler {
public:
    using MakeScratch = std::function<std::unique_ptr<PieceScratch>()>;
    // Works on piece into slot (piece % window); runs on any thread at work, unlocked.
    using Work = std::function<void(std::uint32_t piece, std::size_t slot, PieceScratch& scratch)>;
    // Finishes piece from slot once its work is done, on the thread that called Run, in order;
    // anything but Ok ends the round.
    using Finish = std::function<ConvertStatus(std::uint32_t piece, std::size_t slot)>;
    // Called under the scheduler's lock: whether piece may start now; with take, it starts and
    // takes what it needs. finisher: asked for the finishing thread, for a piece other than
    // the one it needs next; unfinished: the first piece not yet finished, the one the
    // finishing thread needs next. Must let that piece start, whatever the rest.
    using Admit = std::function<bool(std::uint32_t piece, bool take, bool finisher, std::uint32_t unfinished)>;

    // slots: the most pieces a round may have in flight. makeScratch gives a helper its
    // scratch (nullptr: the helper leaves); stopRequested is asked before each piece is
    // finished, and true ends the round with Stopped.
    InOrderScheduler(WorkerPool& pool, std::size_t slots, MakeScratch makeScratch, std::function<bool()> stopRequested);
    // Waits until no helper is queued or at work.
    ~InOrderScheduler();
    InOrderScheduler(const InOrderScheduler&) = delete;
    InOrderScheduler& operator=(const InOrderScheduler&) = delete;

    // Pieces [0, count), at most window in flight (clamped to the slots), on this thread and up
    // to workers - 1 helpers. A helper that finds the window full sleeps until half of it is
    // free again, so that nobody is woken for each piece. This thread works on the piece it
    // needs next when nobody has taken it, so that the round goes on while the pool is busy
    // with other jobs, and with anyPiece (finishing costs little beside the work) on any piece
    // it can take while it waits.
    // own is the calling thread's scratch. With admit, a piece starts only once admit lets
    // it, and helpers are woken one at a time while there is a piece they may start.
    ConvertStatus Run(std::uint32_t count, unsigned window, unsigned workers, bool anyPiece, PieceScratch& own,
                      Work work, Finish finish, Admit admit = nullptr);

    // Applies change, which alters what admit answers, under the scheduler's lock, and has a
    // waiting thread look again; for work in progress.
    void Update(const std::function<void()>& change);

private:
    enum class State { Idle, Running, Done };

    void Help(std::uint64_t round);
    void EndRound(bool stop);
    void TakeAndWork(std::unique_lock<std::mutex>& lock, PieceScratch& scratch);
    bool CanTake(bool finisher) const;
    void Changed();

    WorkerPool& m_pool;
    MakeScratch m_makeScratch;
    std::function<bool()> m_stopRequested;

    // The round now running, shared with the helpers under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed; // the piece this thread waits for is done, or a helper left
    std::condition_variable m_room;    // room in the window again, or the round is over
    std::vector<State> m_states;       // piece i's in m_states[i % m_window]
    Work m_work;
    Admit m_admit;
    std::uint64_t m_round = 0;
    std::uint32_t m_count = 0, m_window = 1, m_next = 0, m_finished = 0;
    std::uint32_t m_awaited = UINT32_MAX;
    unsigned m_queued = 0, m_active = 0, m_sleeping = 0;
    bool m_stop = false;
};

} // namespace pardovex
