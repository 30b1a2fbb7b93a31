// The git share of a `zarnu diff` run: in the repository of the working
// directory, list the files changed between two revisions, look up their
// generated attribute and read both sides of each, as the command does, and
// print the best time of several runs.
//
// Usage: diff_git_access BASE HEAD [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "git/repository.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BASE HEAD [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1], head = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    double best = 1e300;
    std::size_t files = 0, bytes = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        auto repo = zarnu_git::open_repo();
        if (!repo.ok()) {
            std::fprintf(stderr, "%s\n", repo.error().to_string().c_str());
            return 1;
        }
        auto changed = zarnu_git::changed_files(repo.value(), base, head);
        if (!changed.ok()) {
            std::fprintf(stderr, "%s\n", changed.error().to_string().c_str());
            return 1;
        }
        auto lookup = zarnu_git::GeneratedLookup::open(repo.value());
        if (!lookup.ok()) return 1;
        files = changed.value().size();
        bytes = 0;
        for (const zarnu_git::ChangedFile& f : changed.value()) {
            if (!lookup.value().is_generated(f.path).ok()) return 1;
            if (f.status != zarnu_git::ChangeStatus::Added) {
                if (auto b = zarnu_git::read_blob(repo.value(), base, f.path); b.ok()) bytes += b.value().size();
            }
            if (f.status != zarnu_git::ChangeStatus::Deleted) {
                if (auto b = zarnu_git::read_blob(repo.value(), head, f.path); b.ok()) bytes += b.value().size();
            }
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("%.3f s for %zu files, %zu bytes read\n", best, files, bytes);
    return 0;
}
