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

// The same for the bytes a save writes: the image with its checksums stored
// (checksumsToStore), against the checks of the file as loaded. The checksums are
// stored only for the look and put back before it returns; no history step is left.
std::vector<std::string> checksBrokenBySave(ByteStore& image, const std::vector<Check>& loaded);

// The window's question: the sentences, then "Save anyway?" (on the same line
// after a single sentence, on a line of its own after several).
std::string saveAnywayQuestion(const std::vector<std::string>& broken);

}  // namespace sorvane
