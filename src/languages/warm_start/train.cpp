// Parses the training sources with the Kotlin and Java parsers on this one
// thread, then writes the thread's DFA caches as one bundle (each snapshot
// preceded by its size as eight little-endian bytes), the full-context
// predictions the parses kept as another (the same way), and a C++ file
// that embeds both.
//
// Usage: zarnu_dfa_train BUNDLE MEMO CPP FILE...   (.kt, .kts, .java)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "atn/ATNType.h"
#include "languages/antlr/dfa_snapshot.hpp"
#include "languages/antlr/full_context_memo.hpp"
#include "languages/antlr/thread_caches.hpp"
#include "languages/java/parse.hpp"
#include "languages/kotlin/parse.hpp"

namespace {

bool ends_with(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string quoted_for_assembler(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Each item's bytes preceded by their size as eight little-endian bytes,
// in the order of the items' keys: the same bytes on every build of the same
// sources.
std::string bundled(std::vector<std::pair<std::uint64_t, std::string>> items) {
    std::sort(items.begin(), items.end());
    std::string bundle;
    for (const auto& [key, bytes] : items) {
        for (int i = 0; i < 8; ++i) bundle.push_back(static_cast<char>(static_cast<std::uint64_t>(bytes.size()) >> (8 * i)));
        bundle += bytes;
    }
    return bundle;
}

std::string hex_hash(const std::string& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Assembler that places the file at `path` in read-only data between the
// symbols NAME_begin and NAME_end, and their declarations.
std::string embedding(const std::string& name, const std::string& path) {
    std::ostringstream out;
    out << "__asm__(\".section .rodata\\n\"\n"
        << "        \".balign 16\\n\"\n"
        << "        \".hidden " << name << "_begin\\n\"\n"
        << "        \".hidden " << name << "_end\\n\"\n"
        << "        \"" << name << "_begin:\\n\"\n"
        << "        \".incbin \\\"" << quoted_for_assembler(quoted_for_assembler(path)) << "\\\"\\n\"\n"
        << "        \"" << name << "_end:\\n\"\n"
        << "        \".previous\\n\");\n\n"
        << "extern \"C\" const char " << name << "_begin[];\n"
        << "extern \"C\" const char " << name << "_end[];\n\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: zarnu_dfa_train BUNDLE MEMO CPP FILE...\n";
        return 2;
    }
    try {
        for (int i = 4; i < argc; ++i) {
            const std::string path = argv[i];
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::cerr << "zarnu_dfa_train: cannot read " << path << "\n";
                return 1;
            }
            std::ostringstream reports;
            bool parsed = false;
            if (ends_with(path, ".java")) {
                parsed = zarnu_java::parse_java(text, reports, zarnu_java::java_parse_limits()).ok();
            } else if (ends_with(path, ".kt") || ends_with(path, ".kts")) {
                parsed = zarnu_kotlin::parse_kotlin(text, ends_with(path, ".kts"), reports,
                                                    zarnu_kotlin::kotlin_parse_limits())
                             .ok();
            } else {
                std::cerr << "zarnu_dfa_train: not a Kotlin or Java file: " << path << "\n";
                return 1;
            }
            // Training text must parse cleanly: a prediction that fails
            // teaches the cache little and hides a broken sample.
            if (!parsed || !reports.str().empty()) {
                std::cerr << "zarnu_dfa_train: " << path << " does not parse cleanly\n" << reports.str();
                return 1;
            }
        }
        std::vector<std::pair<std::uint64_t, std::string>> snapshots;
        std::vector<std::pair<std::uint64_t, std::string>> memos;
        zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, zarnu_antlr::DfaCache& cache) {
            const std::uint64_t fingerprint = zarnu_antlr::atn_fingerprint(atn);
            snapshots.emplace_back(fingerprint, zarnu_antlr::save_dfa_cache(cache, atn));
            // Only parsers that keep their full-context predictions have any.
            if (atn.grammarType != antlr4::atn::ATNType::PARSER) return;
            const zarnu_antlr::FullContextMemo& memo = zarnu_antlr::full_context_memo(atn);
            if (memo.size() != 0) memos.emplace_back(fingerprint, memo.save(fingerprint));
        });
        const std::string bundle = bundled(snapshots);
        const std::string memo_bundle = bundled(memos);
        std::ostringstream cpp;
        cpp << "// Written by zarnu_dfa_train: the trained prediction caches, " << bundle.size() << " bytes, hash "
            << hex_hash(bundle) << ", and full-context predictions, " << memo_bundle.size() << " bytes, hash "
            << hex_hash(memo_bundle) << ".\n"
            << "#include <cstddef>\n#include <string_view>\n\n"
            << "#include \"languages/warm_start/warm_start.hpp\"\n\n"
            << embedding("zarnu_dfa_seeds", argv[1]) << embedding("zarnu_full_context_seeds", argv[2])
            << "std::string_view zarnu_warm_start::embedded_seeds() {\n"
            << "    return {zarnu_dfa_seeds_begin, static_cast<std::size_t>(zarnu_dfa_seeds_end - zarnu_dfa_seeds_begin)};\n"
            << "}\n\n"
            << "std::string_view zarnu_warm_start::embedded_full_context() {\n"
            << "    return {zarnu_full_context_seeds_begin,\n"
            << "            static_cast<std::size_t>(zarnu_full_context_seeds_end - zarnu_full_context_seeds_begin)};\n"
            << "}\n";
        if (!write_file(argv[1], bundle) || !write_file(argv[2], memo_bundle) || !write_file(argv[3], cpp.str())) {
            std::cerr << "zarnu_dfa_train: cannot write the output\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "zarnu_dfa_train: " << e.what() << "\n";
        return 1;
    }
}
