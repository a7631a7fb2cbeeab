// The CLI's vocabulary has one source, the command table: the usage text, both completions and
// the manual page's synopsis must offer every command and option it has, with their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "cli/cli.h"

namespace {

using tarnwick::cli::CommandSummary;
using tarnwick::cli::CommandTable;
using tarnwick::cli::OptionSummary;

std::string Slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Source(const char *relative)
{
    return std::string(TARNWICK_SOURCE_DIR) + "/" + relative;
}

std::set<std::string> Words(const std::string &text)
{
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

// Runs bash's completion function on the words typed so far; the words it offers.
std::set<std::string> BashOffers(const std::vector<std::string> &typed)
{
    std::string words;
    for (const std::string &word : typed)
        words += " '" + word + "'";
    const std::string script = "source '" + Source("completions/tarnwick-cli")
        + "'; cd /; COMP_WORDS=(" + words
        + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
          "COMPREPLY=(); _tarnwick_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // The script goes through a file so no quoting stands between it and bash.
    char name[] = "/tmp/tarnwick-completion-XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    ::close(fd);
    std::string output;
    if (FILE *pipe = ::popen(("bash '" + std::string(name) + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    ::unlink(name);
    return Words(output);
}

std::set<std::string> OptionNames(const CommandSummary &command)
{
    std::set<std::string> names;
    for (const OptionSummary &option : command.options)
        names.insert(option.name);
    return names;
}

// The text of the entry for command in a case statement of the zsh completion, with the
// option arrays it names written out.
std::string ZshEntry(const std::string &script, const std::string &command)
{
    const std::regex entry("\\n\\s+([a-z|]+)\\)\\n?([^;]*);;");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const std::string names = "|" + (*it)[1].str() + "|";
        if (names.find("|" + command + "|") == std::string::npos)
            continue;
        std::string text = (*it)[2].str();
        // The arrays the script defines once, named in each entry by $name.
        const std::regex array("^([a-z]+)=\\((.*)\\)$");
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);) {
            std::smatch a;
            if (!std::regex_match(line, a, array))
                continue;
            const std::string use = "$" + a[1].str();
            for (std::size_t at; (at = text.find(use)) != std::string::npos;)
                text.replace(at, use.size(), a[2].str());
        }
        return text;
    }
    return {};
}

// The synopsis line of command in the manual page: from ".B tarnwick-cli NAME" to ".br".
std::string ManSynopsis(const std::string &page, const std::string &command)
{
    const std::string head = ".B tarnwick-cli " + command + "\n";
    const std::size_t start = page.find(head);
    if (start == std::string::npos)
        return {};
    const std::size_t end = page.find("\n.br\n", start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ManEscaped(const std::string &option)
{
    std::string text;
    for (char c : option)
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    return text;
}

std::string ValuesInOrder(const std::string &values, char between)
{
    std::string text = values;
    std::replace(text.begin(), text.end(), ' ', between);
    return text;
}

TEST(Vocabulary, TheTableHasEveryCommand)
{
    std::set<std::string> names;
    for (const CommandSummary &command : CommandTable())
        names.insert(command.name);
    EXPECT_EQ(names,
        std::set<std::string>({"verify", "info", "convert", "pin", "config", "disasm", "patch",
            "keycode", "hexkey"}));
}

TEST(Vocabulary, UsageNamesEveryCommandAndOption)
{
    std::ostringstream out, err;
    ASSERT_EQ(tarnwick::cli::Run({"--help"}, out, err), 0);
    const std::string usage = out.str();
    for (const CommandSummary &command : CommandTable()) {
        SCOPED_TRACE(command.name);
        // The command's entry: from its line to the next entry.
        const std::size_t start = usage.find("\n  " + command.name + " ");
        ASSERT_NE(start, std::string::npos);
        // The next line that starts with two blanks and a word; continuation lines start with more.
        std::size_t end = start + 1;
        do
            end = usage.find("\n  ", end + 1);
        while (end != std::string::npos && end + 3 < usage.size() && usage[end + 3] == ' ');
        const std::string entry = usage.substr(start, end - start);
        for (const OptionSummary &option : command.options) {
            // --json and --help are described once for every command.
            const std::string &where =
                option.name == "--json" || option.name == "--help" ? usage : entry;
            EXPECT_NE(where.find(option.name), std::string::npos) << option.name;
        }
    }
    for (const char *chip : {"16c84", "16f83", "16f84", "16f84a"})
        EXPECT_NE(usage.find(chip), std::string::npos) << chip;
}

TEST(Vocabulary, BashCompletionOffersEveryOptionAndValue)
{
    std::set<std::string> commands{"--help", "--version"};
    for (const CommandSummary &command : CommandTable())
        commands.insert(command.name);
    EXPECT_EQ(BashOffers({"tarnwick-cli", ""}), commands);
    for (const CommandSummary &command : CommandTable()) {
        SCOPED_TRACE(command.name);
        EXPECT_EQ(BashOffers({"tarnwick-cli", command.name, "x.hex", "-"}), OptionNames(command));
        for (const OptionSummary &option : command.options) {
            if (option.values.empty())
                continue;
            SCOPED_TRACE(option.name);
            EXPECT_EQ(BashOffers({"tarnwick-cli", command.name, "x.hex", option.name, ""}),
                Words(option.values));
        }
    }
}

TEST(Vocabulary, ZshCompletionOffersEveryOptionAndValue)
{
    const std::string script = Slurp(Source("completions/_tarnwick-cli"));
    ASSERT_FALSE(script.empty());
    for (const CommandSummary &command : CommandTable()) {
        SCOPED_TRACE(command.name);
        EXPECT_NE(script.find("'" + command.name + ":"), std::string::npos);
        const std::string entry = ZshEntry(script, command.name);
        ASSERT_FALSE(entry.empty());
        for (const OptionSummary &option : command.options) {
            SCOPED_TRACE(option.name);
            const std::regex offered(
                "[{',]" + std::regex_replace(option.name, std::regex("[-]"), "\\-") + "[=\\[},]");
            EXPECT_TRUE(std::regex_search(entry, offered)) << entry;
            if (!option.values.empty()) {
                EXPECT_NE(entry.find("(" + option.values + ")"), std::string::npos) << entry;
            }
        }
    }
}

TEST(Vocabulary, ManualSynopsisNamesEveryOption)
{
    const std::string page = Slurp(Source("man/tarnwick-cli.1.in"));
    ASSERT_FALSE(page.empty());
    for (const CommandSummary &command : CommandTable()) {
        SCOPED_TRACE(command.name);
        const std::string synopsis = ManSynopsis(page, command.name);
        ASSERT_FALSE(synopsis.empty());
        for (const OptionSummary &option : command.options) {
            if (option.name == "--help")
                continue; // one line for every command: "tarnwick-cli COMMAND --help"
            SCOPED_TRACE(option.name);
            EXPECT_NE(synopsis.find(ManEscaped(option.name)), std::string::npos) << synopsis;
            // Every value, as the synopsis lists them, or the placeholder the usage names.
            if (!option.values.empty()) {
                EXPECT_TRUE(synopsis.find(ValuesInOrder(option.values, '|')) != std::string::npos
                    || synopsis.find(".I " + option.placeholder + "\n") != std::string::npos)
                    << synopsis;
            }
        }
    }
    EXPECT_NE(page.find(".B tarnwick-cli\n.I COMMAND\n.B \\-\\-help"), std::string::npos);
}

} // namespace
