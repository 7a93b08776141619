#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Painting a chat's message as a bubble in a painted list row: its place at
// one edge of the row, its frame with the tail corner less rounded, and its
// text laid out in the text's own direction.
namespace orvanta::chat_bubble {

enum class Side { start, end };

// The bubble's rect at the start or the end edge of the row (the start is
// the right edge in right to left).
QRect place(const QRect& row, const QSize& size, Side side, bool rightToLeft);
// Rounded corners, the bottom corner on the bubble's own side less so; a
// valid outline draws a hairline around it.
void paintFrame(QPainter* painter, const QRect& bubble, const QColor& fill, Side side, bool rightToLeft, int radius = 16,
                int tailRadius = 4, const QColor& outline = {});
int textFlags();
// A message as the bubble lays it out: what reads left to right in it (a
// phone number, an @handle, a "/command", a link) each in its own isolate,
// so a Persian message keeps them in their order.
QString shownText(const QString& text);
// The room the text takes wrapped in at most maxWidth.
QSize textSize(const QFont& font, const QString& text, int maxWidth);
// The text wrapped in the rect, by its own first strong character's
// direction (a Persian sentence that starts with "@name" reads right to left).
void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color);

// A message of a thread (a ticket's) as a bubble of lines: who wrote it
// above its text and, when there is one, a small line below (its time).
struct Message
{
    QString author;
    QString authorIcon; // a Material icon before the author, or none
    QString text;
    QString footer;     // none when empty
};

struct MessageFonts
{
    QFont small; // the author and the footer
    QFont body;
};

struct MessageColors
{
    QColor fill;
    QColor outline; // none when invalid
    QColor author;
    QColor text;    // the text and the footer
};

// The bubble of a message at most maxWidth wide (padding included): as wide
// as its widest line, the text wrapped.
QSize messageSize(const Message& message, const MessageFonts& fonts, int maxWidth);
// The message in its bubble (from messageSize, placed); the author line runs
// from the start edge of the direction.
void paintMessage(QPainter* painter, const QRect& bubble, const Message& message, const MessageFonts& fonts,
                  const MessageColors& colors, bool rightToLeft);

} // namespace orvanta::chat_bubble
