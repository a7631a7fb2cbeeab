// The converter window: binds the boxes to the core's filter, checks and conversions.
#include "ui/convert_form.h"

#include <algorithm>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QValidator>

#include "ui/fixed_window.h"
#include "ui/twips.h"

namespace tarnwick::ui {

namespace kc = tarnwick::keycode;

namespace {

// Places in twips: the two columns of boxes with a row label on either side.
constexpr int kFirstRowTop = 480;
// Rows are 360 twips apart but each box is 375 high, so neighbouring boxes overlap by 15 twips;
// row i starts at 480 + i * 360 (row 2 at 1200).
constexpr int kRowPitch = 360;
constexpr int kBoxHeight = 375;
constexpr int kLeftLabelLeft = 120, kLabelWidth = 660;
constexpr int kHexLeft = 840, kHexWidth = 495;
constexpr int kVantrelLeft = 2040, kVantrelWidth = 735;
constexpr int kRightLabelLeft = 2895;

// KeyAscii returns this for a key that types nothing; the event filter then returns false, so the
// box handles the key itself.
constexpr int kNoCharacter = -1;

QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Latin1(const QString &text)
{
    // Converts the other way, feeding box text to the core's std::string filter and conversions.
    return text.toLatin1().toStdString(); // a character outside Latin-1 becomes '?'
}

// The named font, or the system's own sans font where it is missing.
QFont SansFont(const QString &family, qreal pointSize)
{
    // Qt may substitute a different family when the named one is missing; exactMatch detects that,
    // and the default application font is used instead, then sized and made bold either way.
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    if (!QFontInfo(font).exactMatch())
        font = QFont();
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

QFont BoxFont()
{
    // Unlike SansFont there is no exactMatch check; the Serif style hint guides Qt's own
    // substitution when the family is absent.
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

// The character code a key press types, or kNoCharacter for keys that type none
// (arrows, Delete, Esc), which the box handles as usual.
int KeyAscii(const QKeyEvent &key)
{
    // Backspace, Tab (with or without Shift) and Enter map to their ASCII codes before the
    // modifier check, so Shift+Tab still yields 9.
    switch (key.key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    default:
        break;
    }
    if (key.modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return kNoCharacter;
    // Ctrl with a letter types a control character on every platform.
    if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return key.key() - Qt::Key_A + 1;
    const QString text = key.text();
    // A key press that produces several characters, a control character or DEL gives no code.
    if (text.size() != 1 || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F)
        return kNoCharacter;
    return text.at(0).unicode();
}

// Whatever reaches a box by a way the window does not filter itself (a middle-click paste,
// an input method) loses the characters the filter refuses.
class FilterValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        // Never rejects input: it replaces the text with what the filter keeps and reports
        // Acceptable. If "A!B" loses "!" and the cursor was at 3, the text becomes "AB" and the
        // cursor is clamped to 2.
        const QString kept = Latin1(kc::FilterPaste(Latin1(input)).kept);
        if (kept != input) {
            input = kept;
            pos = std::min<int>(pos, static_cast<int>(kept.size()));
        }
        return Acceptable;
    }
};

} // namespace

Convert::Convert(port::FrontEnd &frontEnd, StatusLine &status, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_frontEnd(frontEnd), m_status(status)
{
    setObjectName(QStringLiteral("Convert"));
    MakeFixedWindow(this);
    setWindowTitle(QStringLiteral("Tarnwick - Hex <-> Vantrel"));
    setFixedSize(TwipsSize(3870, 4065));
    // The boxes and buttons are created here, so the focus can be set only afterwards.
    buildWindow();
    m_exit->setFocus();
}

void Convert::buildWindow()
{
    const QFont headingFont = SansFont(QStringLiteral("MS Sans Serif"), 9.75);
    auto heading = [this, &headingFont](const char *text, int left, int width) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setFont(headingFont);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        PlaceTwips(label, left, 120, width, 300);
    };
    // Each heading is 120 twips wider than its column on either side; the Hex heading spans 720 to
    // 1455.
    heading("Hex", kHexLeft - 120, kHexWidth + 240);
    heading("Vantrel", kVantrelLeft - 120, kVantrelWidth + 240);

    // Lines and labels first, so the boxes lie on top of them.
    for (int rowIndex = 0; rowIndex < kc::kRowCount; ++rowIndex) {
        const int top = kFirstRowTop + rowIndex * kRowPitch;
        const QString index = QStringLiteral("Index %1").arg(rowIndex);
        auto *left = new QLabel(index, this);
        left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PlaceTwips(left, kLeftLabelLeft, top, kLabelWidth, kBoxHeight);
        auto *right = new QLabel(index, this);
        right->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        PlaceTwips(right, kRightLabelLeft, top, kLabelWidth + 120, kBoxHeight);
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        // The rule runs from the hex box's right edge (1335) to the key-code box's left edge
        // (2040), 705 twips, and is drawn across the middle of the row's height.
        const int lineLeft = kHexLeft + kHexWidth;
        PlaceTwips(line, lineLeft, top, kVantrelLeft - lineLeft, kBoxHeight);
    }

    // Created in tab order: Exit, Clear, the hex key boxes, then the key-code boxes.
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("Exit"));
    m_exit->setToolTip(QStringLiteral("Exit "));
    PlaceTwips(m_exit, 2295, 3360, 1215, 375);
    connect(m_exit, &QPushButton::clicked, this, &Convert::Exit_Click);

    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("Clear_Box"));
    m_clear->setToolTip(QStringLiteral("Clear all values"));
    PlaceTwips(m_clear, 360, 3360, 1215, 375);
    connect(m_clear, &QPushButton::clicked, this, &Convert::Clear_Box_Click);
    // Neither button is a default: Enter presses a button only while it has the focus.
    for (QPushButton *button : {m_exit, m_clear}) {
        // With no default or auto-default button, Enter in a box reaches the key filter instead of
        // pressing a button; a focused button gets Enter through eventFilter.
        button->setAutoDefault(false);
        button->installEventFilter(this);
    }

    const QFont boxFont = BoxFont();
    // One validator serves every box; parented to the dialog, it is deleted with it.
    auto *validator = new FilterValidator(this);
    auto makeBoxes = [&](Boxes &boxes, const char *name, int left, int width, int maxLength) {
        for (int rowIndex = 0; rowIndex < kc::kRowCount; ++rowIndex) {
            auto *box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(rowIndex));
            box->setMaxLength(maxLength);
            box->setFont(boxFont);
            box->setValidator(validator);
            box->setAcceptDrops(false);
            box->installEventFilter(this);
            PlaceTwips(box, left, kFirstRowTop + rowIndex * kRowPitch, width, kBoxHeight);
            boxes[static_cast<std::size_t>(rowIndex)] = box;
        }
    };
    // Hex boxes take at most 2 characters, key-code boxes at most 4.
    makeBoxes(m_hexBoxes, "Hex_b", kHexLeft, kHexWidth, 2);
    makeBoxes(m_vantrelBoxes, "Vantrel", kVantrelLeft, kVantrelWidth, 4);

    // Tab order is set explicitly to match the creation order described above, independent of
    // where the boxes lie on screen.
    setTabOrder(m_exit, m_clear);
    QWidget *previous = m_clear;
    for (Boxes *column : {&m_hexBoxes, &m_vantrelBoxes}) {
        for (QLineEdit *box : *column) {
            setTabOrder(previous, box);
            previous = box;
        }
    }
}

Convert::Boxes &Convert::boxes(kc::Column column)
{
    // Any column other than Hex_b selects the key-code boxes.
    return column == kc::Column::Hex_b ? m_hexBoxes : m_vantrelBoxes;
}

void Convert::showEvent(QShowEvent *event)
{
    // Form_Load runs on the first show only; later shows of the same dialog skip it.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void Convert::Form_Load()
{
    m_status.SetStatus(workspace::Activity::ConvertingKeys);
    // Centring here, rather than in the constructor, uses the window's final fixed size.
    CentreOver(this, parentWidget());
}

bool Convert::eventFilter(QObject *watched, QEvent *event)
{
    // A focused button takes Enter or Return as a click and swallows the key.
    if (auto *button = qobject_cast<QPushButton *>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                button->click();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    // qobject_cast gives null for anything not a line edit, and locate answers nullopt for null or
    // for a box outside both columns.
    auto *box = qobject_cast<QLineEdit *>(watched);
    const std::optional<BoxPlace> place = locate(box);
    if (!place)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The paste shortcut goes through the same filter as the context menu's Paste instead of
        // the box's own paste.
        if (key->matches(QKeySequence::Paste)) {
            pasteInto(box);
            return true;
        }
        const int keyAscii = KeyAscii(*key);
        if (keyAscii == kNoCharacter)
            return false;
        // The core decides per key whether to pass it, convert the row or refuse it.
        return place->column == kc::Column::Hex_b ? Hex_b_KeyPress(place->rowIndex, keyAscii)
                                                  : Vantrel_KeyPress(place->rowIndex, keyAscii);
    }
    // The standard menu is replaced by one whose Paste is filtered.
    if (event->type() == QEvent::ContextMenu) {
        showContextMenu(box, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return false;
}

std::optional<Convert::BoxPlace> Convert::locate(const QLineEdit *box)
{
    for (const kc::Column column : {kc::Column::Hex_b, kc::Column::Vantrel}) {
        const Boxes &columnBoxes = boxes(column);
        const auto found = std::find(columnBoxes.begin(), columnBoxes.end(), box);
        if (box && found != columnBoxes.end())
            return BoxPlace{column, static_cast<int>(found - columnBoxes.begin())};
    }
    return std::nullopt;
}

bool Convert::Hex_b_KeyPress(int Index, int KeyAscii)
{
    return keyPress(kc::Column::Hex_b, Index, KeyAscii);
}

bool Convert::Vantrel_KeyPress(int Index, int KeyAscii)
{
    return keyPress(kc::Column::Vantrel, Index, KeyAscii);
}

bool Convert::keyPress(kc::Column column, int rowIndex, int keyAscii)
{
    const kc::KeyOutcome outcome = kc::FilterKey(keyAscii);
    switch (outcome.effect) {
    case kc::KeyEffect::Pass:
        return false;
    // Pass lets the box insert the key; Refuse shows the notice and swallows it.
    case kc::KeyEffect::ConvertRow:
        convertRow(column, rowIndex);
        return true; // Tab converts; it does not move the focus by itself
    case kc::KeyEffect::Refuse:
        tell(*outcome.notice);
        return true;
    }
    // Reached only for an effect value the switch does not list; the box then handles the key.
    return false;
}

void Convert::convertRow(kc::Column column, int rowIndex)
{
    const auto row = static_cast<std::size_t>(rowIndex);
    QLineEdit *box = boxes(column)[row];
    QLineEdit *other =
        boxes(column == kc::Column::Hex_b ? kc::Column::Vantrel : kc::Column::Hex_b)[row];
    // The core gets the typed text and the row; it may reformat this box, fill the other one and
    // name the row to focus next.
    const kc::RowOutcome outcome = kc::ConvertRow(column, Latin1(box->text()), rowIndex);
    // A notice is shown even when the row does not convert.
    if (outcome.notice)
        tell(*outcome.notice);
    if (!outcome.converted)
        return;
    // Setting the text only when it differs leaves the cursor and undo history of an unchanged box
    // alone.
    if (box->text() != Latin1(outcome.boxText))
        box->setText(Latin1(outcome.boxText));
    other->setText(Latin1(outcome.otherText));
    // The focus moves within the same column, to the row the core chose.
    boxes(column)[static_cast<std::size_t>(outcome.focusRowIndex)]->setFocus();
}

void Convert::pasteInto(QLineEdit *box)
{
    const kc::PasteOutcome outcome = kc::FilterPaste(Latin1(QGuiApplication::clipboard()->text()));
    // insert replaces any selection at the cursor; an empty result leaves the box untouched, and
    // the notice follows the insertion.
    if (!outcome.kept.empty())
        box->insert(Latin1(outcome.kept));
    if (outcome.notice)
        tell(*outcome.notice);
}

void Convert::showContextMenu(QLineEdit *box, const QPoint &globalPos)
{
    QMenu *menu = box->createStandardContextMenu();
    // The menu deletes itself once closed, since popup does not wait for it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        // The box's own menu names its paste command only by its caption.
        if (action->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste"))
            continue;
        // The box's own paste handler is cut off so only the filtered paste runs.
        disconnect(action, nullptr, box, nullptr);
        connect(action, &QAction::triggered, this, [this, box] { pasteInto(box); });
    }
    menu->popup(globalPos);
}

void Convert::tell(const kc::Notice &notice)
{
    // Every notice is shown with a single OK button and the icon the core chose.
    m_frontEnd.ask(notice.text, port::Buttons::Ok, notice.icon);
}

void Convert::Clear_Box_Click()
{
    // Only the text is cleared; no conversion or notice follows.
    for (Boxes *column : {&m_hexBoxes, &m_vantrelBoxes}) {
        for (QLineEdit *box : *column)
            box->clear();
    }
}

void Convert::Exit_Click()
{
    // Calls the base class's reject directly, not the override below, which would call this method
    // again; the status line is reset after the window closes.
    QDialog::reject();
    m_status.SetStatus();
}

void Convert::reject()
{
    // Esc and closing the window both end here, so the status line is reset on every way out.
    Exit_Click();
}

} // namespace tarnwick::ui
