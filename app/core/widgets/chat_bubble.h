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
// Rounded corners, the bottom corner on the bubble's own side less so.
void paintFrame(QPainter* painter, const QRect& bubble, const QColor& fill, Side side, bool rightToLeft, int radius = 16,
                int tailRadius = 4);
int textFlags();
// The room the text takes wrapped in at most maxWidth.
QSize textSize(const QFont& font, const QString& text, int maxWidth);
// The text wrapped in the rect, by its own first strong character's direction.
void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color);

} // namespace orvanta::chat_bubble
