// Reaches a modal window from a test: the window blocks in exec(), so the action runs from a timer.
#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tarnwick::testing {

// Runs an action on the next modal window once it is up; whatever the action leaves open is
// closed so that no test hangs.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget *)> action)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, action] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            m_poll.stop();
            m_ran = true;
            m_objectName = modal->objectName();
            QPointer<QWidget> guard(modal);
            action(modal);
            if (guard && guard->isVisible()) {
                m_leftOpen = true;
                if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                    dialog->done(QDialog::Rejected);
            }
        });
        m_poll.start();
    }

    bool ran() const { return m_ran; }
    bool leftOpen() const { return m_leftOpen; }
    QString objectName() const { return m_objectName; }

private:
    QTimer m_poll;
    bool m_ran = false;
    bool m_leftOpen = false;
    QString m_objectName;
};

} // namespace tarnwick::testing
