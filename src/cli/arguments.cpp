/*
 * Builds the command tree of sorvane-cli with CLI11 and turns a parsed command line into a run of
 * one command. defineCommands adds one subcommand for each Command. Each subcommand's callback
 * records which one was chosen, and its options write straight into the shared Arguments, so that
 * object must outlive the parse. parseCommandLine runs the parse and turns help and usage errors
 * into exit codes. runCommand then dispatches on arguments.command, getting the set edits through
 * commandLineEdits and the search input through searchMode and searchText, which read the option
 * pointers kept in Arguments to see what was given.
 */
#include "cli/arguments.h"

#include <ostream>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/info.h"
#include "cli/output.h"
#include "image/cardrom.h"
#include "image/version.h"

namespace sorvane::cli {

namespace {

// Shown under the top-level help and under every subcommand's help; search puts one line of its
// own before it.
constexpr const char* footer =
    "Exit codes: 0 success, 1 a failed check, read or write, 2 bad usage or a value out of range.\n";

// The callback runs only when this subcommand was parsed, and it captures arguments by reference,
// which is why Arguments must still exist when parse() returns.
CLI::App* command(CLI::App& app, Arguments& arguments, const char* name, const char* description, Command which)
{
    CLI::App* sub = app.add_subcommand(name, description);
    sub->callback([&arguments, which] { arguments.command = which; });
    sub->footer(footer);
    return sub;
}

// A required positional; positionals are filled in the order they are added, so for apply the
// PROFILE added first is the first word after the command.
void addImage(CLI::App* sub, std::string& file, const char* name = "FILE", const char* help = "BIOS image file")
{
    sub->add_option(name, file, help)->required();
}

// -o OUT or --in-place; with neither the command is a dry run.
void addOutput(CLI::App* sub, OutputChoice& output)
{
    // The check returns an error text for an empty name and an empty text when the name is
    // accepted.
    CLI::Option* out = sub->add_option("-o,--output", output.outFile, "Write the result to OUT (atomically)")
                           ->type_name("OUT")
                           ->check([](const std::string& name) { return name.empty() ? "OUT is empty" : ""; });
    CLI::Option* inPlace = sub->add_flag("--in-place", output.inPlace,
                                         "Write the result back over FILE (atomically), first keeping FILE as it was "
                                         "in FILE.bak unless that exists");
    // Giving both -o and --in-place is a parse error. --no-backup and --force are not tied to
    // either here, so they parse even on a dry run.
    out->excludes(inPlace);
    sub->add_flag("--no-backup", output.noBackup, "With --in-place: keep no FILE.bak");
    sub->add_flag("--force", output.force,
                  "Save also an image that fails a ROM check FILE passed (signature, size byte, PCI data structure, "
                  "device identification)");
}

void defineSet(CLI::App& app, Arguments& arguments)
{
    CLI::App* set = command(app, arguments, "set",
                            "Change settings as the editor's tabs do; without -o or --in-place only show the "
                            "bytes that would change",
                            Command::Set);
    addImage(set, arguments.file);
    addOutput(set, arguments.output);
    const std::span<const Setting> settings = allSettings();
    // Sized before the loop: each option keeps a reference to settingValues[i], and growing the
    // vector later would move the strings out from under them. Index i in settingValues,
    // settingOptions and allSettings() names the same setting, and commandLineEdits relies on
    // that.
    arguments.settingValues.resize(settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const Setting& setting = settings[i];
        arguments.settingOptions.push_back(set->add_option("--" + std::string(setting.option),
                                                           arguments.settingValues[i], std::string(setting.help))
                                               ->type_name(std::string(setting.valueName)));
    }
    // Each --timing takes exactly one word and every repeat is kept in order: --timing tRP=3
    // --timing tRC=40 gives the two strings in that order.
    set->add_option("--timing", arguments.timings,
                    "A memory timing, repeatable: tRP, tRRD, tRCDRD, tRCDWR, tDPL, tCDLR take 0-15; tRAS, tRC, "
                    "tFRC, tMRD take 0-64")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void defineSearch(CLI::App& app, Arguments& arguments)
{
    CLI::App* search = command(app, arguments, "search",
                               "Find every non-overlapping occurrence of a pattern: one line per hit, its "
                               "position in 8 hex digits and the field it lies in",
                               Command::Search);
    addImage(search, arguments.file);
    // Plain options rather than an option group: CLI11 2.1 takes an empty word on
    // the command line for the name of a group and never finishes the parse.
    arguments.hexOption = search->add_option("--hex", arguments.hex, "Hex digits, two per byte; spaces are ignored (\"55 AA\")")->type_name("HEX");
    arguments.textOption =
        search->add_option("--text", arguments.text, "Text, one byte per character (case matters unless --ignore-case)")
            ->type_name("TEXT");
    CLI::Option* ignoreCase = search->add_flag("-i,--ignore-case", arguments.ignoreCase,
                                               "With --text: a letter matches its upper and lower case");
    CLI::Option* integer =
        search->add_option("--int", arguments.integer, "A whole number 0-2147483647, as its bytes low byte first")
            ->type_name("N");
    // These three calls cover every pair of --hex, --text and --int, so giving two of them is a
    // parse error.
    arguments.hexOption->excludes(arguments.textOption)->excludes(integer);
    arguments.textOption->excludes(integer);
    search->footer("Exactly one of --hex, --text and --int says what to look for.\n" + std::string(footer));
    ignoreCase->needs(arguments.textOption);
    // Runs after the whole line is parsed; together with the excludes above it leaves exactly one
    // search input. The RequiredError is a ParseError, so parseCommandLine ends the run with
    // exitBadUsage.
    search->parse_complete_callback([&arguments, integer] {
        if (arguments.hexOption->count() + arguments.textOption->count() + integer->count() == 0)
            throw CLI::RequiredError("One of --hex, --text and --int");
    });
}

void defineDump(CLI::App& app, Arguments& arguments)
{
    CLI::App* dump = command(app, arguments, "dump",
                             "Read the video BIOS from a graphics card into OUT (Linux; needs root)", Command::Dump);
    dump->add_option("--card", arguments.card, "The card's PCI address, as lspci -D shows it: 0000:01:00.0")
        ->type_name("ADDRESS")
        ->required();
    // Only the -o of addOutput: a dump has no --in-place, --no-backup or --force, and OUT is
    // required.
    dump->add_option("-o,--output", arguments.output.outFile, "Write the ROM to OUT (atomically)")
        ->type_name("OUT")
        ->required()
        ->check([](const std::string& name) { return name.empty() ? "OUT is empty" : ""; });
    // Tests only: a made-up folder in place of the system's; not shown in the help.
    arguments.pciDevices = pciDevicesFolder;
    dump->add_option("--pci-devices", arguments.pciDevices)->group("");
}

// Tested in the order hex, then text; anything else is taken as --int, which the parse-complete
// check leaves as the only remaining case.
SearchMode searchMode(const Arguments& arguments)
{
    if (arguments.hexOption->count() > 0)
        return SearchMode::Hex;
    return arguments.textOption->count() > 0 ? SearchMode::Ascii : SearchMode::Integer;
}

// Returns a reference into arguments, so it stays valid only while arguments does; the Integer
// case breaks out of the switch to reach the final return.
const std::string& searchText(const Arguments& arguments)
{
    switch (searchMode(arguments)) {
    case SearchMode::Hex: return arguments.hex;
    case SearchMode::Ascii: return arguments.text;
    case SearchMode::Integer: break;
    }
    return arguments.integer;
}

}  // namespace

void defineCommands(CLI::App& app, Arguments& arguments)
{
    // Exactly one subcommand: none, or two on one line, is a usage error.
    app.require_subcommand(1);
    app.footer(footer);
    app.set_version_flag("--version", std::string("sorvane-cli ") + programVersion);

    CLI::App* info = command(app, arguments, "info", "Show everything the editor's window shows about an image",
                             Command::Info);
    info->add_flag("--json", arguments.json, "Print one JSON object, keys in a fixed order");
    addImage(info, arguments.file);

    defineSet(app, arguments);

    CLI::App* apply = command(app, arguments, "apply",
                              "Apply a profile (the JSON of info --json, or any part of its editable keys) as set "
                              "does",
                              Command::Apply);
    addImage(apply, arguments.profileFile, "PROFILE", "JSON profile; - reads it from standard input");
    addImage(apply, arguments.file);
    addOutput(apply, arguments.output);

    CLI::App* fix = command(app, arguments, "fix-checksum",
                            "Store the checksum byte that makes all bytes sum to a multiple of 256",
                            Command::FixChecksum);
    addImage(fix, arguments.file);
    addOutput(fix, arguments.output);

    defineSearch(app, arguments);

    CLI::App* diff = command(app, arguments, "diff",
                             "Every differing byte range with its field and both values; exit code 0 when equal, "
                             "1 when different",
                             Command::Diff);
    diff->add_flag("--json", arguments.json,
                   "Print the differing rows of the editor's compare window as a JSON array, one object per row");
    addImage(diff, arguments.file, "A", "First BIOS image file");
    addImage(diff, arguments.secondFile, "B", "Second BIOS image file");

    CLI::App* validate = command(app, arguments, "validate",
                                 "Check signature, size, checksum, PCI data structure, device and clocks; exit code "
                                 "1 when any check is an error",
                                 Command::Validate);
    addImage(validate, arguments.file);

    defineDump(app, arguments);
}

// Only options that were given become edits, in the order of allSettings(), followed by the
// timings in command-line order. Passing --timing twice therefore gives two timing edits after
// every setting edit. Per its declaration, a value that is not allowed throws a CliError from
// optionEdit or timingOptionEdit.
std::vector<Edit> commandLineEdits(const Arguments& arguments)
{
    std::vector<Edit> edits;
    const std::span<const Setting> settings = allSettings();
    for (std::size_t i = 0; i < settings.size(); ++i)
        if (arguments.settingOptions[i]->count() > 0)
            edits.push_back(optionEdit(settings[i], arguments.settingValues[i]));
    for (const std::string& timing : arguments.timings)
        edits.push_back(timingOptionEdit(timing));
    return edits;
}

std::optional<int> parseCommandLine(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                    std::ostream& err)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // app.exit prints the help or version text to out and returns exit code 0.
        return app.exit(e, out, err);  // --help
    } catch (const CLI::ParseError& e) {
        // Bad arguments: what is wrong, then the usage of the command.
        printMessage(err, e.what());
        err << '\n' << app.help();
        return exitBadUsage;
    }
    return std::nullopt;
}

int runCommand(const Arguments& arguments)
{
    switch (arguments.command) {
    case Command::Info: return runInfo(arguments.file, arguments.json);
    // The edits are built, and so checked, before runSet reads the image.
    case Command::Set: return runSet(arguments.file, commandLineEdits(arguments), arguments.output);
    case Command::Apply: return runApply(arguments.profileFile, arguments.file, arguments.output);
    case Command::FixChecksum: return runFixChecksum(arguments.file, arguments.output);
    case Command::Search: return runSearch(arguments.file, searchMode(arguments), searchText(arguments),
                                              arguments.ignoreCase ? LetterCase::Ignore : LetterCase::Match);
    case Command::Diff: return runDiff(arguments.file, arguments.secondFile, arguments.json);
    case Command::Validate: return runValidate(arguments.file);
    case Command::Dump: return runDump(arguments.card, arguments.output.outFile, arguments.pciDevices);
    }
    // The switch has a case for every Command, so this return is reached only for a value outside
    // the enumerators.
    return exitBadUsage;
}

}  // namespace sorvane::cli
