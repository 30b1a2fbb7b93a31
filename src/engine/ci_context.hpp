#pragma once
// The GitHub Actions context of one `zarnu diff` run: read from the
// environment and the JSON event payload it points to. Reading it never
// fails and never logs: whatever is missing is left out, and a payload that
// cannot be used or a value refused as unsafe is left out with a note for
// the caller to warn about.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "git/repository.hpp"

namespace zarnu_engine::ci {

struct CiContext {
    std::string event_name;                 // GITHUB_EVENT_NAME; empty when unset
    std::optional<std::string> sha;         // GITHUB_SHA
    // GITHUB_REPOSITORY when it is "owner/name" in the characters the code
    // host allows; it becomes part of link targets.
    std::optional<std::string> repository;
    // The base branch: GITHUB_BASE_REF when not empty, else the payload's base
    // of a "pull_request" or "merge_group" event. Never empty.
    std::optional<std::string> base_ref;
    // A "push" event: every file its commits changed, sorted by path; never empty.
    std::optional<std::vector<zarnu_git::ChangedFile>> push_changed_files;
    // A "push" event: the payload's "before" commit, the branch's state before
    // the push.
    std::optional<std::string> before;
    // Why values, or the payload, were refused: one message each.
    std::vector<std::string> refused;
};

// The context when GITHUB_ACTIONS is exactly "true", else nothing.
std::optional<CiContext> detect_github_actions();

// Folds the "added", "modified" and "removed" lists of a push payload's
// commits, in order, into one status per path: added then removed vanishes,
// removed then added is Modified, added then modified stays Added. Paths
// that differ only by repeated or trailing separators or inner "." are one
// path (its first form is kept). A path that is empty, absolute, has a ".."
// component or holds a control character (NUL included) is left out, with
// one message per distinct path appended to `refused`. Nothing when no file
// is named.
std::optional<std::vector<zarnu_git::ChangedFile>> extract_push_changed_files(const nlohmann::json& payload,
                                                                             std::vector<std::string>& refused);

// Why a repository path from outside (an event payload) is unsafe to look
// up, or nothing when it is a plain relative path.
std::optional<std::string_view> unsafe_path_reason(std::string_view path);

// Whether `text` is "owner/name": an owner of ASCII letters, digits and
// hyphens, a name of ASCII letters, digits, "-", "_" and "." other than "."
// and "..".
bool is_repository_name(std::string_view text);

}  // namespace zarnu_engine::ci
