// The translation unit that builds the tests' shared precompiled header;
// the header list is in tests/CMakeLists.txt.
