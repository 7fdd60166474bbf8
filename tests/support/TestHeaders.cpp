// The translation unit that makes the test executables' precompiled header (GoogleTest and
// GoogleMock); it holds no test of its own.
