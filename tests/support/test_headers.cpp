// The target that compiles the test suites' shared precompiled header
// (see CMakeLists.txt) needs a source of its own; it defines nothing.
