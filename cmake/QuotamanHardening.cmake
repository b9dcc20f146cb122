# Hardening: the optimised builds (Release, RelWithDebInfo, MinSizeRel) get
# the compile and link flags Debian builds its own packages with on bookworm
# (dpkg-buildflags with hardening=+all), and stack clash protection, which
# bookworm's dpkg does not add yet, so that a `cmake --install` or the .deb
# carries the same protections as the distribution's own programs:
#
#   -D_FORTIFY_SOURCE=2          glibc checks buffer sizes it can see
#   -fstack-protector-strong     canaries in functions with arrays on the stack
#   -fstack-clash-protection     large frames probed page by page
#   -Wformat -Werror=format-security
#                                no printf with a format that is not a literal
#   PIE                          the programs load at a random address
#   -Wl,-z,relro -Wl,-z,now      all symbols bound at start, then read-only
#
# Debug builds have no optimisation, which the checked functions need, and
# the sanitizer and fuzzing builds (QUOTAMAN_SANITIZE, QUOTAMAN_TSAN,
# QUOTAMAN_FUZZ) bring their own instrumentation, which fortified functions
# and stack canaries get in the way of, so none of them is hardened.
#
# A packager's own flags win: a protection that CMAKE_CXX_FLAGS,
# CMAKE_CXX_FLAGS_<CONFIG> or the linker flags already mention, switched on
# or off (-U_FORTIFY_SOURCE, -fno-stack-protector, -Wl,-z,lazy, -no-pie ...),
# or CMAKE_POSITION_INDEPENDENT_CODE set on the command line, is left as the
# packager has it. -DQUOTAMAN_HARDENING=OFF leaves all of it to the packager.
#
# Included from the top CMakeLists.txt after the build options and before
# any target, as it sets directory-wide options.

option(QUOTAMAN_HARDENING
  "Build Release, RelWithDebInfo and MinSizeRel with Debian's hardening flags" ON)

set(QUOTAMAN_HARDENED_CONFIGS Release RelWithDebInfo MinSizeRel)

# Sets QUOTAMAN_HARDENED to ON when it hardens this build (in a generator of
# several build types: some of them), OFF otherwise.
function(quotaman_apply_hardening)
  set(QUOTAMAN_HARDENED OFF PARENT_SCOPE)
  if(NOT QUOTAMAN_HARDENING)
    message(STATUS "Hardening: off (QUOTAMAN_HARDENING)")
    return()
  endif()
  if(QUOTAMAN_SANITIZE OR QUOTAMAN_TSAN OR QUOTAMAN_FUZZ)
    message(STATUS "Hardening: off in a sanitizer or fuzzing build")
    return()
  endif()

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(configs ${QUOTAMAN_HARDENED_CONFIGS})
  else()
    set(configs)
    foreach(config IN LISTS QUOTAMAN_HARDENED_CONFIGS)
      string(TOUPPER "${config}" upper)
      string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
      if(upper STREQUAL build_type)
        set(configs ${config})
      endif()
    endforeach()
    if(NOT configs)
      message(STATUS "Hardening: off in a '${CMAKE_BUILD_TYPE}' build "
                     "(on in ${QUOTAMAN_HARDENED_CONFIGS})")
      return()
    endif()
  endif()

  # Not every target has stack clash protection (it is an x86, arm64,
  # s390x and ppc64 feature).
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fstack-clash-protection QUOTAMAN_HAVE_STACK_CLASH_PROTECTION)

  set(all_flags)
  set(pie)
  set(type "$<TARGET_PROPERTY:TYPE>")
  set(executable "$<STREQUAL:${type},EXECUTABLE>")
  set(shared "$<STREQUAL:${type},SHARED_LIBRARY>")
  set(module "$<STREQUAL:${type},MODULE_LIBRARY>")
  foreach(config IN LISTS configs)
    string(TOUPPER "${config}" upper)
    # Padded with blanks so that every flag can be matched as a whole word.
    set(compile " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}} ")
    set(link " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${upper}} ")
    set(definitions)
    set(options)
    set(link_options)

    # glibc only checks when the optimiser has worked out the sizes, and
    # warns on every file otherwise.
    if(NOT compile MATCHES "_FORTIFY_SOURCE" AND NOT compile MATCHES " -O0 ")
      list(APPEND definitions _FORTIFY_SOURCE=2)
    endif()
    if(NOT compile MATCHES " -f(no-)?stack-protector")
      list(APPEND options -fstack-protector-strong)
    endif()
    if(QUOTAMAN_HAVE_STACK_CLASH_PROTECTION AND NOT compile MATCHES " -f(no-)?stack-clash-protection ")
      list(APPEND options -fstack-clash-protection)
    endif()
    if(NOT compile MATCHES " -W(no-|error=|no-error=)?format")
      list(APPEND options -Wformat -Werror=format-security)
    endif()
    # Position independent executables, and the static libraries linked
    # into them built to match (-fPIE, as Debian's compilers do by default;
    # CMake's POSITION_INDEPENDENT_CODE would make those -fPIC). A packager
    # who sets CMAKE_POSITION_INDEPENDENT_CODE decides this alone.
    if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE
       AND NOT "${compile}${link}" MATCHES " -(f(no-)?(pie|PIE|pic|PIC)|(no-)?pie) ")
      list(APPEND options "$<$<NOT:$<OR:${shared},${module}>>:-fPIE>")
      list(APPEND link_options "$<${executable}:-pie>")
      list(APPEND pie PIE)
    endif()
    if(NOT link MATCHES "-z[, ]*(no)?relro")
      list(APPEND link_options -Wl,-z,relro)
    endif()
    if(NOT link MATCHES "-z[, ]*(now|lazy)")
      list(APPEND link_options -Wl,-z,now)
    endif()

    if(definitions)
      add_compile_definitions("$<$<CONFIG:${config}>:${definitions}>")
    endif()
    if(options)
      add_compile_options("$<$<CONFIG:${config}>:${options}>")
    endif()
    if(link_options)
      add_link_options("$<$<CONFIG:${config}>:${link_options}>")
    endif()
    list(TRANSFORM definitions PREPEND -D)
    list(FILTER options EXCLUDE REGEX "^[$]<")
    list(FILTER link_options EXCLUDE REGEX "^[$]<")
    list(APPEND all_flags ${definitions} ${options} ${link_options} ${pie})
  endforeach()

  set(QUOTAMAN_HARDENED ON PARENT_SCOPE)
  list(REMOVE_DUPLICATES all_flags)
  list(JOIN all_flags " " all_flags)
  list(JOIN configs ", " configs)
  message(STATUS "Hardening (${configs}): ${all_flags}")
endfunction()

quotaman_apply_hardening()
