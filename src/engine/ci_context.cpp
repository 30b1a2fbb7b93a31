#include "engine/ci_context.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/debug_form.hpp"
#include "core/path_order.hpp"
#include "core/utf8.hpp"
#include "engine/source_text.hpp"

namespace zarnu_engine::ci {

using zarnu_core::compare_paths;

namespace {

using zarnu_git::ChangedFile;
using zarnu_git::ChangeStatus;
using Json = nlohmann::json;

// A variable's value when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !zarnu_core::utf8::is_valid(value)) return std::nullopt;
    return std::string(value);
}

// The payload as one JSON document (white space may follow it); nothing when
// the file cannot be read (no regular file, too large, not UTF-8) or does
// not parse, with the reason appended to `refused`.
std::optional<Json> read_payload(const std::string& path, std::vector<std::string>& refused) {
    const auto unusable = [&](std::string_view reason) {
        refused.push_back(fmt::format("Cannot use the event payload GITHUB_EVENT_PATH {}: {}; going on without it",
                                      zarnu_core::debug_path(path), reason));
        return std::nullopt;
    };
    auto text = read_source_text(path);
    if (!text.ok()) return unusable(text.error());
    Json doc = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return unusable("not one JSON document");
    return doc;
}

// The string at `key` of an object, nothing for any other shape.
std::optional<std::string> string_at(const Json& value, const char* key) {
    if (!value.is_object()) return std::nullopt;
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A commit named by its hexadecimal id (full or abbreviated), as a payload
// names the state before a push.
bool is_commit_id(std::string_view text) {
    if (text.size() < 4 || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

struct PathLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return compare_paths(a, b) < 0;
    }
};

}  // namespace

std::optional<std::string_view> unsafe_path_reason(std::string_view path) {
    if (path.empty()) return "empty path";
    if (has_control_character(path)) return "control character in path";
    if (path.front() == '/') return "absolute path";
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return "\"..\" in path";
        start = end + 1;
    }
    return std::nullopt;
}

bool is_repository_name(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view owner = text.substr(0, slash), name = text.substr(slash + 1);
    if (owner.empty() || name.empty() || name == "." || name == "..") return false;
    const bool owner_ok =
        std::all_of(owner.begin(), owner.end(), [](char c) { return is_ascii_alnum(c) || c == '-'; });
    return owner_ok && std::all_of(name.begin(), name.end(), [](char c) {
               return is_ascii_alnum(c) || c == '-' || c == '_' || c == '.';
           });
}

std::optional<std::vector<ChangedFile>> extract_push_changed_files(const Json& payload,
                                                                  std::vector<std::string>& refused) {
    if (!payload.is_object()) return std::nullopt;
    auto commits = payload.find("commits");
    if (commits == payload.end() || !commits->is_array() || commits->empty()) return std::nullopt;

    enum class List { Added, Modified, Removed };
    static constexpr std::pair<const char*, List> kLists[] = {
        {"added", List::Added}, {"modified", List::Modified}, {"removed", List::Removed}};

    std::map<std::string, ChangeStatus, PathLess> statuses;
    std::set<std::string> unsafe;
    for (const Json& commit : *commits) {
        if (!commit.is_object()) continue;
        for (const auto& [key, list] : kLists) {
            auto entries = commit.find(key);
            if (entries == commit.end() || !entries->is_array()) continue;
            for (const Json& entry : *entries) {
                if (!entry.is_string()) continue;
                const std::string& path = entry.get_ref<const std::string&>();
                if (auto reason = unsafe_path_reason(path)) {
                    if (unsafe.insert(path).second) {
                        refused.push_back(fmt::format("Skipping push payload path {}: {}",
                                                      zarnu_core::debug_path(path), *reason));
                    }
                    continue;
                }
                auto it = statuses.find(path);
                if (it == statuses.end()) {
                    ChangeStatus status = list == List::Added      ? ChangeStatus::Added
                                          : list == List::Modified ? ChangeStatus::Modified
                                                                   : ChangeStatus::Deleted;
                    statuses.emplace(path, status);
                    continue;
                }
                ChangeStatus& status = it->second;
                switch (list) {
                    case List::Added:
                        status = status == ChangeStatus::Deleted ? ChangeStatus::Modified : ChangeStatus::Added;
                        break;
                    case List::Modified:
                        if (status == ChangeStatus::Deleted) status = ChangeStatus::Modified;
                        break;
                    case List::Removed:
                        if (status == ChangeStatus::Added) {
                            statuses.erase(it);
                        } else {
                            status = ChangeStatus::Deleted;
                        }
                        break;
                }
            }
        }
    }
    if (statuses.empty()) return std::nullopt;
    std::vector<ChangedFile> out;
    out.reserve(statuses.size());
    for (auto& [path, status] : statuses) out.push_back(ChangedFile{path, status});
    return out;
}

std::optional<CiContext> detect_github_actions() {
    if (env_text("GITHUB_ACTIONS") != std::optional<std::string>("true")) return std::nullopt;
    CiContext ctx;
    ctx.event_name = env_text("GITHUB_EVENT_NAME").value_or("");
    ctx.sha = env_text("GITHUB_SHA");
    if (const char* repository = std::getenv("GITHUB_REPOSITORY")) {
        if (is_repository_name(repository)) {
            ctx.repository = repository;
        } else {
            ctx.refused.push_back(fmt::format("GITHUB_REPOSITORY {} is not owner/name; the comment has no "
                                              "repository links",
                                              zarnu_core::debug_path(repository)));
        }
    }
    ctx.base_ref = env_text("GITHUB_BASE_REF");
    if (ctx.base_ref && ctx.base_ref->empty()) ctx.base_ref.reset();

    std::optional<std::string> payload_path = env_text("GITHUB_EVENT_PATH");
    std::optional<Json> payload = payload_path ? read_payload(*payload_path, ctx.refused) : std::nullopt;
    if (payload) {
        if (ctx.event_name == "pull_request") {
            auto pr = payload->is_object() ? payload->find("pull_request") : payload->end();
            if (!ctx.base_ref && pr != payload->end()) {
                auto base = pr->is_object() ? pr->find("base") : pr->end();
                if (base != pr->end()) ctx.base_ref = string_at(*base, "ref");
            }
        } else if (ctx.event_name == "merge_group") {
            auto group = payload->is_object() ? payload->find("merge_group") : payload->end();
            if (!ctx.base_ref && group != payload->end()) {
                // A merge queue names its base as a full reference
                // ("refs/heads/main"); "origin/refs/heads/main" would name nothing.
                constexpr std::string_view kHeads = "refs/heads/";
                ctx.base_ref = string_at(*group, "base_ref");
                if (ctx.base_ref && ctx.base_ref->starts_with(kHeads)) ctx.base_ref->erase(0, kHeads.size());
            }
        } else if (ctx.event_name == "push") {
            ctx.push_changed_files = extract_push_changed_files(*payload, ctx.refused);
            ctx.before = string_at(*payload, "before");
            if (ctx.before && !is_commit_id(*ctx.before)) {
                ctx.refused.push_back(fmt::format("Ignoring push payload \"before\" {}: not a commit id",
                                                  zarnu_core::debug_path(*ctx.before)));
                ctx.before.reset();
            }
        }
    }
    // A base named as an empty string is no base; a name with a control
    // character is refused.
    if (ctx.base_ref) {
        const std::string& base = ctx.base_ref.value();
        const bool unsafe = has_control_character(base);
        if (unsafe) {
            ctx.refused.push_back(
                fmt::format("Ignoring base branch {}: control character in name", zarnu_core::debug_path(base)));
        }
        if (base.empty() || unsafe) ctx.base_ref.reset();
    }
    return ctx;
}

}  // namespace zarnu_engine::ci
