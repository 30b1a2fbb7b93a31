#pragma once
// Runs one piece of per-file work over every file found under a list of
// paths: one producer thread walks the paths and filters what it finds, and a
// pool of consumer threads does the work, connected by an unbounded channel.
// The producer hands the files out largest first, so that the largest ones do
// not start last and keep one thread busy after the others are done.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/heap_growth.hpp"
#include "core/large_stack.hpp"
#include "core/result.hpp"
#include "engine/channel.hpp"
#include "engine/glob.hpp"

namespace zarnu_engine {

inline constexpr std::string_view kConcurrentFilesTarget = "zarnu_engine::concurrent_files";

// The runner's failure; `to_string` gives "producer error: …" and the like.
class ConcurrentErrors {
public:
    enum class Kind : std::uint8_t { Producer, Sender, Receiver, Thread };

    static ConcurrentErrors producer(std::string m) { return {Kind::Producer, std::move(m)}; }
    static ConcurrentErrors sender(std::string m) { return {Kind::Sender, std::move(m)}; }
    static ConcurrentErrors receiver(std::string m) { return {Kind::Receiver, std::move(m)}; }
    static ConcurrentErrors thread(std::string m) { return {Kind::Thread, std::move(m)}; }

    Kind kind() const noexcept { return kind_; }
    std::string to_string() const;

private:
    ConcurrentErrors(Kind k, std::string m) : kind_(k), message_(std::move(m)) {}
    Kind kind_;
    std::string message_;
};

inline constexpr std::string_view kProducerPanicked = "Child thread panicked";
inline constexpr std::string_view kConsumerPanicked = "A thread used to process a file panicked";
inline constexpr std::string_view kDisconnected = "sending on a disconnected channel";

// The producer's input: filters and the paths to search, in the given order.
struct FilesData {
    GlobSet include;
    GlobSet exclude;
    std::vector<std::string> paths;
};

// Filled by a per-walk-file callback; no callback in this program stores
// anything, so it stays empty.
using PathGroups = std::unordered_map<std::string, std::vector<std::string>>;

// One file to process and the configuration it is processed with.
template <typename Cfg>
struct JobItem {
    std::string path;
    std::shared_ptr<Cfg> cfg;
};

// Builds a glob set; empty and malformed patterns are skipped silently.
GlobSet mk_glob_set(const std::vector<std::string>& patterns);

// The explicit count when given, else the machine's parallelism (2 when it
// is unknown), raised to at least 2.
std::size_t resolve_job_count(std::optional<std::size_t> requested) noexcept;

// Names the calling thread for debuggers and process listings.
void name_current_thread(const std::string& name) noexcept;

// Where the producer's walk hands a file: `from_walk` tells a file found by a
// directory walk from a path argument. An error ends the walk.
using FileSink = std::function<std::optional<ConcurrentErrors>(std::string path, bool from_walk)>;

// The producer's walk over `data.paths`: warns about missing paths, reports
// a named path that is no directory and no regular file (a FIFO, a device)
// as an error record and skips it, walks
// directories without following links, skips hidden entries below each
// argument with their subtrees, applies the filters and hands every admitted
// file to `sink`. A path argument itself is never hidden.
std::optional<ConcurrentErrors> walk_inputs(const FilesData& data, const FileSink& sink);

// Orders paths by file size, largest first; paths of equal size (and those
// that cannot be read, taken as empty) keep their order.
void order_largest_first(std::vector<std::string>& paths);

template <typename Cfg>
void null_proc_path(const std::string&, const Cfg&) {}
template <typename Cfg>
void null_proc_dir_paths(PathGroups&, const std::string&, const Cfg&) {}

template <typename Cfg>
class ConcurrentRunner {
public:
    // Per-file work: an empty error code is success.
    using FileWork = std::function<std::error_code(std::string path, const Cfg& cfg)>;
    using ProcDirPaths = std::function<void(PathGroups&, const std::string&, const Cfg&)>;
    using ProcPath = std::function<void(const std::string&, const Cfg&)>;
    using Item = std::optional<JobItem<Cfg>>;

    ConcurrentRunner(FileWork work, std::optional<std::size_t> num_jobs)
        : work_(std::make_shared<const FileWork>(std::move(work))), num_jobs_(resolve_job_count(num_jobs)) {}

    void set_proc_dir_paths(ProcDirPaths f) { proc_dir_paths_ = std::move(f); }
    void set_proc_path(ProcPath f) { proc_path_ = std::move(f); }

    // Returns once every thread it started has ended.
    zarnu_core::Result<PathGroups, ConcurrentErrors> run(FilesData data, std::shared_ptr<Cfg> cfg);

private:
    std::shared_ptr<const FileWork> work_;
    ProcDirPaths proc_dir_paths_ = null_proc_dir_paths<Cfg>;
    ProcPath proc_path_ = null_proc_path<Cfg>;
    std::size_t num_jobs_;
};

// Sends one present job item; a refused send is a sender error.
template <typename Cfg>
std::optional<ConcurrentErrors> send_file(std::string path, const std::shared_ptr<Cfg>& cfg,
                                          Sender<std::optional<JobItem<Cfg>>>& sender) {
    if (sender.send(JobItem<Cfg>{std::move(path), cfg})) return ConcurrentErrors::sender(std::string(kDisconnected));
    return std::nullopt;
}

namespace concurrent_detail {

// Logs a failed piece of per-file work.
void log_file_error(const std::error_code& error, const std::string& path);

// A thread with a flag that tells whether its body ended by an exception.
struct Worker {
    std::thread thread;
    std::shared_ptr<bool> failed = std::make_shared<bool>(false);
};

template <typename Body>
std::optional<ConcurrentErrors> start(Worker& w, std::string name, Body body) {
    // Room for the new thread's allocator state, as start_thread keeps it;
    // without it a tight address-space limit crashes the thread instead of
    // failing its allocations.
    void* room = zarnu_core::reserve_arena_room();
    if (room == nullptr) return ConcurrentErrors::thread(std::strerror(ENOMEM));
    try {
        w.thread = std::thread([name = std::move(name), failed = w.failed, body = std::move(body), room]() mutable {
            zarnu_core::release_arena_room(room);
            zarnu_core::memory::grow_heap_in_huge_pages();
            name_current_thread(name);
            try {
                body();
            } catch (...) {
                *failed = true;
            }
        });
    } catch (const std::system_error& e) {
        zarnu_core::release_arena_room(room);
        return ConcurrentErrors::thread(e.code().message());
    } catch (const std::exception& e) {
        zarnu_core::release_arena_room(room);
        return ConcurrentErrors::thread(e.what());
    }
    return std::nullopt;
}

}  // namespace concurrent_detail

// Runs `work(i)` for every index below `count` on a pool of consumer threads
// fed over a channel in index order, or in the order of `order` (a
// permutation of the indices) when it is given: `jobs` threads (when absent,
// as many as the CPUs the process may run on), never more than `count`. Each
// call stores its own result by index, so the results keep their order
// whatever the number of threads. When no thread can be started the calls run
// on the calling thread. Fails when a call throws; the other calls still run.
std::optional<ConcurrentErrors> run_indexed(std::size_t count, std::optional<std::size_t> jobs,
                                            const std::function<void(std::size_t)>& work,
                                            const std::vector<std::size_t>& order = {});

template <typename Cfg>
zarnu_core::Result<PathGroups, ConcurrentErrors> ConcurrentRunner<Cfg>::run(FilesData data, std::shared_ptr<Cfg> cfg) {
    using concurrent_detail::Worker;
    auto [sender, receiver] = make_channel<Item>();

    // The producer's outcome lives here; the thread writes it before ending
    // and it is read only after the join.
    auto produced = std::make_shared<std::optional<zarnu_core::Result<PathGroups, ConcurrentErrors>>>();

    // The producer and the consumers. A thread the system refuses (no room
    // for its stack under an address-space limit, too many threads) costs
    // the run its share of the work, never its results: the calling thread
    // walks when the producer cannot start and takes the files when no
    // consumer can.
    zarnu_core::prepare_thread_arenas(num_jobs_);
    // Shared, so that whichever thread runs it, there is one sender to close.
    auto produce = std::make_shared<std::function<void()>>([data = std::move(data), cfg, tx = sender, produced,
                                                             proc_dir = proc_dir_paths_,
                                                             proc_path = proc_path_]() mutable {
        PathGroups groups;
        std::vector<std::string> found;
        auto error = walk_inputs(data, [&](std::string path, bool from_walk) -> std::optional<ConcurrentErrors> {
            if (from_walk) {
                proc_dir(groups, path, *cfg);
            } else {
                proc_path(path, *cfg);
            }
            found.push_back(std::move(path));
            return std::nullopt;
        });
        // What the walk found before an error is still processed.
        order_largest_first(found);
        for (std::string& path : found) {
            if (auto refused = send_file(std::move(path), cfg, tx)) {
                if (!error) error = std::move(refused);
                break;
            }
        }
        tx.reset();
        if (error) {
            *produced = zarnu_core::make_err(std::move(*error));
        } else {
            *produced = std::move(groups);
        }
    });
    const auto consume = [work = work_](Receiver<Item>& rx) {
        while (auto item = rx.recv()) {
            if (!item->has_value()) break;
            JobItem<Cfg> job = std::move(**item);
            item->reset();
            std::string path = job.path;
            std::error_code ec = (*work)(std::move(job.path), *job.cfg);
            job.cfg.reset();
            if (ec) concurrent_detail::log_file_error(ec, path);
        }
    };
    Worker producer;
    if (concurrent_detail::start(producer, "Producer", [produce] { (*produce)(); })) {
        try {
            (*produce)();
        } catch (...) {
            *producer.failed = true;
        }
    }

    // Consumers are added one at a time, so a job count beyond what the
    // system can serve ends in a refused thread start, not in one huge
    // allocation up front.
    std::vector<Worker> consumers;
    for (std::size_t i = 0; i + 1 < num_jobs_; ++i) {
        try {
            consumers.emplace_back();
        } catch (const std::exception&) {
            break;
        }
        auto refused = concurrent_detail::start(consumers.back(), "Consumer " + std::to_string(i),
                                                [rx = receiver, consume]() mutable { consume(rx); });
        if (refused) {
            consumers.pop_back();
            break;
        }
    }

    if (producer.thread.joinable()) producer.thread.join();
    produce.reset();  // its sender too, when the walk ended by an exception
    if (*producer.failed || !produced->has_value()) {
        sender.reset();
        for (auto& c : consumers) c.thread.join();
        return zarnu_core::make_err(ConcurrentErrors::producer(std::string(kProducerPanicked)));
    }

    std::optional<ConcurrentErrors> failure;
    for (std::size_t i = 0; i < consumers.size() && !failure; ++i) {
        if (sender.send(Item{})) failure = ConcurrentErrors::sender(std::string(kDisconnected));
    }
    sender.reset();
    if (consumers.empty()) {
        try {
            consume(receiver);
        } catch (...) {
            failure = ConcurrentErrors::receiver(std::string(kConsumerPanicked));
        }
    }
    for (auto& c : consumers) {
        c.thread.join();
        if (*c.failed && !failure) failure = ConcurrentErrors::receiver(std::string(kConsumerPanicked));
    }
    if (failure) return zarnu_core::make_err(std::move(*failure));
    return std::move(**produced);
}

}  // namespace zarnu_engine
