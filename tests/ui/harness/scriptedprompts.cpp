/*
 * Stands in for the real dialogs: nothing is shown, each call is logged and, where a result is
 * due, answered from a queue that the test filled beforehand. The Record is added before the queue
 * is read, so records holds the prompts of the different kinds in the order they came. The three
 * question methods draw on the one answers queue, so answers must be queued in the order the
 * questions will be asked. File and font dialogs have queues of their own.
 */
#include "scriptedprompts.h"

namespace testing_ui {

namespace {
// T is deduced from the queue and the fallback alike, so a caller must pass a fallback of exactly
// the element type; that is why the callers spell out QString() or std::optional<QFont>().
template <typename T> T takeOr(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // The value is moved out before pop_front destroys the element; a reference to the front would
    // dangle.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace

platform::Answer ScriptedPrompts::askYesNoCancel(const QString &text)
{
    records.push_back({Kind::YesNoCancel, text, {}, {}});
    return takeOr(answers, platform::Answer::Cancel);
}

platform::Answer ScriptedPrompts::askYesNo(const QString &text)
{
    records.push_back({Kind::YesNo, text, {}, {}});
    return takeOr(answers, platform::Answer::No);
}

platform::Answer ScriptedPrompts::askChoice(const QString &text, const QString &yesText,
                                            const QString &noText)
{
    records.push_back({Kind::Choice, text, yesText + u'|' + noText, {}});
    return takeOr(answers, platform::Answer::Cancel);
}

void ScriptedPrompts::notice(const QString &text)
{
    records.push_back({Kind::Notice, text, {}, {}});
}

void ScriptedPrompts::errorBox(const QString &shownText)
{
    const qsizetype lineEnd = shownText.indexOf(u'\n');
    if (lineEnd < 0) {
        records.push_back({Kind::Error, shownText, {}, {}});
        return;
    }
    records.push_back({Kind::Error, shownText.left(lineEnd), {}, shownText.mid(lineEnd + 1)});
}

QStringList ScriptedPrompts::openFileNames(const QString &startFolder, const QString &filter)
{
    records.push_back({Kind::OpenFiles, startFolder, filter, {}});
    return takeOr(openResults, QStringList());
}

QString ScriptedPrompts::saveFileName(const QString &startFolder, const QString &filter,
                                      const QString &defaultSuffix)
{
    records.push_back({Kind::SaveFile, startFolder, filter, {}});
    lastDefaultSuffix = defaultSuffix;
    return takeOr(saveResults, QString());
}

std::optional<QFont> ScriptedPrompts::chooseFont(const QFont &initial)
{
    records.push_back({Kind::Font, initial.family(), {}, {}});
    lastInitialFont = initial;
    return takeOr(fontResults, std::optional<QFont>());
}

QStringList ScriptedPrompts::texts(Kind kind) const
{
    QStringList result;
    for (const Record &record : records) {
        if (record.kind == kind)
            result << record.text;
    }
    return result;
}

} // namespace testing_ui
