#pragma once

// Whether the tests run under AddressSanitizer, whose leak checker reports at exit what was
// never freed.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIN_ASAN 1
#endif
#endif
#ifdef KESTRIN_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace sanitizers {

#ifdef KESTRIN_ASAN
inline constexpr bool ADDRESS = true;
#else
inline constexpr bool ADDRESS = false;
#endif

// While one lives, the leak checker does not report what is allocated: for memory that is
// kept for ever on purpose.
struct LeaksIgnored {
#ifdef KESTRIN_ASAN
    LeaksIgnored() { __lsan_disable(); }
    ~LeaksIgnored() { __lsan_enable(); }
#else
    LeaksIgnored() {}
#endif
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

} // namespace sanitizers
