// RowPool.h - the few worker threads among which the deskew object splits
// the rows of its output. Each output row depends only on the input and its
// own index, so rows computed on any thread, in any order, are the bytes one
// thread gives.
//
// The pool is made once, on the first call that is worth splitting, with one
// worker fewer than the processors this process may run on (the caller works
// too); with one processor, or when no thread can be started, every call runs
// on the caller alone. Workers block every signal, sleep between calls and
// are stopped and joined when the library is unloaded or the process exits.
// A child made by fork has none of its parent's workers: there the pool runs
// every call on the caller and never touches the parent's threads or locks.
//
// Entry points: RunRows, RunRowsOf.
#ifndef KV_DTR1_IMAGING_ROW_POOL_H
#define KV_DTR1_IMAGING_ROW_POOL_H

// Work on rows [first, end) of one call; `context` is the caller's.
using RowWork = void (*)(void *context, long first, long end);

// Calls work(context, first, end) for disjoint ranges that together cover
// rows [0, rows), spread over the pool, and returns when all are done.
// `pixels` (the output pixels in all) decides whether splitting pays.
void RunRows(long rows, long pixels, RowWork work, void *context);

// The same for a callable body(first, end), such as a lambda; `pixels` is
// held below 2^62 so that any product of sizes may be passed.
template <class Body>
void RunRowsOf(long rows, unsigned long long pixels, const Body &body) {
    const unsigned long long most = 1ull << 62;
    RunRows(rows, static_cast<long>(pixels < most ? pixels : most),
            [](void *context, long first, long end) { (*static_cast<const Body *>(context))(first, end); },
            const_cast<Body *>(&body));
}

#endif
