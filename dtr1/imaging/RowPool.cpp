// RowPool.cpp - the deskew object's worker threads: made once, handed the
// rows of one call in blocks under one lock, and stopped with the library.
//
// Entry point: RunRows.
#include "RowPool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Below this many output pixels waking the workers costs more than it saves.
constexpr long kMinPixelsToSplit = 1L << 16;
// More threads than this only contend for the memory bus.
constexpr int kMaxWorkers = 15;
// Blocks per thread in one call: small enough to even out a thread that the
// scheduler holds back, large enough that the lock is seldom taken.
constexpr long kBlocksPerThread = 4;

int ProcessorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

class Pool {
public:
    Pool() : owner_(getpid()) {
        const int wanted = std::min(ProcessorsAvailable() - 1, kMaxWorkers);
        // Workers take no signal: whatever the process is sent reaches the
        // threads it had before the pool.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        for (int i = 0; i < wanted; ++i) {
            if (pthread_create(&threads_[workers_], nullptr, &Pool::Main, this) != 0) break;
            ++workers_;
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    ~Pool() {
        // In a forked child the threads are the parent's and do not exist
        // here; their lock may even have been held at the fork.
        if (workers_ == 0 || getpid() != owner_) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (int i = 0; i < workers_; ++i) pthread_join(threads_[i], nullptr);
        workers_ = 0;
    }

    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    bool Usable() const { return workers_ > 0 && getpid() == owner_; }

    void Run(long rows, RowWork work, void *context) {
        // One call at a time: a second caller waits for the first.
        std::lock_guard<std::mutex> serial(call_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = work;
            context_ = context;
            rows_ = rows;
            next_ = 0;
            remaining_ = rows;
            block_ = std::max(rows / (kBlocksPerThread * (workers_ + 1)), 1L);
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        DoBlocks(lock);
        done_.wait(lock, [this] { return remaining_ == 0; });
        // Late workers find nothing left to take.
        rows_ = 0;
        next_ = 0;
    }

private:
    static void *Main(void *self) {
        static_cast<Pool *>(self)->Serve();
        return nullptr;
    }

    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || next_ < rows_; });
            if (stop_) return;
            DoBlocks(lock);
        }
    }

    // Takes blocks of the current call until none is left; the lock is held
    // only while a block is taken or given back.
    void DoBlocks(std::unique_lock<std::mutex> &lock) {
        while (next_ < rows_) {
            const long first = next_, end = std::min(first + block_, rows_);
            next_ = end;
            const RowWork work = work_;
            void *const context = context_;
            lock.unlock();
            work(context, first, end);
            lock.lock();
            remaining_ -= end - first;
            if (remaining_ == 0) done_.notify_all();
        }
    }

    const pid_t owner_;
    pthread_t threads_[kMaxWorkers] = {};
    int workers_ = 0;

    std::mutex call_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stop_ = false;
    RowWork work_ = nullptr;
    void *context_ = nullptr;
    long rows_ = 0;       // rows of the current call; 0 between calls
    long next_ = 0;       // first row not yet taken
    long remaining_ = 0;  // rows taken or not that are not yet done
    long block_ = 1;
};

}  // namespace

void RunRows(long rows, long pixels, RowWork work, void *context) {
    if (rows <= 0) return;
    if (rows > 1 && pixels >= kMinPixelsToSplit) {
        // Made on first use, so that a process that never deskews a large
        // image starts no thread; destroyed with the library.
        static Pool pool;
        if (pool.Usable()) {
            pool.Run(rows, work, context);
            return;
        }
    }
    work(context, 0, rows);
}
