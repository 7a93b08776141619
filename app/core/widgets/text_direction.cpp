#include "core/widgets/text_direction.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// An empty field follows its widget when the app's language changes.
class DirectionWatcher final : public QObject
{
public:
    explicit DirectionWatcher(QPlainTextEdit* edit)
        : QObject(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            applyDirection(static_cast<QPlainTextEdit*>(watched));
        return QObject::eventFilter(watched, event);
    }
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
