// The program's configuration file, $XDG_CONFIG_HOME/zoetropica/zoetropica.conf:
// every command-line choice by its long name, one "key=value" a line, in the
// group [zoetropica] (keys before any group belong to it too), read with
// GLib's key-file reader. The command line counts more than the file.
//
// A line that is not a comment, a group or a key=value line, an unknown key or
// a value its option does not take is reported with its line number and left
// out; the rest of the file still counts.
//
// The program also writes choices into it (those confirmed in the plug-in's
// settings window): only the keys written change, every other line stays as it
// was, and the file is replaced atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommandLine.h"

namespace zt::host {

// $XDG_CONFIG_HOME/zoetropica/zoetropica.conf (~/.config when XDG_CONFIG_HOME
// is unset or not absolute).
std::filesystem::path ConfigurationFilePath();

struct ConfigurationProblem {
    int line; // from 1; 0 for the whole file
    std::string message;
};

struct Configuration {
    std::vector<Choice> choices; // by name ("--search"), in file order, each with its line
    std::vector<ConfigurationProblem> problems;
};

// The file's text read into choices; unknown keys and malformed lines become problems.
Configuration ParseConfiguration(std::string_view text);
// The file read; a missing file is an empty configuration without problems.
Configuration ReadConfiguration(const std::filesystem::path& file);

// The options from the file's choices and then the command line's: a file
// choice that conflicts with a later one (in the file, or on the command line)
// is dropped; a file choice whose value is refused is added to the
// configuration's problems. error: the options do not go together.
ParsedCommandLine CombineChoices(Configuration& configuration, std::span<const Choice> commandLine);

// One key and its value, as written into the file ("search", "or").
using ConfigurationEntry = std::pair<std::string, std::string>;

// The text with the entries set: an existing key's line is replaced, a new key
// joins the group; every other line stays. Used by SaveConfigurationEntries.
std::string SetConfigurationEntries(std::string_view text,
                                    std::span<const ConfigurationEntry> entries);
// Writes the entries into the file (making it and its folder when missing),
// replacing it atomically; the reason when it cannot.
Expected<void> SaveConfigurationEntries(const std::filesystem::path& file,
                                        std::span<const ConfigurationEntry> entries);

} // namespace zt::host
