# Edits a lexer or parser that the antlr4 tool generated for C++, run as
#   cmake -DSOURCE=<X.cpp> -DHEADER=<X.h> -DCLASS=<X> -P guard_generated.cmake
#
# The tool's code deserializes the ATN in a static initializer, at program
# start, and shares one prediction cache among all threads. After the edit
# the ATN is built on first use, once per process (a function-local static,
# so concurrent first uses wait for one another), without checking it again
# (the build checks it: order_atn_sets.cpp), and is never destroyed (freeing
# its thousands of states as the process ends would only cost time); the
# prediction cache (DFA states and their context cache) belongs to the
# thread that uses it.
# Every edit but the last two must apply exactly once, and a parser on
# ParserBase must have its contexts to redirect, so a changed tool fails the
# build here instead of leaving the old behaviour in place.

foreach(var SOURCE HEADER CLASS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "guard_generated.cmake: ${var} is not set")
  endif()
endforeach()

function(replace_once file_var old new what)
  string(FIND "${${file_var}}" "${old}" first)
  if(first EQUAL -1)
    message(FATAL_ERROR "guard_generated.cmake: ${what} not found in the generated ${CLASS}")
  endif()
  string(LENGTH "${old}" old_length)
  math(EXPR after "${first} + ${old_length}")
  string(SUBSTRING "${${file_var}}" ${after} -1 rest)
  string(FIND "${rest}" "${old}" second)
  if(NOT second EQUAL -1)
    message(FATAL_ERROR "guard_generated.cmake: ${what} found twice in the generated ${CLASS}")
  endif()
  string(REPLACE "${old}" "${new}" result "${${file_var}}")
  set(${file_var} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${HEADER}" header)
replace_once(header
  "  static std::vector<antlr4::dfa::DFA> _decisionToDFA;"
  "  static thread_local std::vector<antlr4::dfa::DFA> _decisionToDFA;"
  "the DFA declaration")
replace_once(header
  "  static antlr4::atn::PredictionContextCache _sharedContextCache;"
  "  static thread_local antlr4::atn::PredictionContextCache _sharedContextCache;"
  "the context cache declaration")
replace_once(header
  "  static antlr4::atn::ATN _atn;"
  "  static antlr4::atn::ATN& _atn;"
  "the ATN declaration")
file(WRITE "${HEADER}" "${header}")

file(READ "${SOURCE}" source)
replace_once(source
  "std::vector<dfa::DFA> ${CLASS}::_decisionToDFA;"
  "thread_local std::vector<dfa::DFA> ${CLASS}::_decisionToDFA;"
  "the DFA definition")
replace_once(source
  "atn::PredictionContextCache ${CLASS}::_sharedContextCache;"
  "thread_local atn::PredictionContextCache ${CLASS}::_sharedContextCache;"
  "the context cache definition")
replace_once(source
  "atn::ATN ${CLASS}::_atn;"
  "atn::ATN& ${CLASS}::_atn = *new atn::ATN();"
  "the ATN definition")
replace_once(source
  "${CLASS}::Initializer ${CLASS}::_init;"
  "// The initializer runs on first use, from the constructor."
  "the static initializer")
replace_once(source
  "  atn::ATNDeserializer deserializer;\n"
  "  atn::ATNDeserializationOptions options;\n\
  options.setVerifyATN(false);\n\
  atn::ATNDeserializer deserializer(options);\n"
  "the deserializer")

string(REGEX MATCH "${CLASS}::${CLASS}\\([A-Za-z]+ \\*input\\) : [A-Za-z_:]+\\(input\\) {\n" constructor "${source}")
if(NOT constructor)
  message(FATAL_ERROR "guard_generated.cmake: the constructor of ${CLASS} not found")
endif()
replace_once(source "${constructor}" "${constructor}\
  static const Initializer atn_once;\n\
  (void)atn_once;\n\
  if (_decisionToDFA.empty()) {\n\
    const size_t count = _atn.getNumberOfDecisions();\n\
    _decisionToDFA.reserve(count);\n\
    for (size_t i = 0; i < count; i++) {\n\
      _decisionToDFA.emplace_back(_atn.getDecisionState(i), i);\n\
    }\n\
  }\n" "the constructor")
# A parser's rule functions make their contexts through the parser
# (ParserBase::make_node) rather than the runtime's tracker, which keeps
# every node until the parser is gone: the parser can then free the
# subtrees its owner has read while the parse goes on.
string(FIND "${header}" ": public zarnu_antlr::ParserBase {" our_parser)
if(NOT our_parser EQUAL -1)
  string(FIND "${source}" "_tracker.createInstance<" tracked)
  if(tracked EQUAL -1)
    message(FATAL_ERROR "guard_generated.cmake: no context creation found in the generated ${CLASS}")
  endif()
  string(REPLACE "_tracker.createInstance<" "make_node<" source "${source}")
endif()
# The tool drops the escape from a quote in a literal name: a token spelt
# '\'' in the grammar is named ''' in the tables. Put it back, so messages
# name it as the grammar and the .tokens file do.
string(REPLACE "u8\"'''\"" "u8\"'\\\\''\"" source "${source}")
file(WRITE "${SOURCE}" "${source}")
