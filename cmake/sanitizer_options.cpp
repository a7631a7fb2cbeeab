// Default run-time options of the sanitizers, built into every program of a sanitized build.

#define TARNWICK_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

TARNWICK_SANITIZER_HOOK const char *__asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1:strict_string_checks=1:abort_on_error=0:halt_on_error=1";
}

TARNWICK_SANITIZER_HOOK const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
