// Fixed windows: decorations asked of the window manager, and a window that puts itself back.
#include "ui/fixed_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>

namespace tarnwick::ui {

namespace {

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The value of a window property, as bytes; empty when it is missing.
std::string Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::string value;
    if (reply) {
        const auto *data = static_cast<const char *>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        if (data && length > 0)
            value.assign(data, static_cast<std::size_t>(length));
    }
    std::free(reply);
    return value;
}

bool WindowManagerIsOpenbox(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const std::string check =
        Property(connection, screen->root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"));
    if (check.size() < sizeof(xcb_window_t))
        return false;
    xcb_window_t manager = 0;
    std::memcpy(&manager, check.data(), sizeof manager);
    return Property(connection, manager, Atom(connection, "_NET_WM_NAME")) == "Openbox";
}

// openbox ignores the Motif hints Qt sets from the window flags and gives every dialog a
// minimise box; it leaves minimising and maximising out only for a toolbar, so under openbox
// a fixed window calls itself a toolbar first and a dialog after. Set before the window is
// mapped, since openbox reads the type only then.
void AskOpenboxForFixedDecorations(QWidget *window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    if (!WindowManagerIsOpenbox(connection))
        return;
    const xcb_atom_t types[] = {Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
        Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
        static_cast<xcb_window_t>(window->winId()), Atom(connection, "_NET_WM_WINDOW_TYPE"),
        XCB_ATOM_ATOM, 32, 2, types);
    xcb_flush(connection);
}

QWidget *Owner(QWidget *window)
{
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

class FixedWindowGuard : public QObject
{
public:
    explicit FixedWindowGuard(QWidget *window) : QObject(window), m_window(window) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show)
            AskOpenboxForFixedDecorations(m_window);
        // A window manager may still minimise a fixed window, and with it its owner; with no
        // box to bring them back the application would be out of reach, so both come back.
        if (event->type() == QEvent::WindowStateChange && m_window->isMinimized())
            QTimer::singleShot(0, this, [this] {
                for (QWidget *shown = m_window; shown; shown = Owner(shown)) {
                    if (shown->isMinimized())
                        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
                }
                m_window->raise();
                m_window->activateWindow();
            });
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void MakeFixedWindow(QWidget *window)
{
    window->installEventFilter(new FixedWindowGuard(window));
}

} // namespace tarnwick::ui
