// The translation unit of kav_test_headers, the tests' precompiled headers
// (tests/CMakeLists.txt): nothing of its own.
