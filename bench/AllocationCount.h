#pragma once

// The number of allocations through operator new since the program started; the benchmark
// binary replaces the global operator new to count them.
long long allocationCount();
