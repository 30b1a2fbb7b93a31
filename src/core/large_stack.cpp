#include "core/large_stack.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/heap_growth.hpp"
#include "core/memory_budget.hpp"

namespace zarnu_core {

namespace {

// A thread with a large stack that runs the tasks of the one thread that
// owns it, one at a time. Kept for the owner's lifetime: starting a thread
// per task maps and unmaps its stack every time, and each unmapping stops
// every core the process runs on to flush its address translations.
class StackThread {
public:
    explicit StackThread(std::size_t stack_bytes) : stack_bytes_(stack_bytes) {
        started_ = start_thread(&thread_, stack_bytes, false, &StackThread::main, this);
    }

    ~StackThread() {
        if (!started_) return;
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        pthread_join(thread_, nullptr);
    }

    StackThread(const StackThread&) = delete;
    StackThread& operator=(const StackThread&) = delete;

    bool started() const noexcept { return started_; }
    std::size_t stack_bytes() const noexcept { return stack_bytes_; }

    // Runs `task` there and waits for it; returns its exception, if any.
    std::exception_ptr run(const std::function<void()>& task) {
        std::unique_lock lock(mutex_);
        task_ = &task;
        error_ = nullptr;
        wake_.notify_all();
        wake_.wait(lock, [this] { return task_ == nullptr; });
        return error_;
    }

private:
    static void* main(void* self) {
        static_cast<StackThread*>(self)->loop();
        return nullptr;
    }

    void loop() {
        // jemalloc sets up a thread's allocator state, and the look-up of its
        // running totals, on first use, and crashes when memory has run out
        // by then: use both at the start, in the room kept for them (see
        // start_thread and prepare_large_stack).
        std::free(std::malloc(1));
        (void)memory::thread_holdings();
        memory::grow_heap_in_huge_pages();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return task_ != nullptr || quit_; });
            if (quit_) return;
            const std::function<void()>* task = task_;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*task)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            task_ = nullptr;
            wake_.notify_all();
        }
    }

    std::size_t stack_bytes_;
    bool started_ = false;
    pthread_t thread_{};
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* task_ = nullptr;
    std::exception_ptr error_;
    bool quit_ = false;
};

struct Start {
    void* (*main)(void*);
    void* arg;
    void* room;
};

// The new thread's first steps: the room goes back just before the
// allocator's first call (freeing the start record).
void* start_in_room(void* record) {
    const Start start = *static_cast<Start*>(record);
    release_arena_room(start.room);
    delete static_cast<Start*>(record);
    return start.main(start.arg);
}

}  // namespace

// Room for a new thread's arena: jemalloc's first growth (2 MiB, aligned)
// and its own records, with a margin.
constexpr std::size_t kArenaRoomBytes = std::size_t{8} << 20;

void* reserve_arena_room() noexcept {
    void* room = mmap(nullptr, kArenaRoomBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
}

void release_arena_room(void* room) noexcept {
    if (room != nullptr) munmap(room, kArenaRoomBytes);
}

bool start_thread(pthread_t* id, std::size_t stack_bytes, bool detached, void* (*main)(void*), void* arg) {
    void* room = reserve_arena_room();
    if (room == nullptr) return false;
    auto* start = new (std::nothrow) Start{main, arg, room};
    pthread_attr_t attr;
    bool started = start != nullptr && pthread_attr_init(&attr) == 0;
    if (started) {
        started = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                  (!detached || pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0) &&
                  pthread_create(id, &attr, &start_in_room, start) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!started) {
        release_arena_room(room);
        delete start;
    }
    return started;
}

void prepare_thread_arenas(std::size_t threads) noexcept {
    if (memory::address_space_left() == SIZE_MAX) return;
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t ready = 0;
        bool done = false;
    } gate;
    const auto set_up = [](void* arg) -> void* {
        auto& gate = *static_cast<Gate*>(arg);
        std::free(std::malloc(1));
        memory::grow_heap_in_huge_pages();
        std::unique_lock lock(gate.mutex);
        ++gate.ready;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&gate] { return gate.done; });
        return nullptr;
    };
    // The allocator makes at most four arenas a processor; threads beyond
    // that share them.
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    threads = std::min(threads, 4 * static_cast<std::size_t>(processors > 0 ? processors : 1));
    // All alive at once, so that each sets up its own state; a small stack.
    constexpr std::size_t kStackBytes = std::size_t{256} << 10;
    std::vector<pthread_t> started;
    try {
        started.reserve(threads);
    } catch (...) {
        return;
    }
    for (std::size_t i = 0; i < threads; ++i) {
        pthread_t id;
        if (!start_thread(&id, kStackBytes, false, set_up, &gate)) break;
        started.push_back(id);
    }
    {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.ready == started.size(); });
        gate.done = true;
    }
    gate.changed.notify_all();
    for (pthread_t id : started) pthread_join(id, nullptr);
}

namespace {

// The calling thread's helper with at least `stack_bytes` of stack, started
// if need be; null when none can start.
StackThread* helper_for(std::size_t stack_bytes) {
    thread_local std::unique_ptr<StackThread> helper;
    if (!helper || helper->stack_bytes() < stack_bytes) {
        helper.reset();
        auto fresh = std::make_unique<StackThread>(stack_bytes);
        if (!fresh->started()) return nullptr;
        helper = std::move(fresh);
    }
    return helper.get();
}

}  // namespace

bool prepare_large_stack(std::size_t stack_bytes) { return helper_for(stack_bytes) != nullptr; }

bool run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& task) {
    StackThread* helper = helper_for(stack_bytes);
    if (helper == nullptr) return false;
    if (std::exception_ptr error = helper->run(task)) std::rethrow_exception(error);
    return true;
}

}  // namespace zarnu_core
