#include "git/library.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

namespace zarnu_git {

namespace {

GitError load_error(const std::string& soname) {
    const char* reason = ::dlerror();
    return GitError::internal(
        fmt::format("cannot load the git library {}: {}", soname, reason != nullptr ? reason : "unknown reason"));
}

// Points `slot` at the library's `symbol`; false when it has none. The
// loader's last error is cleared first, so the one reported is this lookup's.
template <typename Function>
bool resolve(void* handle, const char* symbol, Function& slot) {
    ::dlerror();
    slot = reinterpret_cast<Function>(::dlsym(handle, symbol));
    return slot != nullptr;
}

GitError close_after_error(void* handle, const std::string& soname) {
    GitError error = load_error(soname);
    ::dlclose(handle);
    return error;
}

}  // namespace

GitResult<GitLibrary> load_git_library(const std::string& soname) {
    // Every symbol bound now: a library with a dependency missing fails
    // here, not at its first call.
    void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return zarnu_core::make_err(load_error(soname));
    GitLibrary library;
#define ZARNU_GIT_RESOLVE(name) \
    if (!resolve(handle, "git_" #name, library.name)) return zarnu_core::make_err(close_after_error(handle, soname));
    ZARNU_GIT_FUNCTIONS(ZARNU_GIT_RESOLVE)
#undef ZARNU_GIT_RESOLVE
    return library;
}

GitResult<const GitLibrary*> git_library() {
    // Ownership validation is off: zarnu only reads, so a repository owned
    // by another user is as safe to read as any other file the user can read.
    static const GitResult<GitLibrary> loaded = [] {
        GitResult<GitLibrary> result = load_git_library(ZARNU_LIBGIT2_SONAME);
        if (result.ok()) {
            result.value().libgit2_init();
            result.value().libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
        }
        return result;
    }();
    if (!loaded.ok()) return zarnu_core::make_err(loaded.error());
    return &loaded.value();
}

}  // namespace zarnu_git
