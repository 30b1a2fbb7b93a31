// Corpus tool for the generated Java lexer and parser.
//
//   antlr_corpus tokens FILE   one line per token: position, type, channel,
//                              byte range and text; then the lexer errors
//   antlr_corpus tree FILE     the parse tree as one LISP-style line, then
//                              every lexer and parser error
//   antlr_corpus scan DIR...   every .java file below DIR: lex all files, then
//                              parse them twice; prints throughput (lexing
//                              MB/s, cold and warm parse MB/s) and the files
//                              with errors
//
// Syntax errors are recovered by the runtime's default strategy. The exit
// status is 1 when any file had a lexer or parser error, 2 on a usage error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CommonTokenStream.h"
#include "JavaParser.h"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/java/lexer.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zarnu_java::generated::java_parser::JavaParser;

namespace {

std::shared_ptr<const std::string> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Control characters and line breaks written as escapes.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Lexer, token stream and parser over one text, with errors collected.
struct Parse {
    zarnu_antlr::SourceCharStream chars;
    zarnu_java::JavaLexer lexer;
    antlr4::CommonTokenStream tokens;
    JavaParser parser;
    zarnu_antlr::ErrorList lexer_errors;
    zarnu_antlr::ErrorList parser_errors;

    explicit Parse(std::shared_ptr<const std::string> text, const std::string& name)
        : chars(std::move(text), name), lexer(&chars), tokens(&lexer), parser(&tokens) {
        lexer.removeErrorListeners();
        lexer.addErrorListener(&lexer_errors);
        parser.removeErrorListeners();
        parser.addErrorListener(&parser_errors);
    }

    std::size_t error_count() const { return lexer_errors.errors().size() + parser_errors.errors().size(); }
};

void print_errors(const std::vector<zarnu_antlr::RecognitionError>& errors) {
    for (const auto& e : errors) std::printf("line %zu:%zu %s\n", e.line, e.column, escaped(e.message).c_str());
}

// Streams the tokens straight from the lexer, so memory stays flat however
// long the file is.
int tokens(const fs::path& file) {
    zarnu_antlr::SourceCharStream chars(read(file), file.string());
    zarnu_java::JavaLexer lexer(&chars);
    zarnu_antlr::ErrorList errors;
    lexer.removeErrorListeners();
    lexer.addErrorListener(&errors);
    const auto& vocabulary = lexer.getVocabulary();
    for (;;) {
        const std::unique_ptr<antlr4::Token> t = lexer.nextToken();
        const bool eof = t->getType() == antlr4::Token::EOF;
        const auto range = chars.byte_range(t->getStartIndex(), t->getStopIndex());
        const std::string type = eof ? "EOF" : vocabulary.getSymbolicName(t->getType());
        std::printf("%zu:%zu %s ch%zu ", t->getLine(), t->getCharPositionInLine(), type.c_str(), t->getChannel());
        if (range) {
            std::printf("[%u,%u) ", range->start, range->end);
        } else {
            std::printf("[-] ");
        }
        std::printf("'%s'\n", escaped(t->getText()).c_str());
        if (eof) break;
    }
    print_errors(errors.errors());
    return errors.errors().empty() ? 0 : 1;
}

int tree(const fs::path& file) {
    Parse p(read(file), file.string());
    auto* unit = p.parser.compilationUnit();
    std::printf("%s\n", escaped(unit->toStringTree(&p.parser)).c_str());
    print_errors(p.lexer_errors.errors());
    print_errors(p.parser_errors.errors());
    return p.error_count() == 0 ? 0 : 1;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int scan(const std::vector<std::string>& roots) {
    std::vector<fs::path> files;
    for (const auto& root : roots) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file(ec) && it->path().extension() == ".java") files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::shared_ptr<const std::string>> texts;
    std::size_t bytes = 0;
    for (const auto& f : files) {
        texts.push_back(read(f));
        bytes += texts.back()->size();
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("files %zu, %.1f MB\n", files.size(), mb);

    // Lexing alone: the character stream and every token, hidden ones included.
    std::size_t token_count = 0, lexer_errors = 0;
    auto start = Clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        zarnu_antlr::SourceCharStream chars(texts[i], files[i].string());
        zarnu_java::JavaLexer lexer(&chars);
        zarnu_antlr::ErrorList errors;
        lexer.removeErrorListeners();
        lexer.addErrorListener(&errors);
        while (lexer.nextToken()->getType() != antlr4::Token::EOF) ++token_count;
        lexer_errors += errors.errors().size();
    }
    double s = seconds_since(start);
    std::printf("lex: %.2f s, %.1f MB/s, %zu tokens, %zu lexer errors\n", s, mb / s, token_count, lexer_errors);

    int status = lexer_errors == 0 ? 0 : 1;
    for (const char* round : {"cold", "warm"}) {
        std::size_t syntax_errors = 0;
        std::vector<std::pair<std::size_t, std::size_t>> failed;  // file, errors
        start = Clock::now();
        for (std::size_t i = 0; i < files.size(); ++i) {
            Parse p(texts[i], files[i].string());
            p.parser.compilationUnit();
            if (p.error_count() != 0) failed.emplace_back(i, p.error_count());
            syntax_errors += p.parser_errors.errors().size();
        }
        s = seconds_since(start);
        std::printf("parse (%s): %.2f s, %.2f MB/s, %zu syntax errors\n", round, s, mb / s, syntax_errors);
        if (round == std::string_view("cold")) {
            for (const auto& [i, n] : failed) std::printf("  %s: %zu errors\n", files[i].string().c_str(), n);
        }
        if (syntax_errors != 0) status = 1;
    }
    return status;
}

int usage() {
    std::fprintf(stderr, "usage: antlr_corpus tokens FILE | tree FILE | scan DIR...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string_view command = argv[1];
    try {
        if (command == "tokens" && argc == 3) return tokens(argv[2]);
        if (command == "tree" && argc == 3) return tree(argv[2]);
        if (command == "scan") return scan(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "antlr_corpus: %s\n", e.what());
        return 3;
    }
    return usage();
}
