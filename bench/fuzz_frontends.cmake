# Garbage-input driver of the Python, PowerShell, Rust, JavaScript,
# TypeScript and Java front-ends; meant for a sanitizer build (-DZARNU_SANITIZE=ON).
# Not run by the test suite.
if(TARGET zarnu_python AND TARGET zarnu_powershell AND TARGET zarnu_rust AND TARGET zarnu_typescript
   AND TARGET zarnu_java)
  add_executable(fuzz_frontends ${CMAKE_CURRENT_LIST_DIR}/fuzz_frontends.cpp)
  target_link_libraries(fuzz_frontends PRIVATE zarnu_python zarnu_powershell zarnu_rust zarnu_typescript zarnu_java
                        Threads::Threads)
endif()
