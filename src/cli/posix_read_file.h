// A small file the sysop names for the run (an options file, the names of
// exempt callers, a bulletin's header or footer), read whole before the run
// starts. Adapter: open, fstat, read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "records/caller_exemption.h"
#include "report_files/report_files.h"

namespace quotaman {

// The most such a file may hold: these are lines typed by a sysop or a
// screen or two of art, and a name such as /dev/zero must not fill memory.
inline constexpr std::size_t mostSettingsFileBytes = 1 << 20;

// The whole text, or why not: the system's words ("No such file or
// directory"), "not a regular file" (a FIFO or a device, which could keep
// the run waiting), or "larger than 1 MiB".
CommandLine::FileText readSettingsFile(const std::string& path);

// The files the command line names for the run, read before anything else
// (in the board's directory, after any -C): the exempt callers' names,
// added to `exemption` with the exempt levels, and the bulletin's header
// and footer, into `dress`. The line for standard error that refuses the
// first that cannot be read ("quotaman: --exempt-names 'VIPS': No such
// file or directory"), or none.
std::optional<std::string> readRunFiles(const CommandLine::Request& request,
                                        CallerExemption& exemption, BulletinDress& dress);

}  // namespace quotaman
