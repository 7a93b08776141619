#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QWidget>

// Messages to customers are written in a small subset of Telegram's HTML:
// b/strong, i/em, u/ins, s/strike/del, code, pre and a, and the entities
// &lt; &gt; &amp; &quot; &#39;. Everything else is ordinary text.
namespace orvanta {

struct TelegramSpan
{
    QString text;
    QTextCharFormat format;
};

// The styled runs of a message, in order; every run's format is the base
// merged with the formats of the tags open there (inner tags win). A text
// that yields no run (empty, or only tags) comes back whole in the base format.
QList<TelegramSpan> telegramHtmlToSpans(const QString& text, const QTextCharFormat& base = {});

// Replaces the five entities in one left-to-right pass: "&amp;quot;" gives "&quot;".
QString decodeTelegramEntities(const QString& text);

// Text typed by the user for the inside of a tag or an attribute: "<", ">"
// and '"' escaped, and "&" unless it already starts one of the entities.
QString escapeTelegramText(const QString& text);

// The body as sent: recognised tags and entities stay, every other "<", ">"
// and "&" is escaped, so what the user typed around the tags arrives as typed.
QString normalizeTelegramHtml(const QString& text);

// Link addresses may be http, https or tg, with a host or (tg) a path.
bool isAllowedTelegramLink(const QString& address);
// "<a href=\"address\">text</a>": double quotes removed from the address,
// both parts escaped.
QString telegramLink(const QString& address, const QString& text);

// Fills a document with the runs (no markup is parsed on the way).
void fillTelegramDocument(QTextDocument& document, const QList<TelegramSpan>& spans);

// Shows a message rendered from the subset, word-wrapped, as tall as its text.
class TelegramTextView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramTextView)

public:
    explicit TelegramTextView(const QString& html = {}, QWidget* parent = nullptr);

    void setHtml(const QString& html);
    // The text as shown (tags applied, entities decoded).
    QString plainText() const { return m_document.toPlainText(); }
    const QList<TelegramSpan>& spans() const { return m_spans; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QString m_html;
    QList<TelegramSpan> m_spans;
    mutable QTextDocument m_document;
};

} // namespace orvanta
