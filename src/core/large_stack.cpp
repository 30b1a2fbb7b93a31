#include "core/large_stack.hpp"

#include <pthread.h>

#include <exception>

namespace zarnu_core {

namespace {

struct Job {
    const std::function<void()>* task;
    std::exception_ptr error;
};

void* run_job(void* arg) {
    auto* job = static_cast<Job*>(arg);
    try {
        (*job->task)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

bool run_on_large_stack(std::size_t stack_bytes, const std::function<void()>& task) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    Job job{&task, nullptr};
    pthread_t thread;
    const bool started =
        pthread_attr_setstacksize(&attr, stack_bytes) == 0 && pthread_create(&thread, &attr, run_job, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return false;
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
    return true;
}

}  // namespace zarnu_core
