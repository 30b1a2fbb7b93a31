#pragma once
// libgit2, opened at run time. Only `diff` reads git, so the library and the
// many libraries it needs are loaded by the first command that asks for them
// instead of by every process at start-up. Its header still gives the types
// and constants.
#include <git2.h>

#include <string>

#include "git/repository.hpp"

namespace zarnu_git {

// Every library function git access calls, without its "git_" prefix: the
// table member `blob_lookup` is git_blob_lookup.
#define ZARNU_GIT_FUNCTIONS(X) \
    X(attr_get_ext) \
    X(attr_value) \
    X(blob_free) \
    X(blob_lookup) \
    X(blob_rawcontent) \
    X(blob_rawsize) \
    X(diff_free) \
    X(diff_get_delta) \
    X(diff_num_deltas) \
    X(diff_options_init) \
    X(diff_tree_to_tree) \
    X(error_clear) \
    X(error_last) \
    X(index_free) \
    X(libgit2_init) \
    X(libgit2_opts) \
    X(object_free) \
    X(object_id) \
    X(object_peel) \
    X(odb_free) \
    X(odb_read_header) \
    X(reference_free) \
    X(reference_iterator_free) \
    X(reference_iterator_new) \
    X(reference_name) \
    X(reference_next) \
    X(reference_target) \
    X(reference_type) \
    X(repository_free) \
    X(repository_index) \
    X(repository_is_bare) \
    X(repository_is_shallow) \
    X(repository_odb) \
    X(repository_open_bare) \
    X(repository_open_ext) \
    X(repository_path) \
    X(repository_workdir) \
    X(revparse_single) \
    X(tree_entry_bypath) \
    X(tree_entry_filemode) \
    X(tree_entry_free) \
    X(tree_entry_id) \
    X(tree_entry_type) \
    X(tree_free)

struct GitLibrary {
#define ZARNU_GIT_MEMBER(name) decltype(&::git_##name) name = nullptr;
    ZARNU_GIT_FUNCTIONS(ZARNU_GIT_MEMBER)
#undef ZARNU_GIT_MEMBER
};

// Opens the shared library `soname` and resolves every function of the
// table. A library that cannot be opened (or whose own dependencies cannot)
// or that lacks a function is an Internal error naming it and the dynamic
// loader's reason; it is closed again. A library that loads stays loaded for
// the rest of the process. Not initialised: git_library() does that.
GitResult<GitLibrary> load_git_library(const std::string& soname);

// The libgit2 of this build, loaded and initialised by the first call (once
// per process, safe from any thread); every call returns the first outcome.
GitResult<const GitLibrary*> git_library();

}  // namespace zarnu_git
