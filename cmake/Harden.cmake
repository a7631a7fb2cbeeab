# Hardening of every optimised build, with the flags Debian builds its packages with
# (dpkg-buildflags with hardening=+all): a stack protector, libc calls checked against the sizes
# the compiler knows (which needs optimisation), format strings that cannot be an argument,
# relocations made read-only and bound at start, and position-independent programs (Debian's gcc
# does that by default). Code that uses Qt gets -fPIC from Qt's targets after these options, which
# wins, as a Qt built with reduce-relocations requires. The sanitized build goes without: it
# checks more.
set(tarnwick_optimised $<NOT:$<CONFIG:Debug>>)
add_compile_options(
    $<${tarnwick_optimised}:-fstack-protector-strong>
    $<${tarnwick_optimised}:-Wformat>
    $<${tarnwick_optimised}:-Werror=format-security>
    $<${tarnwick_optimised}:-fPIE>)
# Flags that set their own level keep it; a compiler that sets one by default is overruled without
# a warning of a macro defined twice.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options($<${tarnwick_optimised}:-U_FORTIFY_SOURCE>
        $<${tarnwick_optimised}:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(
    $<${tarnwick_optimised}:LINKER:-z,relro,-z,now>
    $<$<AND:${tarnwick_optimised},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>)
