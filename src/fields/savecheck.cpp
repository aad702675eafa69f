/*
 * Compares the rows of validateImage on the file as loaded with the rows on the image a save would
 * write. Each row that went from ok to a warning or an error becomes one sentence for the user.
 * Rows are paired by name and by how many rows of that name came before them. checksBrokenBySave
 * stores the checksums, validates, and puts the old checksum bytes back. saveAnywayQuestion joins
 * the sentences into the prompt.
 */
#include "fields/savecheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "image/checksums.h"

namespace sorvane {

namespace {

// What the save does not ask about.
constexpr std::array<std::string_view, 3> namesLeftOut{"checksum", "core clock", "memory clock"};

// A check's name paired with the fixed sentence shown when that check breaks.
struct BrokenWords {
    std::string_view check;
    std::string_view words;
};

// What a broken check means for the card, by the check's name.
constexpr std::array<BrokenWords, 10> brokenWords{{
    {"signature", "The image no longer starts with 55 AA: a card may not start with it."},
    {"size byte", "The size byte at 2 no longer gives the length of the image: the PC may copy too little or too "
                  "much of it."},
    {"PCI data structure", "The pointer at 0x18 no longer leads to the PCI data structure (\"PCIR\"): the firmware "
                           "may not take the image for the card."},
    {"PCI vendor and device", "The PCI vendor is no longer XGI or SiS: the firmware may not take the image for the "
                              "card."},
    {"PCI class code", "The PCI class code no longer says display controller (03): the PC may not start the image "
                       "as the card's video BIOS."},
    {"PCI image length", "The PCI image length no longer gives the length of the image: the PC may copy too little "
                         "or too much of it."},
    {"PCI code type", "The PCI code type no longer says x86 code (00): a PC does not run the image."},
    {"PCI last-image flag", "The PCI last-image flag is no longer set: the firmware looks for a further image after "
                            "this one."},
    {"file length", "The image no longer fills the file: a card takes only the image, not the bytes after it."},
    {"device identification", "Bytes 74-77 (the sub vendor and sub system IDs) no longer name a known device: "
                              "drivers and this editor may not know the card."},
}};

// Only an exact name match finds fixed words. A row of a further image is named with a prefix such
// as "image 2: size byte", so it takes the fallback sentence built from its own explanation.
std::string wordsFor(const Check& check)
{
    const auto known = std::find_if(brokenWords.begin(), brokenWords.end(),
                                    [&](const BrokenWords& w) { return w.check == check.name; });
    if (known != brokenWords.end())
        return std::string(known->words);
    // A check without words of its own says what it found.
    return "The check \"" + check.name + "\" no longer holds: " + check.explanation + ".";
}

bool leftOut(const Check& check)
{
    // The name must match as a whole; a prefix changes the name.
    return std::find(namesLeftOut.begin(), namesLeftOut.end(), check.name) != namesLeftOut.end();
}

// Each check with the count of checks of its name before it.
std::map<std::pair<std::string, int>, Severity> byNameAndCount(const std::vector<Check>& checks)
{
    std::map<std::pair<std::string, int>, Severity> keyed;
    std::map<std::string, int> seen;
    for (const Check& check : checks)
        keyed.emplace(std::pair{check.name, seen[check.name]++}, check.severity);
    return keyed;
}

// A file whose one image fills it gets no "file length" row: that the image
// filled the file held, and a save that leaves bytes after it breaks that.
std::vector<Check> withFileLength(std::vector<Check> checks)
{
    // An empty list stays empty. A list that already has the row is left as it is.
    const bool named = std::any_of(checks.begin(), checks.end(), [](const Check& c) { return c.name == "file length"; });
    // singleImageChecks adds no "file length" row, but chainChecks may add one. Adding an ok row
    // here lets a save that turns a lone, file-filling image into a failing "file length" row
    // count as broken.
    if (!checks.empty() && !named)
        checks.push_back({Severity::Ok, "file length", "the image fills the file"});
    return checks;
}

}  // namespace

std::vector<std::string> checksBrokenSince(const std::vector<Check>& loaded, const std::vector<Check>& now)
{
    const auto before = byNameAndCount(withFileLength(loaded));
    std::map<std::string, int> seen;
    std::vector<std::string> broken;
    for (const Check& check : now) {
        // The count is taken before the skip test, so skipped rows still advance the numbering and
        // later rows of the same name stay paired.
        const auto then = before.find({check.name, seen[check.name]++});
        // A row that has no partner in the loaded file, or whose partner was already failing, is
        // not reported. Only a fresh break is.
        if (leftOut(check) || check.severity == Severity::Ok || then == before.end() || then->second != Severity::Ok)
            continue;
        broken.push_back(wordsFor(check));
    }
    return broken;
}

std::vector<std::string> checksBrokenBySave(ByteStore& image, const std::vector<Check>& loaded)
{
    image.commitStep();
    // The checksum bytes as they are now are kept, so that restoreChecksums can put them back once
    // the look is over.
    const std::vector<ChecksumByte> previous = storeChecksums(image);
    // validateImage sees the image with its checksums stored, which is what the save writes.
    std::vector<std::string> broken = checksBrokenSince(loaded, validateImage(image));
    restoreChecksums(image, previous);
    image.commitStep();  // the bytes are as they were: no step
    return broken;
}

std::string saveAnywayQuestion(const std::vector<std::string>& broken)
{
    std::string question;
    for (const std::string& sentence : broken)
        question += sentence + "\n";
    // With one sentence the trailing newline becomes a space, so "…of it. Save anyway?" stays on
    // one line. With no sentence the loop adds nothing and back() is never reached, so the result
    // is "Save anyway?" alone.
    if (broken.size() == 1)
        question.back() = ' ';
    return question + "Save anyway?";
}

}  // namespace sorvane
