// The settings file's parser with write-then-read round trips: on INI text from the input,
// a value written under a key reads back as written and leaves every other key's value as it
// was; the options loaded from a file, stored again, load the same; stored numbers and tables
// read back what was stored.
#include "check.h"
#include "fuzzinput.h"

#include "engine/bytetext.h"
#include "settings/inifile.h"
#include "settings/replacementtable.h"
#include "settings/settingskeys.h"
#include "settings/settingsstore.h"
#include "settings/storedoptions.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using fuzz::check;

// A key as the program writes one: a known key, or letters, digits and "_" from the input.
std::string keyFrom(fuzz::FuzzInput &input)
{
    const std::uint8_t pick = input.byte();
    if (pick < 2 * settings::kSwitchKeys.size())
        return std::string(settings::kSwitchKeys[pick % settings::kSwitchKeys.size()]);
    if (pick < 200)
        return std::string(settings::kReplacementTableKey);
    std::string key;
    for (const char c : input.text(6)) {
        const auto u = static_cast<unsigned char>(c);
        key += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"[u % 63];
    }
    return key.empty() ? "k" : key;
}

// A value the file can carry: any bytes but CR and LF.
std::string valueFrom(fuzz::FuzzInput &input)
{
    std::string value = input.text(24);
    for (char &c : value) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return value;
}

bool holdsCr(const std::vector<engine::ReplacementRow> &rows)
{
    for (const engine::ReplacementRow &row : rows) {
        for (const std::string *cell : {&row.mark, &row.find, &row.replacement}) {
            if (cell->find('\r') != std::string::npos)
                return true;
        }
    }
    return false;
}

// The file a store round trip works on, removed after each input. In memory where there is
// such a folder: every store writes the whole file and syncs it.
std::string scratchFile()
{
    const std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    return folder + "/quorvel-settings-fuzz-" + std::to_string(getpid()) + ".ini";
}

void checkIniRoundTrip(std::string_view content, const std::string &key, const std::string &value,
                       const std::string &other)
{
    const std::string section(settings::kSection);
    const std::string written = settings::withIniValue(content, section, key, value);
    const std::optional<std::string_view> read = settings::findIniValue(written, section, key);
    check(read && *read == value, "a written value reads back");
    check(settings::withIniValue(written, section, key, value) == written,
          "writing the same value again changes nothing");
    if (!engine::equalIgnoringAsciiCase(key, other)) {
        check(settings::findIniValue(written, section, other) ==
                  settings::findIniValue(content, section, other),
              "another key keeps its value");
    }
}

void checkStoredOptionsRoundTrip(std::string_view content)
{
    const std::string path = scratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    struct Removal
    {
        const std::string &path;
        ~Removal() { std::filesystem::remove(path); }
    } removal{path};
    settings::SettingsStore store(path);
    const engine::Options loaded = settings::loadStoredOptions(store);
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i)
        store.writeFlag(settings::kSwitchKeys[i], loaded.switches[i]);
    store.writeFlag(settings::kProtectKey, loaded.protect);
    // A lone CR inside the stored table is data the file holds but a write cannot carry.
    if (holdsCr(loaded.rows))
        return;
    settings::saveReplacementTable(store, loaded.rows);
    const engine::Options again = settings::loadStoredOptions(store);
    check(again.switches == loaded.switches, "the switches load as they were stored");
    check(again.rows == loaded.rows, "the table loads as it was stored");
    check(again.protect == loaded.protect, "Protect loads as it was stored");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string key = keyFrom(input);
    const std::string other = keyFrom(input);
    const std::string value = valueFrom(input);
    const std::string content(input.rest(4096));

    checkIniRoundTrip(content, key, value, other);
    checkStoredOptionsRoundTrip(content);

    // Numbers and tables in their stored forms.
    if (const std::optional<std::int32_t> number = settings::parseStoredNumber(value))
        check(settings::parseStoredNumber(std::to_string(*number)) == number, "a stored number");
    const std::vector<engine::ReplacementRow> rows = settings::parseReplacementTable(value);
    check(settings::parseReplacementTable(settings::formatReplacementTable(rows)) == rows,
          "a stored table");
    return 0;
}
