#pragma once
// The process as the test launch finds it: no scene, no sound device, the baked resources,
// the fixed seed, and every service of the game and the engine back to its first value. Run
// before and after every test (TestMain), so that the binary passes whole, in one process and
// in any order, and a fixture sets up only what its tests need beyond that.
//
// State a library owns (the JVM's stand-in classes, signal handlers, the GL context made once
// per process) is left to it.

inline constexpr unsigned TestSeed = 12345;

void FreshRun();
