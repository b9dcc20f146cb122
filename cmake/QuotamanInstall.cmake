# What `cmake --install` puts under the prefix, which is also what the
# Debian package holds (debian/, whose dh_auto_install runs it): the two
# programs, their manual pages, the package's documents and the sample board,
# laid out as Debian's policy has them, and nothing else (no library, test
# or benchmark):
#
#   bin/quotaman, bin/quotaman-mkusers
#   share/man/man1/quotaman.1.gz, share/man/man1/quotaman-mkusers.1.gz
#   share/doc/quotaman/copyright     debian/copyright: the licence, in Debian's
#                                    machine-readable copyright format
#   share/doc/quotaman/changelog.gz  debian/changelog, the changelog of a
#                                    package that is its own upstream
#   share/doc/quotaman/README.md.gz  the README
#   share/doc/quotaman/examples/     the sample board: callers.txt, the list
#                                    of its callers, and USERS, built from it;
#                                    the crontab, service, timer and options
#                                    file of a nightly bulletin (doc/examples/)
#
# In the package, dh_installdocs and dh_installchangelogs put the two
# documents in place from debian/ (debian/rules drops these copies).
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
quotaman_gzip(${PROJECT_SOURCE_DIR}/debian/changelog ${QUOTAMAN_DOC_BUILD_DIR}/changelog.gz)
quotaman_gzip(${PROJECT_SOURCE_DIR}/README.md ${QUOTAMAN_DOC_BUILD_DIR}/README.md.gz)

add_custom_target(quotaman_docs ALL DEPENDS ${QUOTAMAN_MAN_PAGES} ${QUOTAMAN_DOC_BUILD_DIR}/changelog.gz
                                            ${QUOTAMAN_DOC_BUILD_DIR}/README.md.gz)

install(TARGETS quotaman quotaman-mkusers RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (`cmake --install --strip`; dh_strip does the same
# for the package) also drops the compilers' version strings in .comment, as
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
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${QUOTAMAN_DOC_BUILD_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QUOTAMAN_DOC_BUILD_DIR}/README.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/sample/callers.txt ${PROJECT_SOURCE_DIR}/sample/USERS
              ${PROJECT_SOURCE_DIR}/doc/examples/bulletin.crontab
              ${PROJECT_SOURCE_DIR}/doc/examples/quotaman-bulletin.service
              ${PROJECT_SOURCE_DIR}/doc/examples/quotaman-bulletin.timer
              ${PROJECT_SOURCE_DIR}/doc/examples/quotaman.options
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
