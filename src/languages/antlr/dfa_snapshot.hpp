#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "atn/ATN.h"
#include "dfa/DFAState.h"
#include "languages/antlr/thread_caches.hpp"

namespace zarnu_antlr {

// A DFA cache written out as bytes and read back into an empty cache of the
// same grammar: every decision's states (their configurations with stacks,
// predicates and lexer actions), edges and start states, and what the cached
// steps cost. A cache read back predicts, and charges, exactly as the one
// written, so a cache can start warm instead of empty.

// A hash of the ATN's structure: a snapshot is read only into a cache of the
// ATN it was written from.
std::uint64_t atn_fingerprint(const antlr4::atn::ATN& atn);

std::string save_dfa_cache(DfaCache& cache, const antlr4::atn::ATN& atn);

// The fingerprint a snapshot was written for; 0 when `bytes` is none.
std::uint64_t snapshot_fingerprint(std::string_view bytes);

// The section of each decision of `atn` in `bytes`, empty for a decision
// the snapshot holds nothing of; false when the bytes are not a snapshot of
// this ATN.
bool read_snapshot_sections(std::string_view bytes, const antlr4::atn::ATN& atn,
                            std::vector<std::string_view>& sections);

// A parser state read from a snapshot holds its configurations only once
// they are needed: until then its configuration set is empty (with the real
// one's flags), its hash is the real one's, and config_count tells their
// number. read_configs reads them; the caller holds the decision's lock
// exclusively (DfaCache::complete takes it).
bool configs_pending(const antlr4::dfa::DFAState* state);
std::size_t config_count(const antlr4::dfa::DFAState* state);
void read_configs(antlr4::dfa::DFAState* state);

// Fills the untouched `decision` of `cache` from its section; false, with
// the cache unchanged, when the section is damaged.
bool load_dfa_decision(DfaCache& cache, const antlr4::atn::ATN& atn, std::size_t decision,
                       std::string_view section);

}  // namespace zarnu_antlr
