#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <functional>
#include <vector>

/// Watches for dialogs of type T being shown: once a shown dialog's own modal loop runs, it is
/// handed to `inspect`, which acts on it like a user and must close it. Event-driven, so no
/// modal box is left waiting for a timer.
template <typename T> class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(T &)> inspect) : m_inspect(std::move(inspect))
    {
        qApp->installEventFilter(this);
    }
    ~ModalWatcher() override { qApp->removeEventFilter(this); }

    /// Every dialog handed to `inspect`, in order; null once destroyed.
    std::vector<QPointer<T>> seen;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (T *dialog = qobject_cast<T *>(object)) {
                seen.emplace_back(dialog);
                QMetaObject::invokeMethod(
                    dialog, [this, dialog] { m_inspect(*dialog); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void(T &)> m_inspect;
};
