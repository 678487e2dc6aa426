#pragma once

#include <string_view>
#include <vector>

namespace render {

// The "text" and "groups" commands of tikton-render: a whole transmission, played by the
// program's own keyer and transmission code on the rendering player, into a sound file with its
// key (and, on request, into a key file beside). Returns the exit status: 0 done, 1 the file
// (or the key file) could not be written or the render was interrupted, 2 a bad option or value.
int runText(const std::vector<std::string_view> &args, const char *programPath);
int runGroups(const std::vector<std::string_view> &args, const char *programPath);
// "course": an audio lesson, each item as Morse and its answer spoken, with the same settings,
// file options and exit statuses.
int runCourse(const std::vector<std::string_view> &args, const char *programPath);

// The usage lines of both commands and their options, for --help.
const char *transmitHelp();

} // namespace render
