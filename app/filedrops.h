#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

class QMimeData;

namespace app {

/// Catches files dragged from a file manager onto the widgets it watches (the window and the
/// editor, which would otherwise paste their names as text) and hands over their paths once the
/// drop is done. Text dragged within the editor is left to the editor.
class FileDrops : public QObject
{
public:
    using Handler = std::function<void(const QStringList &paths)>;
    /// Whether files may be taken now; while not, drags of files are refused, not accepted
    /// and then dropped unseen.
    using Readiness = std::function<bool()>;

    FileDrops(
        QObject *parent, Handler handler, Readiness ready = [] { return true; })
        : QObject(parent), m_handler(std::move(handler)), m_ready(std::move(ready))
    {}

    /// The local files that `data` carries, in its order; empty when it carries none.
    static QStringList localFiles(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
    Readiness m_ready;
};

} // namespace app
