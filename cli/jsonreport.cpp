/*
 * Turns the outcomes of a batch into JSON Lines on the stream given to the report. A file's
 * outcome or the batch's totals are gathered into one ordered object, whose keys come out in the
 * order they are put in, and writeLine then sends it out as a single flushed line. Paths and
 * messages pass through textOrBytes, which falls back to base64 where JSON could not hold the
 * bytes. Nothing here checks a write as it happens: the stream's own state keeps a failure until
 * good() is asked.
 */
#include "jsonreport.h"

#include "batchreport.h"
#include "filetask.h"

#include "engine/compressionfigure.h"
#include "engine/textencoding.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// A JSON string must be valid Unicode, while a path may hold arbitrary bytes. The key tells the
// reader which form it got, so that the exact bytes can be recovered either way.
Json textOrBytes(std::string_view text)
{
    if (engine::isValidUtf8(text))
        return Json{{"text", std::string(text)}};
    return Json{{"bytes", base64(text)}};
}

const char *statusName(OutcomeStatus status)
{
    // There is no default, so a compiler that warns about unhandled enumerators can point out a
    // status added later. Failed leaves the switch and shares the final return.
    switch (status) {
    case OutcomeStatus::Changed:
        return "changed";
    case OutcomeStatus::Unchanged:
        return "unchanged";
    case OutcomeStatus::WouldChange:
        return "would-change";
    case OutcomeStatus::Skipped:
        return "skipped";
    case OutcomeStatus::Failed:
        break;
    }
    return "failed";
}

const char *reasonName(engine::EncodingReason reason)
{
    switch (reason) {
    case engine::EncodingReason::Requested:
        return "requested";
    case engine::EncodingReason::NotUtf8:
        return "not-utf-8";
    case engine::EncodingReason::ByteOrderMark:
        return "byte-order-mark";
    case engine::EncodingReason::Declaration:
        return "meta-charset";
    case engine::EncodingReason::MultiByteText:
        return "multi-byte-text";
    case engine::EncodingReason::AsciiOnly:
        break;
    }
    return "ascii-only";
}

// Each rule that acted: {"rule": NAME, "bytes": N, "count": N}, the table's rows named by
// their position from 1.
Json rulesOf(const engine::RunRecord &record)
{
    Json rules = Json::array();
    const auto add = [&rules](const std::string &name, const engine::RuleFigure &figure) {
        if (figure.count > 0)
            rules.push_back(Json{{"rule", name}, {"bytes", figure.bytes}, {"count", figure.count}});
    };
    // The cast relies on the values of engine::Rule running from 0 in the same order as the
    // record's figures.
    for (std::size_t i = 0; i < engine::kRuleCount; ++i)
        add(engine::ruleName(static_cast<engine::Rule>(i)), record.rules[i]);
    for (std::size_t i = 0; i < record.rows.size(); ++i)
        add("table row " + std::to_string(i + 1), record.rows[i]);
    return rules;
}

// An indent of -1 keeps the object on one line, and a line break inside a string is written as an
// escape, so the only raw newline is the one that ends the record.
void writeLine(std::ostream &out, const Json &object)
{
    // Every text put in is valid UTF-8; replace is a guard, never a throw.
    out << object.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
}

} // namespace

void JsonReport::file(std::string_view path, const FileOutcome &outcome,
                      const std::string *settingsPath)
{
    Json object{{"type", "file"}, {"path", textOrBytes(path)}};
    // A default-made Json is null, so the key is present even when no settings file was read.
    object["settings"] = settingsPath ? textOrBytes(*settingsPath) : Json();
    object["status"] = !outcome.copy                                ? statusName(outcome.status)
                       : outcome.status == OutcomeStatus::Unchanged ? "up-to-date"
                                                                    : "copied";
    // Without success the line ends with the error: the figures, hazards and rules below are left
    // out, not written as zeros.
    if (!outcome.succeeded) {
        object["error"] = textOrBytes(outcome.message);
        writeLine(m_out, object);
        return;
    }
    object["encoding"] =
        outcome.encoding.encoding == engine::TextEncoding::Utf8 ? "utf-8" : "windows-1251";
    object["encoding_rule"] = reasonName(outcome.encoding.reason);
    object["bytes_before"] = outcome.bytesBefore;
    object["bytes_after"] = outcome.bytesAfter;
    object["measure_before"] = outcome.lengthBefore;
    object["measure_after"] = outcome.lengthAfter;
    object["saved_percent"] = outcome.compressionFigure;
    object["lines_before"] = outcome.linesBefore;
    object["lines_after"] = outcome.linesAfter;
    Json hazards = Json::array();
    for (const engine::Hazard &hazard : outcome.hazards) {
        const engine::HazardInfo &info = engine::hazardInfo(hazard.kind);
        // Four pairs that each start with a string make nlohmann build an object here, not an
        // array of arrays.
        hazards.push_back({{"name", info.name},
                           {"line", hazard.line},
                           {"column", hazard.column},
                           {"rule", info.rule}});
    }
    object["hazards"] = std::move(hazards);
    object["rules"] = rulesOf(outcome.record);
    writeLine(m_out, object);
}

void JsonReport::summary(const BatchTotals &totals)
{
    // The changed and unchanged counts are not added in: 5 done, 1 failed and 2 skipped give 8
    // files.
    Json object{{"type", "summary"}, {"files", totals.done + totals.failed + totals.skipped}};
    object["changed"] = totals.changed;
    object["unchanged"] = totals.unchanged;
    object["would_change"] = totals.wouldChange;
    object["skipped"] = totals.skipped;
    object["failed"] = totals.failed;
    object["bytes_before"] = totals.bytesBefore;
    object["bytes_after"] = totals.bytesAfter;
    object["measure_before"] = totals.lengthBefore;
    object["measure_after"] = totals.lengthAfter;
    // Worked out from the summed lengths, not as an average of the files' own percentages, so long
    // files weigh more.
    object["saved_percent"] = engine::compressionFigure(totals.lengthBefore, totals.lengthAfter);
    Json hazards = Json::object();
    for (std::size_t kind = 0; kind < engine::kHazardKindCount; ++kind)
        hazards[std::string(engine::kHazardInfo[kind].name)] = totals.hazards[kind];
    object["hazards"] = std::move(hazards);
    object["rules"] = rulesOf(totals.record);
    writeLine(m_out, object);
}

bool JsonReport::good() const
{
    return m_out.good();
}

// Each three bytes become four digits, and a short last group is padded with "=". For "Ma" the
// group is 0x4D6100, whose six-bit parts 19, 22 and 4 give "TWE", then one "=".
std::string base64(std::string_view bytes)
{
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // Without the cast to unsigned char, a byte above 127 could be negative where char is
        // signed, and its sign bits would spoil the group's other digits.
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[at + 2]);
        out += kDigits[group >> 18 & 63];
        out += kDigits[group >> 12 & 63];
        out += left > 1 ? kDigits[group >> 6 & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
    return out;
}

} // namespace cli
