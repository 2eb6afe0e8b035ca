// The pipeline's scheduler alone, with a work function that only records what it was given:
// every piece worked on once and finished once, in order, never more than the window ahead,
// and a failed finish or a stop ending the round where it stands.
#include "pipeline/InOrderScheduler.h"
#include "pipeline/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace pardovex;

namespace {

struct Round {
    std::uint32_t count;
    unsigned window, workers;
    bool anyPiece;
};

struct Record {
    std::mutex mutex;
    std::vector<int> workedOn;           // how often each piece was worked on
    std::vector<std::uint32_t> finished; // the pieces finished, in order
    std::vector<std::int64_t> slotOf;    // the slot each piece was given
    std::set<std::thread::id> threads;   // that worked
    std::atomic<std::uint32_t> done{0};  // pieces finished so far
    bool aheadOfWindow = false;
    bool finishedBeforeWork = false;
};

InOrderScheduler::Work Recording(Record& record, unsigned window)
{
    return [&record, window](std::uint32_t piece, std::size_t slot, PieceScratch&) {
        std::lock_guard lock(record.mutex);
        if (piece >= record.done.load() + window)
            record.aheadOfWindow = true;
        ++record.workedOn[piece];
        record.slotOf[piece] = static_cast<std::int64_t>(slot);
        record.threads.insert(std::this_thread::get_id());
    };
}

TEST(InOrderScheduler, WorksOnEveryPieceOnceAndFinishesThemInOrder)
{
    WorkerPool pool(4);
    PieceScratch own;
    for (Round round : {Round{0, 4, 4, false}, Round{1, 4, 4, true}, Round{100, 1, 4, false}, Round{100, 3, 1, true},
                        Round{257, 8, 5, false}, Round{257, 8, 5, true}, Round{64, 64, 5, true}}) {
        SCOPED_TRACE(testing::Message() << round.count << " pieces, window " << round.window << ", " << round.workers
                                        << " workers, any piece " << round.anyPiece);
        InOrderScheduler scheduler(
            pool, 8, [] { return std::make_unique<PieceScratch>(); }, nullptr);
        Record record;
        record.workedOn.assign(round.count, 0);
        record.slotOf.assign(round.count, -1);
        const unsigned window = std::min(round.window, 8u);
        ConvertStatus status =
            scheduler.Run(round.count, round.window, round.workers, round.anyPiece, own, Recording(record, window),
                          [&](std::uint32_t piece, std::size_t slot) {
                              std::lock_guard lock(record.mutex);
                              if (record.workedOn[piece] != 1 || record.slotOf[piece] != std::int64_t(slot))
                                  record.finishedBeforeWork = true;
                              record.finished.push_back(piece);
                              ++record.done;
                              return ConvertStatus::Ok;
                          });
        EXPECT_EQ(status, ConvertStatus::Ok);
        std::vector<std::uint32_t> inOrder(round.count);
        for (std::uint32_t i = 0; i < round.count; ++i)
            inOrder[i] = i;
        EXPECT_EQ(record.finished, inOrder);
        EXPECT_EQ(record.workedOn, std::vector<int>(round.count, 1));
        for (std::uint32_t i = 0; i < round.count; ++i)
            EXPECT_EQ(record.slotOf[i], std::int64_t(i % window)) << i;
        EXPECT_FALSE(record.aheadOfWindow);
        EXPECT_FALSE(record.finishedBeforeWork);
        if (round.workers == 1) {
            EXPECT_EQ(record.threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

// A finish that fails, or a stop asked for, ends the round: nothing is finished after it, no
// piece beyond the window is worked on, and the next round runs whole.
TEST(InOrderScheduler, AFailedFinishOrAStopEndsTheRound)
{
    WorkerPool pool(4);
    PieceScratch own;
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "failed finish");
        std::atomic<std::uint32_t> finishedCount{0};
        InOrderScheduler scheduler(
            pool, 6, [] { return std::make_unique<PieceScratch>(); },
            [&] { return stop && finishedCount.load() == 10; });
        Record record;
        record.workedOn.assign(200, 0);
        record.slotOf.assign(200, -1);
        ConvertStatus status =
            scheduler.Run(200, 6, 4, true, own, Recording(record, 6), [&](std::uint32_t piece, std::size_t) {
                record.finished.push_back(piece);
                ++record.done;
                ++finishedCount;
                return !stop && piece == 9 ? ConvertStatus::WriteFailed : ConvertStatus::Ok;
            });
        EXPECT_EQ(status, stop ? ConvertStatus::Stopped : ConvertStatus::WriteFailed);
        EXPECT_EQ(record.finished.size(), 10u);
        EXPECT_FALSE(record.aheadOfWindow);
        for (std::uint32_t piece = 16; piece < 200; ++piece)
            EXPECT_EQ(record.workedOn[piece], 0) << piece;

        Record next;
        next.workedOn.assign(50, 0);
        next.slotOf.assign(50, -1);
        finishedCount = 1000;
        EXPECT_EQ(scheduler.Run(50, 6, 4, false, own, Recording(next, 6),
                                [&](std::uint32_t piece, std::size_t) {
                                    next.finished.push_back(piece);
                                    ++next.done;
                                    return ConvertStatus::Ok;
                                }),
                  ConvertStatus::Ok);
        EXPECT_EQ(next.finished.size(), 50u);
        EXPECT_EQ(next.workedOn, std::vector<int>(50, 1));
    }
}

} // namespace
