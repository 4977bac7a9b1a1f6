#pragma once

// A call made with Qt::BlockingQueuedConnection hands the caller's thread over
// to the receiver's and back: the slot runs while the caller waits, and the
// caller goes on only once the slot has returned. Qt waits on its own futexes,
// which ThreadSanitizer cannot see, so it takes what the two sides do to the
// same memory before and after for races. The slot's side calls
// HandOffReturned(key) as it returns, the caller's side HandOffTaken(key) once
// its call is back, both with the same key (the calling thread's object). In
// any build without ThreadSanitizer they are nothing.

#if defined(__SANITIZE_THREAD__)
#define VEXORA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXORA_THREAD_SANITIZER 1
#endif
#endif

#ifdef VEXORA_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

namespace vexora {

inline void HandOffReturned([[maybe_unused]] const void *key)
{
#ifdef VEXORA_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(key));
#endif
}

inline void HandOffTaken([[maybe_unused]] const void *key)
{
#ifdef VEXORA_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(key));
#endif
}

} // namespace vexora
