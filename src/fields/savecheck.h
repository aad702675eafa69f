#pragma once
// Before a save: the ROM checks that held on the file as loaded and fail on the
// image about to be written, in the words the user is asked or told.

#include <string>
#include <vector>

#include "fields/validation.h"
#include "image/bytestore.h"

namespace sorvane {

// The checks of `now` that failed (a warning or an error) where the same check of
// `loaded` was ok: one sentence each, in the order of `now`. A check is the same
// when it has the same name and comes as often before it (an image may have
// several of a name). Left out are the checksum, which the save stores, and the
// clocks, which say nothing about whether the card takes the image.
std::vector<std::string> checksBrokenSince(const std::vector<Check>& loaded, const std::vector<Check>& now);

// The same for the image against the file as loaded (its reference).
std::vector<std::string> checksBrokenSinceLoad(const ByteStore& image);

// The window's question: the sentences, then "Save anyway?" (on the same line
// after a single sentence, on a line of its own after several).
std::string saveAnywayQuestion(const std::vector<std::string>& broken);

}  // namespace sorvane
