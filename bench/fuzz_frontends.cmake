# Garbage-input driver of the Python, PowerShell, Rust, JavaScript,
# TypeScript, PHP, Ruby, SQL, Java and Kotlin front-ends; meant for a sanitizer build (-DZARNU_SANITIZE=ON).
# Not run by the test suite.
if(TARGET zarnu_python AND TARGET zarnu_powershell AND TARGET zarnu_rust AND TARGET zarnu_typescript
   AND TARGET zarnu_php AND TARGET zarnu_sql AND TARGET zarnu_ruby
   AND TARGET zarnu_java AND TARGET zarnu_kotlin)
  add_executable(fuzz_frontends ${CMAKE_CURRENT_LIST_DIR}/fuzz_frontends.cpp)
  target_link_libraries(fuzz_frontends PRIVATE zarnu_python zarnu_powershell zarnu_rust zarnu_typescript zarnu_php zarnu_sql zarnu_ruby zarnu_java zarnu_kotlin
                        zarnu_java_syntax zarnu_kotlin_syntax
                        Threads::Threads)
endif()
