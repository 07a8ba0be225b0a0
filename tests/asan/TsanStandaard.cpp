// The ThreadSanitizer settings of every sanitizer test, built into the test
// itself: CTest hands a test only the first variable of an ENVIRONMENT list
// that reaches it through test discovery, so TSAN_OPTIONS set there never
// arrived. A TSAN_OPTIONS of the caller's own still takes precedence.

extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" STW_TSAN_SUPPRESSIONS;
}
