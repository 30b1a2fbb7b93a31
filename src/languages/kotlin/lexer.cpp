#include "languages/kotlin/lexer.hpp"

#include "languages/antlr/thread_caches.hpp"

namespace zarnu_kotlin {

namespace {

// Measured over Kotlin sources (bench/kotlin_corpus.sh): no token there
// spends more than ABSOLUTE + PER_CHAR per character; the limit leaves ten
// times that.
const zarnu_antlr::LexerWorkLimit kLimit = [] {
    zarnu_antlr::LexerWorkLimit limit;
    limit.absolute = 10'000;
    limit.per_char = 1'000;
    return limit;
}();

}  // namespace

KotlinLexer::KotlinLexer(zarnu_antlr::SourceCharStream* input, const zarnu_antlr::LexerWorkLimit& limit)
    : generated::kotlin_lexer::KotlinLexer(input) {
    // setInterpreter deletes the generated lexer's own simulator.
    zarnu_antlr::DfaCache& cache = zarnu_antlr::this_thread_caches().for_atn(getATN());
    setInterpreter(
        new zarnu_antlr::ThreadLexerSimulator(this, getATN(), cache.decisions(), cache.contexts(), limit));
}

std::size_t KotlinLexer::popMode() {
    if (modeStack.empty()) return mode;
    return generated::kotlin_lexer::KotlinLexer::popMode();
}

const zarnu_antlr::LexerWork& KotlinLexer::work() const {
    return getInterpreter<zarnu_antlr::ThreadLexerSimulator>()->work();
}

const zarnu_antlr::LexerWorkLimit& kotlin_lexer_work_limit() { return kLimit; }

}  // namespace zarnu_kotlin
