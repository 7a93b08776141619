/*
 * Reads a small set of HTML-like tags into formatted runs of text and draws them in a widget.
 * telegramHtmlToSpans finds tags, keeps a stack of the open ones and decodes the text between
 * them; fillTelegramDocument puts the spans in a document, which TelegramTextView lays out and
 * paints. In the other direction, the escaping, normalising and link functions produce markup for
 * that parser. Parser and normaliser share tagAt, so they agree on what counts as a tag, and one
 * entity table serves both decoding and escaping.
 */
#include "core/widgets/telegram_html.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <optional>

namespace orvanta {

namespace {

struct Entity
{
    QLatin1String code;
    QChar character;
};

// No code here is the beginning of another, so the order of the table does not affect which one
// matches.
constexpr Entity entities[] = {
    {QLatin1String("&lt;"), QLatin1Char('<')},   {QLatin1String("&gt;"), QLatin1Char('>')},
    {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&quot;"), QLatin1Char('"')},
    {QLatin1String("&#39;"), QLatin1Char('\'')},
};

// The length of the entity at position, 0 when none starts there.
int entityAt(const QString& text, qsizetype position)
{
    for (const Entity& entity : entities) {
        if (QStringView(text).mid(position).startsWith(entity.code))
            return int(entity.code.size());
    }
    return 0;
}

bool isNameEnd(QChar c)
{
    return c == QLatin1Char('>') || c.isSpace();
}

// The group a tag name belongs to: names of one group close each other.
QString groupOf(const QString& name)
{
    if (name == QLatin1String("strong"))
        return QStringLiteral("b");
    if (name == QLatin1String("em"))
        return QStringLiteral("i");
    if (name == QLatin1String("ins"))
        return QStringLiteral("u");
    if (name == QLatin1String("strike") || name == QLatin1String("del"))
        return QStringLiteral("s");
    return name;
}

// Expects a lower-case name; tagAt lowers it before asking.
bool isKnownName(const QString& name)
{
    static const QStringList names = {QStringLiteral("b"),    QStringLiteral("strong"), QStringLiteral("i"),
                                      QStringLiteral("em"),   QStringLiteral("u"),      QStringLiteral("ins"),
                                      QStringLiteral("s"),    QStringLiteral("strike"), QStringLiteral("del"),
                                      QStringLiteral("code"), QStringLiteral("pre"),    QStringLiteral("a")};
    return names.contains(name);
}

struct Tag
{
    qsizetype start = 0;
    qsizetype end = 0; // one past the closing ">"
    QString name;      // lower case
    bool closing = false;
};

// The recognised tag that starts exactly at position, if any.
std::optional<Tag> tagAt(const QString& text, qsizetype position)
{
    // The position must lie inside the text, as it is read without a bounds check.
    if (text.at(position) != QLatin1Char('<'))
        return std::nullopt;
    Tag tag;
    tag.start = position;
    qsizetype i = position + 1;
    if (i < text.size() && text.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    // The name runs to a space or ">", so "2 < 3" gives an empty name and "<b/>" gives "b/";
    // neither is known, and both stay text.
    while (i < text.size() && !isNameEnd(text.at(i)))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart).toLower();
    if (!isKnownName(tag.name))
        return std::nullopt;
    // Attributes are skipped, not read: the tag ends at the first ">" after its name. Without one,
    // as in "<b" at the end of a text, it is no tag.
    const qsizetype close = text.indexOf(QLatin1Char('>'), i);
    if (close < 0)
        return std::nullopt;
    tag.end = close + 1;
    return tag;
}

std::optional<Tag> nextTag(const QString& text, qsizetype from)
{
    // A "<" that starts no known tag is stepped over: in "1 < 2 <b>" the one at 2 fails and the
    // tag at 6 is returned.
    for (qsizetype i = text.indexOf(QLatin1Char('<'), from); i >= 0; i = text.indexOf(QLatin1Char('<'), i + 1)) {
        if (auto tag = tagAt(text, i))
            return tag;
    }
    return std::nullopt;
}

// Adds one tag's effect to a format that already holds those of the tags around it, so bold and
// italic add up.
void applyTag(const QString& name, QTextCharFormat& format, const QTextCharFormat& base)
{
    const QString group = groupOf(name);
    if (group == QLatin1String("b")) {
        format.setFontWeight(QFont::Bold);
    } else if (group == QLatin1String("i")) {
        format.setFontItalic(true);
    } else if (group == QLatin1String("u")) {
        // One decoration at a time: the inner tag's replaces the outer one's.
        format.setFontUnderline(true);
        format.setFontStrikeOut(false);
    } else if (group == QLatin1String("s")) {
        format.setFontStrikeOut(true);
        format.setFontUnderline(false);
    } else if (group == QLatin1String("code") || group == QLatin1String("pre")) {
        format.setFontFamilies({QStringLiteral("monospace")});
        format.setFontFixedPitch(true);
        // The tint comes from the base text colour at 8% opacity, not from the running format, so
        // code inside a link is not shaded in the link's colour.
        QColor shade = base.hasProperty(QTextFormat::ForegroundBrush) ? base.foreground().color() : QColor(Qt::black);
        shade.setAlphaF(0.08f);
        format.setBackground(shade);
    } else if (group == QLatin1String("a")) {
        format.setForeground(QColor(0x2A, 0xAB, 0xEE));
        format.setFontUnderline(true);
        format.setFontStrikeOut(false);
    }
}

} // namespace

QString decodeTelegramEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) == QLatin1Char('&')) {
            bool matched = false;
            for (const Entity& entity : entities) {
                // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and not "<", because
                // reading goes on after the matched code and never returns to the output.
                if (QStringView(text).mid(i).startsWith(entity.code)) {
                    out += entity.character;
                    i += entity.code.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += text.at(i++);
    }
    return out;
}

// Text before each tag is emitted with the format in force, then the tag changes the stack. For
// "<b>a<i>b</i></b>" this gives "a" in bold and "b" in bold italic. A tag left open applies to the
// end of the text.
QList<TelegramSpan> telegramHtmlToSpans(const QString& text, const QTextCharFormat& base)
{
    QList<TelegramSpan> spans;
    QList<std::pair<QString, QTextCharFormat>> stack; // name and the format in force inside it
    auto current = [&] { return stack.isEmpty() ? base : stack.last().second; };
    // Rebuilt from the base each time, because a removed entry's effect cannot be subtracted from
    // a merged format.
    auto recompute = [&] {
        // The format of each entry is the base merged with every entry up to it.
        QTextCharFormat format = base;
        for (auto& entry : stack) {
            applyTag(entry.first, format, base);
            entry.second = format;
        }
    };
    auto append = [&](qsizetype from, qsizetype to) {
        if (to > from)
            spans.append({decodeTelegramEntities(text.mid(from, to - from)), current()});
    };

    qsizetype position = 0;
    while (position < text.size()) {
        const std::optional<Tag> tag = nextTag(text, position);
        if (!tag) {
            append(position, text.size());
            break;
        }
        append(position, tag->start);
        if (tag->closing) {
            const QString group = groupOf(tag->name);
            // Searches from the innermost tag and compares groups, so "</b>" closes "<strong>".
            // The match may lie below others: in "<b>x<i>y</b>z" the bold goes and "z" stays
            // italic. A closing tag without a match changes nothing and is not shown.
            for (qsizetype i = stack.size() - 1; i >= 0; --i) {
                if (groupOf(stack.at(i).first) == group) {
                    stack.removeAt(i);
                    recompute();
                    break;
                }
            }
        } else {
            // The empty format is only a placeholder, filled in by recompute.
            stack.append({tag->name, QTextCharFormat()});
            recompute();
        }
        position = tag->end;
    }
    // Gives callers at least one span, even for an empty text.
    if (spans.isEmpty())
        spans.append({text, base});
    return spans;
}

// An "&" that already starts a known entity is kept, so escaping twice gives the same result as
// once: "a & b" becomes "a &amp; b" and then stays so.
QString escapeTelegramText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c == QLatin1Char('&') && entityAt(text, i) == 0)
            out += QLatin1String("&amp;");
        else
            out += c;
    }
    return out;
}

// Keeps known tags and entities exactly as written and escapes every other "<", ">" and "&": "<b>1
// < 2</b>" becomes "<b>1 &lt; 2</b>". Tags are not balanced here, and quotes in text are left
// alone.
QString normalizeTelegramHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            if (const auto tag = tagAt(text, i)) {
                out += text.mid(i, tag->end - i);
                i = tag->end;
                continue;
            }
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QLatin1Char('&')) {
            const int length = entityAt(text, i);
            if (length > 0) {
                out += text.mid(i, length);
                i += length;
                continue;
            }
            out += QLatin1String("&amp;");
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// Web addresses need a host; a tg address may have a host or just a path. Any other scheme, or
// none at all, is refused.
bool isAllowedTelegramLink(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("tg"))
        return !url.host().isEmpty() || !url.path().isEmpty();
    return false;
}

QString telegramLink(const QString& address, const QString& text)
{
    QString href = address;
    // A quote would end the href attribute early, so quotes are dropped from the address. Escaping
    // then turns "x=1&y=2" into "x=1&amp;y=2".
    href.remove(QLatin1Char('"'));
    return QStringLiteral("<a href=\"") + escapeTelegramText(href) + QStringLiteral("\">") + escapeTelegramText(text)
        + QStringLiteral("</a>");
}

void fillTelegramDocument(QTextDocument& document, const QList<TelegramSpan>& spans)
{
    document.clear();
    QTextCursor cursor(&document);
    // Inserted as plain text with a format, so decoded characters such as "<" are not parsed as
    // HTML again.
    for (const TelegramSpan& span : spans)
        cursor.insertText(span.text, span.format);
}

TelegramTextView::TelegramTextView(const QString& html, QWidget* parent)
    : QWidget(parent)
    , m_html(html)
{
    m_document.setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

void TelegramTextView::setHtml(const QString& html)
{
    if (html == m_html)
        return;
    m_html = html;
    rebuild();
}

// Font and text colour are copied into the document and its spans, which is why a change of text,
// font or palette has to come through here.
void TelegramTextView::rebuild()
{
    m_document.setDefaultFont(font());
    QTextCharFormat base;
    base.setForeground(palette().color(QPalette::WindowText));
    m_spans = telegramHtmlToSpans(m_html, base);
    fillTelegramDocument(m_document, m_spans);
    updateGeometry();
    update();
}

int TelegramTextView::heightForWidth(int width) const
{
    // At least 1, since a negative text width means no wrapping to QTextDocument. This changes the
    // layout of the shared document, so paintEvent sets the real width again before drawing.
    m_document.setTextWidth(qMax(1, width));
    // A text from outside can be long: no widget is taller than Qt allows.
    return qCeil(qMin<qreal>(m_document.size().height(), QWIDGETSIZE_MAX));
}

QSize TelegramTextView::sizeHint() const
{
    const int width = qMax(80, this->width());
    // The added pixel makes up for the fraction cut by int: 120.4 gives 121. With the cap of 479,
    // the hint is at most 480 wide and longer text wraps.
    return {int(qMin<qreal>(m_document.idealWidth(), 479)) + 1, heightForWidth(width)};
}

QSize TelegramTextView::minimumSizeHint() const
{
    return {40, heightForWidth(qMax(80, width()))};
}

void TelegramTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_document.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    m_document.documentLayout()->draw(&painter, context);
}

void TelegramTextView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orvanta
