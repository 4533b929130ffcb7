/*
 * Turns drag and drop events of the watched widgets into a list of local paths for the handler. A
 * drag with at least one local file is answered here and goes no further; anything else falls
 * through to the base filter and so to the widget itself.
 */
#include "filedrops.h"

#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

namespace app {

QStringList FileDrops::localFiles(const QMimeData *data)
{
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (localFiles(drag->mimeData()).isEmpty())
            break;
        // Readiness is asked at each move and again at the drop, since it can change during the
        // drag.
        if (m_ready())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty())
            break;
        if (!m_ready()) {
            // Still consumed when refused, or the watched widget would handle the drop itself.
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Opened once the drop has finished: the file manager is not kept waiting while a
        // question or a batch runs.
        QMetaObject::invokeMethod(
            this, [this, paths] { m_handler(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
