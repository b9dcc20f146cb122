# The Debian package: `cpack -G DEB` in the build directory, or
# `cpack --config CPackConfig.cmake -B DIR` to keep its work out of the way.
# It holds what `cmake --install` installs, under /usr, the DEB generator's
# own prefix (set for every generator, it would move the source package too).
# Its dependencies are mostly not listed by hand: dpkg-shlibdeps reads them
# off the shared libraries the programs are linked with. The one library
# loaded only at run time, SDL for the sound (dlopen, and only where a sound
# device may be), is named here, since nothing links it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quotaman)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QUOTAMAN maintainers")
set(CPACK_PACKAGE_CONTACT "QUOTAMAN maintainers <maintainers@quotaman.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "download ratio reports from a PcBoard 14.0 USERS file")
# Kept in lines of Debian's usual width; CPack indents them for the control
# file.
set(CPACK_PACKAGE_DESCRIPTION [=[
QUOTAMAN reads the USERS file of a PcBoard 14.0 bulletin board from the
current directory and lists its callers by the ratio of their downloads to
their uploads: the download violators, the LOW users who meet the ratio,
and the NEW users who have uploaded. The report goes to an 80x25 PC colour
screen drawn on the terminal, to the printer file LPT1, or both.
The package also holds quotaman-mkusers, which writes USERS files for
trying it out.]=])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# A source package would otherwise sweep up every build directory.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
