// pardovex-rc: the program's resource compiler. It reads a resource script and writes
// a C++ source file that defines GetResourceModule() with the script's dialogs, strings,
// icons and version record. The system's C preprocessor preprocesses the script first.
//
//   pardovex-rc [-I dir]... [-D NAME[=value]]... [-MF depfile] -o output.cpp script.rc
//
// Errors are reported as "file:line: error: ..." and end the run with status 1.
#include "Diagnostics.h"
#include "Emitter.h"
#include "IconFile.h"
#include "Lexer.h"
#include "Parser.h"
#include "SystemPreprocessor.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::vector<std::string> includeDirs;
    std::vector<std::string> definitions;
    std::string output;
    // Stays empty without -MF, in which case main neither asks the preprocessor for a dependency
    // list nor writes one.
    std::string depfile;
    std::string script;
};

const char kUsage[] = "usage: pardovex-rc [-I dir]... [-D NAME[=value]]... [-MF depfile] -o output.cpp script.rc\n";

// Goes through the arguments once and returns false for a flag it does not know, a flag whose
// value is not there, or a second script name. The script and -o are required; -I and -D may
// repeat and keep their order, while a later -o or -MF replaces an earlier one.
bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes a flag's value in either spelling. For "-I inc" it reads the next argument and
        // advances i, so the loop does not take "inc" for the script; for "-Iinc" it cuts off the
        // two characters of the flag and keeps "inc".
        const auto value = [&](const char* flag, std::string& into) {
            if (arg == flag) {
                if (i + 1 >= argc)
                    return false;
                into = argv[++i];
                return true;
            }
            into = arg.substr(std::string(flag).size());
            return true;
        };
        std::string v;
        if (arg.rfind("-I", 0) == 0) {
            if (!value("-I", v))
                return false;
            options.includeDirs.push_back(v);
        } else if (arg.rfind("-D", 0) == 0) {
            if (!value("-D", v))
                return false;
            options.definitions.push_back(v);
        } else if (arg == "-MF") {
            if (!value("-MF", options.depfile))
                return false;
        } else if (arg == "-o") {
            if (!value("-o", options.output))
                return false;
        } else if (!arg.empty() && arg[0] != '-' && options.script.empty()) {
            options.script = arg;
        } else {
            return false;
        }
    }
    return !options.script.empty() && !options.output.empty();
}

std::string DepfileEscape(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

// Writes next to the target and renames, so a failed run never leaves half a file.
bool WriteFileAtomically(const std::string& path, const std::string& contents)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << contents;
        // Flushing here brings out a write error, such as a full disk, while it can still be
        // returned. The block then closes the file before the rename.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec)
        fs::remove(temporary, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        // Status 2 tells a wrong command line from a failed compilation, which ends with 1.
        return 2;
    }

    Diagnostics diag;
    PreprocessorRun run{PARDOVEX_RC_CPP, options.includeDirs, options.definitions, options.script, {}, {}};
    if (!options.depfile.empty()) {
        // The preprocessor's list goes to a file of its own, because the icons are known only
        // after parsing and have to be added before the real depfile is written.
        run.dependencyFile = options.depfile + ".cpp-deps";
        run.dependencyTarget = options.output;
    }
    std::string preprocessed;
    std::string ignored;
    // The contents are not used; reading the script first gives a plain message when it cannot be
    // opened. From here on ok guards each step, so the first error is the one reported.
    bool ok = ReadWholeFile(options.script, ignored) || diag.Error(options.script, "cannot read this file");
    ok = ok && RunPreprocessor(run, diag, preprocessed);

    std::vector<Token> tokens;
    Lexer lexer(preprocessed, diag);
    // The body runs once even when ok is already false, so the list handed to the parser is never
    // empty.
    do {
        tokens.emplace_back();
        ok = ok && lexer.Next(tokens.back());
    } while (ok && tokens.back().kind != TokenKind::EndOfFile);

    ScriptModule module;
    Parser parser(tokens, diag, options.includeDirs);
    ok = ok && parser.Parse(module);

    std::error_code ec;
    std::string headers;
    if (!run.dependencyFile.empty()) {
        ok = ok && (ReadWholeFile(run.dependencyFile, headers) ||
                    diag.Error(run.dependencyFile, "the C preprocessor wrote no dependency list"));
        fs::remove(run.dependencyFile, ec);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", diag.Message().c_str());
        // An output left from an earlier run is removed, so a build cannot go on with it after a
        // failure.
        fs::remove(options.output, ec);
        return 1;
    }

    const std::string source = EmitModuleSource(module, fs::path(options.script).filename().string());
    if (!WriteFileAtomically(options.output, source)) {
        std::fprintf(stderr, "%s: error: cannot write this file\n", options.output.c_str());
        return 1;
    }
    if (!options.depfile.empty()) {
        // The preprocessor's rule lists the script and its headers; the icons join it.
        std::string deps = headers.substr(0, headers.find_last_not_of(" \n") + 1);
        for (const std::string& file : parser.FilesRead())
            deps += " \\\n  " + DepfileEscape(fs::absolute(file).lexically_normal().string());
        if (!WriteFileAtomically(options.depfile, deps + "\n")) {
            std::fprintf(stderr, "%s: error: cannot write this file\n", options.depfile.c_str());
            return 1;
        }
    }
    return 0;
}
