#include "core/widgets/text_direction.h"

#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRect>
#include <QTextDocument>
#include <QTextOption>

namespace orvanta {

namespace {

// Its layout honours only an absolute alignment, so the side is set from the
// direction each time the direction changes.
void applyDirection(QPlainTextEdit* edit)
{
    const Qt::LayoutDirection direction = typedDirection(edit->toPlainText()).value_or(edit->layoutDirection());
    const Qt::Alignment side = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    QTextDocument* document = edit->document();
    QTextOption option = document->defaultTextOption();
    if (option.textDirection() == direction && (option.alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute)) == side)
        return;
    option.setTextDirection(direction);
    option.setAlignment(side | (option.alignment() & Qt::AlignVertical_Mask));
    document->setDefaultTextOption(option);
}

// An empty field follows its widget when the app's language changes. Qt
// puts the hint of an empty field at the application's side whatever the
// field's direction: a field turned the other way (a Persian page on an
// English screen) shows its hint at its own side instead, Qt's own made
// invisible.
class DirectionWatcher final : public QObject
{
public:
    explicit DirectionWatcher(QPlainTextEdit* edit)
        : QObject(edit)
        , m_edit(edit)
        , m_viewport(edit->viewport())
    {
        edit->installEventFilter(this);
        edit->viewport()->installEventFilter(this);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { placeHint(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && event->type() == QEvent::LayoutDirectionChange)
            applyDirection(m_edit);
        // A hint set or changed repaints the field: the hint follows then.
        if (watched == m_viewport && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
            placeHint();
        return QObject::eventFilter(watched, event);
    }

private:
    void placeHint()
    {
        const QString hint = m_edit->placeholderText();
        const bool ownSide = !hint.isEmpty() && m_edit->layoutDirection() != QGuiApplication::layoutDirection();
        if (!ownSide) {
            // Qt's own hint is on the field's side again.
            if (m_hint) {
                QPalette shown = m_edit->palette();
                shown.setColor(QPalette::PlaceholderText, m_ink);
                m_edit->setPalette(shown);
                delete m_hint;
                m_hint = nullptr;
            }
            return;
        }
        if (!m_hint) {
            m_hint = new QLabel(m_edit->viewport());
            m_hint->setObjectName(QStringLiteral("placeholderHint"));
            m_hint->setTextFormat(Qt::PlainText);
            m_hint->setWordWrap(true);
            m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The theme's muted text is its hints' colour.
            m_hint->setProperty("muted", true);
            m_ink = m_edit->palette().color(QPalette::PlaceholderText);
            QPalette ink = m_hint->palette();
            ink.setColor(QPalette::WindowText, m_ink);
            m_hint->setPalette(ink);
            QPalette hidden = m_edit->palette();
            hidden.setColor(QPalette::PlaceholderText, Qt::transparent);
            m_edit->setPalette(hidden);
        }
        const bool shown = m_edit->document()->isEmpty();
        if (m_hint->text() != hint)
            m_hint->setText(hint);
        const Qt::Alignment side = m_edit->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        m_hint->setAlignment(side | Qt::AlignAbsolute | Qt::AlignTop);
        const int margin = int(m_edit->document()->documentMargin());
        const QRect place = m_edit->viewport()->rect().adjusted(margin, margin, -margin, 0);
        if (m_hint->geometry() != place)
            m_hint->setGeometry(place);
        if (m_hint->isHidden() == shown)
            m_hint->setVisible(shown);
    }

    QPlainTextEdit* m_edit;
    const QObject* m_viewport; // compared only: it goes with the field
    QLabel* m_hint = nullptr;
    QColor m_ink; // Qt's own hint colour, while it is hidden
};

} // namespace

std::optional<Qt::LayoutDirection> typedDirection(const QString& text)
{
    // By code point: the halves of an emoji (a button label's 🛒) are no letter.
    // What stands inside an isolate (a "/start" or "@name" set apart in a
    // Persian sentence) does not decide the direction of the text around it.
    int isolates = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++isolates;
            break;
        case QChar::DirPDI:
            isolates = qMax(0, isolates - 1);
            break;
        case QChar::DirL:
            if (isolates == 0)
                return Qt::LeftToRight;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (isolates == 0)
                return Qt::RightToLeft;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

void followTypedDirection(QLineEdit* edit)
{
    const Qt::Alignment vertical = edit->alignment() & Qt::AlignVertical_Mask;
    edit->setAlignment(Qt::AlignLeading | (vertical ? vertical : Qt::AlignVCenter));
}

void followTypedDirection(QPlainTextEdit* edit)
{
    static constexpr char followsKey[] = "followsTypedDirection";
    if (edit->property(followsKey).toBool())
        return;
    edit->setProperty(followsKey, true);
    new DirectionWatcher(edit);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { applyDirection(edit); });
    applyDirection(edit);
}

} // namespace orvanta
