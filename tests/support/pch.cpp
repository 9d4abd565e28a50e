// The translation unit of the test programs' shared precompiled header.
