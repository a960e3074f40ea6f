#pragma once
// `CACurrentMediaTime()`: the monotonic media clock in seconds, the simulated Mac's own clock
// (0 when the Mac starts). Unlike the wall-clock date it never jumps.

double CACurrentMediaTime();
