# What `cmake --install` puts under the prefix, which is also what the
# Debian package holds (QuotamanPackaging.cmake): the two programs, their
# manual pages and the package's documents, laid out as Debian's policy has
# them, and nothing else (no library, test or benchmark):
#
#   bin/quotaman, bin/quotaman-mkusers
#   share/man/man1/quotaman.1.gz, share/man/man1/quotaman-mkusers.1.gz
#   share/doc/quotaman/copyright     the licence, in Debian's machine-readable
#                                    copyright format
#   share/doc/quotaman/changelog.gz  CHANGELOG, the changelog of a package
#                                    that is its own upstream
#
# The compressed files are made with gzip -9n: the best compression, and no
# name or time stamp in the header, so the same source gives the same bytes.

include(GNUInstallDirs)

find_program(QUOTAMAN_GZIP gzip REQUIRED)
set(QUOTAMAN_DOC_BUILD_DIR ${PROJECT_BINARY_DIR}/doc)

# quotaman_gzip(SOURCE OUTPUT): OUTPUT (ending in .gz) is SOURCE, compressed,
# made at build time.
function(quotaman_gzip source output)
  string(REGEX REPLACE "[.]gz$" "" copy "${output}")
  get_filename_component(directory "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${QUOTAMAN_GZIP} -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(QUOTAMAN_MAN_PAGES)
foreach(page quotaman.1 quotaman-mkusers.1)
  quotaman_gzip(${PROJECT_SOURCE_DIR}/man/${page} ${QUOTAMAN_DOC_BUILD_DIR}/man/${page}.gz)
  list(APPEND QUOTAMAN_MAN_PAGES ${QUOTAMAN_DOC_BUILD_DIR}/man/${page}.gz)
endforeach()
quotaman_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG ${QUOTAMAN_DOC_BUILD_DIR}/changelog.gz)

# The copyright file: a header and one paragraph for every file, whose
# licence text is the permission notice of LICENSE, every line indented by
# one blank and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QUOTAMAN_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT QUOTAMAN_LICENSE MATCHES "^MIT License\n\nCopyright ([^\n]*)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
endif()
set(QUOTAMAN_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" QUOTAMAN_LICENSE_TEXT "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " QUOTAMAN_LICENSE_TEXT "${QUOTAMAN_LICENSE_TEXT}")
file(CONFIGURE OUTPUT ${QUOTAMAN_DOC_BUILD_DIR}/copyright CONTENT [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: QUOTAMAN
Upstream-Contact: QUOTAMAN maintainers <maintainers@quotaman.invalid>

Files: *
Copyright: @QUOTAMAN_COPYRIGHT_HOLDERS@
License: Expat
 @QUOTAMAN_LICENSE_TEXT@
]=] @ONLY)

add_custom_target(quotaman_docs ALL DEPENDS ${QUOTAMAN_MAN_PAGES} ${QUOTAMAN_DOC_BUILD_DIR}/changelog.gz)

install(TARGETS quotaman quotaman-mkusers RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (`cmake --install --strip`, and CPack, which strips
# what it packs) also drops the compilers' version strings in .comment, as
# Debian's own packaging does: they are no use to a program that runs.
string(CONFIGURE [=[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program "$<TARGET_FILE_NAME:quotaman>" "$<TARGET_FILE_NAME:quotaman-mkusers>")
      set(path "@CMAKE_INSTALL_BINDIR@/${program}")
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${CMAKE_INSTALL_PREFIX}/${path}")
      endif()
      execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment "$ENV{DESTDIR}${path}"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not remove .comment from $ENV{DESTDIR}${path}")
      endif()
    endforeach()
  endif()
]=] QUOTAMAN_STRIP_COMMENT_CODE @ONLY)
if(CMAKE_STRIP)
  install(CODE "${QUOTAMAN_STRIP_COMMENT_CODE}")
endif()
install(FILES ${QUOTAMAN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUOTAMAN_DOC_BUILD_DIR}/copyright ${QUOTAMAN_DOC_BUILD_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
