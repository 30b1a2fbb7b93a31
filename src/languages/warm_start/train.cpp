// Parses the training sources with the Kotlin and Java parsers on this one
// thread, then writes the thread's DFA caches as one bundle (each snapshot
// preceded by its size as eight little-endian bytes) and a C++ file that
// embeds the bundle.
//
// Usage: zarnu_dfa_train BUNDLE CPP FILE...   (.kt, .kts, .java)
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

#include "languages/antlr/dfa_snapshot.hpp"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: zarnu_dfa_train BUNDLE CPP FILE...\n";
        return 2;
    }
    try {
        for (int i = 3; i < argc; ++i) {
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
        zarnu_antlr::this_thread_caches().each([&](const antlr4::atn::ATN& atn, zarnu_antlr::DfaCache& cache) {
            snapshots.emplace_back(zarnu_antlr::atn_fingerprint(atn), zarnu_antlr::save_dfa_cache(cache, atn));
        });
        // The same bytes on every build of the same sources.
        std::sort(snapshots.begin(), snapshots.end());
        std::string bundle;
        for (const auto& [fingerprint, bytes] : snapshots) {
            for (int i = 0; i < 8; ++i) bundle.push_back(static_cast<char>(static_cast<std::uint64_t>(bytes.size()) >> (8 * i)));
            bundle += bytes;
        }
        std::uint64_t hash = 0xCBF29CE484222325ull;
        for (const char c : bundle) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;

        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        std::ostringstream cpp;
        cpp << "// Written by zarnu_dfa_train: the trained prediction caches, " << bundle.size()
            << " bytes, hash " << hex << ".\n"
            << "#include <cstddef>\n#include <string_view>\n\n"
            << "#include \"languages/warm_start/warm_start.hpp\"\n\n"
            << "__asm__(\".section .rodata\\n\"\n"
            << "        \".balign 16\\n\"\n"
            << "        \".hidden zarnu_dfa_seeds_begin\\n\"\n"
            << "        \".hidden zarnu_dfa_seeds_end\\n\"\n"
            << "        \"zarnu_dfa_seeds_begin:\\n\"\n"
            << "        \".incbin \\\"" << quoted_for_assembler(quoted_for_assembler(argv[1])) << "\\\"\\n\"\n"
            << "        \"zarnu_dfa_seeds_end:\\n\"\n"
            << "        \".previous\\n\");\n\n"
            << "extern \"C\" const char zarnu_dfa_seeds_begin[];\n"
            << "extern \"C\" const char zarnu_dfa_seeds_end[];\n\n"
            << "std::string_view zarnu_warm_start::embedded_seeds() {\n"
            << "    return {zarnu_dfa_seeds_begin, static_cast<std::size_t>(zarnu_dfa_seeds_end - zarnu_dfa_seeds_begin)};\n"
            << "}\n";
        if (!write_file(argv[1], bundle) || !write_file(argv[2], cpp.str())) {
            std::cerr << "zarnu_dfa_train: cannot write the output\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "zarnu_dfa_train: " << e.what() << "\n";
        return 1;
    }
}
