#pragma once
// The settings `set` and `apply` write. Each is checked against what its editor
// offers (the same list of values), then written with the very function the
// editor's tab calls for the same pick, so both write the same bytes.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "image/bytestore.h"

namespace sorvane::cli {

// Writes one setting into the image; throws when the image cannot take it
// (its field lies outside the image, or the editor would not offer the change).
using Writer = std::function<void(ByteStore&)>;

// One setting, checked and ready to write.
struct Edit {
    std::string source;  // "--core-clock" or "core_clock_mhz": what the user gave, for messages
    Writer write;
};

// How a value given as text reaches the parser: as it is, or as image text, one
// byte per character (from UTF-8; on the command line with the memo's line breaks
// and the escapes \n, \\ and \xNN).
enum class TextForm { Plain, ImageBytes };

// The JSON type a profile gives the setting's value in.
enum class ProfileType { Integer, Boolean, Text, IntegerOrText };

struct Setting {
    std::string_view option;      // without the dashes: "core-clock"
    std::string_view valueName;   // "MHZ"
    std::string_view help;
    std::string_view profileKey;  // the key of `info --json`; "boot.soft_tv" lies in the object "boot"
    ProfileType profileType;
    TextForm textForm;
    Writer (*parse)(std::string_view value);  // throws a usage error naming what is allowed
};

// Every setting but the timings, in the order they are written.
std::span<const Setting> allSettings();

// The key of `info --json` that holds the timings, one key per timing.
inline constexpr std::string_view timingsKey = "timings";

// A setting from the command line.
Edit optionEdit(const Setting& setting, std::string_view value);
// "--timing NAME=VALUE".
Edit timingOptionEdit(std::string_view nameValue);
// A profile's text as JSON. Every key is checked as it is read: the first key
// info --json does not print, a value of a type no key of it takes, or a number
// too large to hold, ends the command with a usage error, however long the rest. No message quotes more than
// the first 40 characters of a key or value.
Json parseProfile(std::string_view text);
// The same, read from an open file as it comes in (standard input): the reading
// ends at the first key refused, whatever follows, and fails the command past
// the size of the largest image file (imageSizeLimit()) or when a read fails.
Json parseProfileFrom(int fd);
// The editable keys a profile holds, in the profile's order. Keys that `info --json`
// prints but no editor writes (sizes, checksums, PLL figures) are passed over, as
// is every null; any other key is a usage error.
std::vector<Edit> profileEdits(const Json& profile);

// Writes the edits in order; the first the image cannot take fails the command.
void applyEdits(ByteStore& image, const std::vector<Edit>& edits);

}  // namespace sorvane::cli
