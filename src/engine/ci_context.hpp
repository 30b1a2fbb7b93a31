#pragma once
// The GitHub Actions context of one `zarnu diff` run: read from the
// environment and the JSON event payload it points to. Reading it never
// fails and never logs: whatever is missing or unreadable is left out.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "git/repository.hpp"

namespace zarnu_engine::ci {

struct CiContext {
    std::string event_name;                 // GITHUB_EVENT_NAME; empty when unset
    std::optional<std::string> sha;         // GITHUB_SHA
    std::optional<std::string> repository;  // GITHUB_REPOSITORY: "owner/name"
    // The base branch: GITHUB_BASE_REF when not empty, else the payload's base
    // of a "pull_request" or "merge_group" event. Never empty.
    std::optional<std::string> base_ref;
    // A "push" event: every file its commits changed, sorted by path; never empty.
    std::optional<std::vector<zarnu_git::ChangedFile>> push_changed_files;
    // A "push" event: the payload's "before" commit, the branch's state before
    // the push.
    std::optional<std::string> before;
};

// The context when GITHUB_ACTIONS is exactly "true", else nothing.
std::optional<CiContext> detect_github_actions();

// Folds the "added", "modified" and "removed" lists of a push payload's
// commits, in order, into one status per path: added then removed vanishes,
// removed then added is Modified, added then modified stays Added. Paths
// that differ only by repeated or trailing separators or inner "." are one
// path (its first form is kept). Nothing when no file is named.
std::optional<std::vector<zarnu_git::ChangedFile>> extract_push_changed_files(const nlohmann::json& payload);

}  // namespace zarnu_engine::ci
