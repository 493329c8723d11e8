/*
 * Starts a routine on a detached thread that holds its own copies of one integer and four texts,
 * and tracks the thread's end through a ThreadRecord it shares with the caller's handle. The
 * started thread runs the routine, frees its block, sets `finished`, wakes any waiters and only
 * then leaves the running count. Because of that order, neither the flag nor the count reports the
 * thread as ended while its texts still exist.
 */
#include "foundation/thread_start.h"

#include <new>
#include <system_error>

namespace {

// Raised before the thread exists and lowered on failure or after the routine ends, so a routine
// that starts another thread keeps the count above 0.
std::atomic<int> s_runningThreads{0};
std::atomic<ThreadEndWakeObserver> s_endWakeObserver{nullptr};

// Wakes every thread waiting in WaitForThreadEnd for `record`.
void WakeThreadEndWaiters(ThreadRecord& record) {
  record.finished.notify_all();
  if (const ThreadEndWakeObserver observer = s_endWakeObserver.load(std::memory_order_acquire))
    observer(record);
}

}  // namespace

ThreadHandle StartThreadWithTexts(ThreadRoutine routine, int value, std::string_view text1,
                                  std::string_view text2, std::string_view text3,
                                  std::string_view text4, std::thread::id* threadId) {
  // Copies are made here, on the caller's thread, so the caller's buffers may
  // go away as soon as this returns.
  auto block = std::unique_ptr<ThreadTextBlock>(new (std::nothrow) ThreadTextBlock);
  auto record = std::shared_ptr<ThreadRecord>(new (std::nothrow) ThreadRecord);
  if (!block || !record)
    return nullptr;
  try {
    block->routine = std::move(routine);
    block->value = value;
    block->texts[0] = text1;
    block->texts[1] = text2;
    block->texts[2] = text3;
    block->texts[3] = text4;
    ++s_runningThreads;
    std::thread thread(ThreadEntryWithTexts, std::move(block), record);
    // Read before detach, since a detached std::thread no longer has an id.
    record->id = thread.get_id();
    thread.detach();
  } catch (const std::exception&) {  // std::system_error or std::bad_alloc
    --s_runningThreads;
    return nullptr;
  }
  if (threadId)
    *threadId = record->id;
  return record;
}

int ThreadEntryWithTexts(std::unique_ptr<ThreadTextBlock> block, ThreadHandle record) {
  CallIfValidCode(block->routine, block->value, block->texts[0], block->texts[1], block->texts[2],
                  block->texts[3]);
  // Freed before `finished` is set, so IsThreadRunning returning 0 means the texts are gone.
  block.reset();
  // The release store pairs with the acquire load in IsThreadRunning.
  record->finished.store(true, std::memory_order_release);
  WakeThreadEndWaiters(*record);
  --s_runningThreads;
  return 0;
}

void SetThreadEndWakeObserverForTesting(ThreadEndWakeObserver observer) {
  s_endWakeObserver.store(observer, std::memory_order_release);
}

int RunningStartedThreads() {
  return s_runningThreads.load();
}

int CallIfValidCode(const ThreadRoutine& routine, int value, const std::string& text1,
                    const std::string& text2, const std::string& text3, const std::string& text4) {
  if (!routine)
    return 0;
  routine(value, text1, text2, text3, text4);
  return 1;
}

int IsThreadRunning(const ThreadHandle& handle) {
  if (!handle)
    return -1;
  return handle->finished.load(std::memory_order_acquire) ? 0 : 1;
}
