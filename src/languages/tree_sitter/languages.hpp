#pragma once
// Entry points of the grammars compiled into the program (libraries
// zarnu_grammar_c, zarnu_grammar_go, zarnu_grammar_powershell,
// zarnu_grammar_python, zarnu_grammar_rust); link the one you call.
#include <tree_sitter/api.h>

extern "C" {
const TSLanguage* tree_sitter_c(void);
const TSLanguage* tree_sitter_go(void);
const TSLanguage* tree_sitter_powershell(void);
const TSLanguage* tree_sitter_python(void);
const TSLanguage* tree_sitter_rust(void);
}
